#include "check/fix_script.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <random>

#include "check/fresh_header_fix.h"
#include "check/set_argument.h"
#include "core/field_reader.h"
#include "core/header_bytes.h"
#include "core/hex_bytes.h"
#include "rom/expect_rom.h"
#include "script/script_lines.h"
#include "script/undo_script.h"

namespace ombrix {
namespace {

// The remark that names a ROM the script leaves out, and why: in double
// quotes, so the path keeps its commas and reads back whole. A path with a
// double quote cannot be spelled so and gets a plain remark.
std::string LeftOutLine(const std::string& path, const std::string& name,
                        const std::string& reason) {
    std::string words = name + "): " + reason;
    std::replace_if(
        words.begin(), words.end(), [](char c) { return c == '"'; }, '\'');
    if (path.find('"') != std::string::npos) {
        return RemarkLine("left out: " + path + " (" + words);
    }
    return "\"REM left out: " + path + " (" + words + "\"\n";
}

// Counts an iNES header cannot hold go in bytes, which a panel of either format takes.
std::string SetEntry(const FieldDifference& difference) {
    constexpr std::uint64_t largestInesCount = FieldLimit(HeaderField::prgRom, HeaderVersion::ines);
    return "SET " + SetArgument(difference, largestInesCount);
}

// A headerless ROM's block: the check of the whole file (EXPECT reads its
// first 16 bytes as the header), the format and every field of the header it
// gets, then ADDHEADER, which writes that header in front of the old content.
// Only on request, since it replaces the ROM with a new file.
std::vector<std::string> AddHeaderLines(const CheckedRom& rom, FixScript& script, bool addHeaders) {
    std::string name = DisplayName(*rom.result.entry);
    const HeaderFix& fix = rom.fix;
    std::string leftOut = !fix.leftOut.empty() ? fix.leftOut
                          : !addHeaders        ? "it has no header; --add-headers gives it one"
                                               : "";
    std::optional<std::string> expect =
        EntryLine("EXPECT " + rom.path + " " + HexBytes(rom.result.header) + " " +
                  Crc32Text(rom.result.dataCrc32));
    std::optional<std::string> add = EntryLine("ADDHEADER " + rom.path);
    if (leftOut.empty() && (!expect || !add)) {
        leftOut = "a script cannot spell this path";
    }
    if (!leftOut.empty() || !fix.addHeader) {
        ++script.leftOut;
        return {LeftOutLine(rom.path, name, leftOut)};
    }
    ++script.fixes;
    bool nes20 = HasNes20Marker(*fix.addHeader);
    std::vector<std::string> lines{RemarkLine(name + ": it has no header; this gives it one"),
                                   *expect, nes20 ? "SET NES2 TRUE\n" : "SET NES2 FALSE\n"};
    for (const FieldDifference& difference : FreshHeaderSets(rom.result.game, nes20)) {
        lines.push_back(SetEntry(difference) + "\n");
    }
    lines.push_back(*add);
    return lines;
}

// The lines for one ROM to fix: its commands, or a remark why not.
std::vector<std::string> RomLines(const CheckedRom& rom, FixScript& script, bool addHeaders) {
    if (rom.result.verdict == Verdict::headerless) {
        return AddHeaderLines(rom, script, addHeaders);
    }
    std::string name = DisplayName(*rom.result.entry);
    const HeaderFix& fix = rom.fix;
    if (!fix.leftOut.empty()) {
        ++script.leftOut;
        return {LeftOutLine(rom.path, name, fix.leftOut)};
    }
    std::optional<std::string> expect =
        EntryLine("EXPECT " + rom.path + " " + HexBytes(rom.result.header) + " " +
                  Crc32Text(rom.result.dataCrc32));
    std::optional<std::string> clean = EntryLine("CLEAN " + rom.path);
    std::optional<std::string> open = EntryLine("OPEN " + rom.path);
    std::optional<std::string> save = EntryLine("SAVE " + rom.path);
    std::optional<std::string> remove = EntryLine("REMOVEHEADER " + rom.path);
    if (!expect || !clean || !open || !save || !remove) {
        ++script.leftOut;
        return {LeftOutLine(rom.path, name, "a script cannot spell this path")};
    }
    ++script.fixes;
    if (fix.removeHeader) {
        // The whole file checked first: what stays is the game's data.
        return {RemarkLine(name + ": this takes its header off"), *expect, *remove};
    }
    // EXPECT first: nothing in the block runs unless the file is the one
    // checked. CLEAN before the load, so the fields are saved over a clean header.
    std::vector<std::string> lines{RemarkLine(name), *expect};
    if (fix.clean) {
        lines.push_back(*clean);
    }
    if (!fix.WritesFields()) {
        return lines;
    }
    lines.push_back(*open);
    for (const FieldDifference& difference : fix.before) {
        lines.push_back(SetEntry(difference) + "\n");
    }
    if (fix.nes20) {
        lines.push_back(*fix.nes20 ? "SET NES2 TRUE\n" : "SET NES2 FALSE\n");
    }
    for (const FieldDifference& difference : fix.sets) {
        lines.push_back(SetEntry(difference) + "\n");
    }
    lines.push_back(*save);
    return lines;
}

// The oldest ombrix-run that knows every word the script for `roms` uses:
// an older one passes over a word it does not know.
const char* RunnerFor(const std::vector<CheckedRom>& roms) {
    bool removes = std::any_of(roms.begin(), roms.end(), [](const CheckedRom& rom) {
        return rom.toFix && rom.fix.removeHeader && rom.fix.leftOut.empty();
    });
    return removes ? undoScriptRunner : fixScriptRunner;
}

std::string HeadLine(const PartHead& head, const std::string& databaseName, const char* runner) {
    return RemarkLine(PartHeadText(head) + " (needs ombrix-run " + runner +
                      " or later): the header fields of " + databaseName);
}

std::string AfterHeadLine() {
    return RemarkLine("for the ROMs that differ. Read it; run it with --dry-run; then run it.");
}

}  // namespace

FixBlocks WriteFixBlocks(const std::vector<CheckedRom>& roms, const std::string& databaseName,
                         const std::string& checkId, bool addHeaders) {
    // Each line as a run reads it from the file: a quoted entry without its quotes.
    auto add = [](std::vector<std::string>& entries, const std::string& line) {
        FieldReader reader{line};
        while (!reader.AtEnd()) {
            entries.push_back(reader.ReadField());
        }
    };
    FixBlocks blocks;
    add(blocks.head, HeadLine({checkId, 1, 1}, databaseName, RunnerFor(roms)));
    add(blocks.head, AfterHeadLine());
    FixScript counts;
    for (const CheckedRom& rom : roms) {
        std::vector<std::string>& block = blocks.roms.emplace_back();
        if (rom.toFix) {
            for (const std::string& line : RomLines(rom, counts, addHeaders)) {
                add(block, line);
            }
        }
    }
    return blocks;
}

FixScript WriteFixScript(const std::vector<CheckedRom>& roms, const std::string& databaseName,
                         std::size_t maxEntries, const std::string& checkId, bool addHeaders) {
    // The head line comes first in every part; it is made once the parts are counted.
    const std::string afterHead = AfterHeadLine();
    constexpr std::size_t openingEntries = 2;
    FixScript script;
    std::vector<std::string>& parts = script.parts;
    std::size_t entries = 0;
    for (const CheckedRom& rom : roms) {
        if (!rom.toFix) {
            continue;
        }
        std::vector<std::string> lines = RomLines(rom, script, addHeaders);
        if (parts.empty() || entries + lines.size() > maxEntries) {
            parts.push_back(afterHead);
            entries = openingEntries;
        }
        for (const std::string& line : lines) {
            parts.back() += line;
        }
        entries += lines.size();
    }
    if (parts.empty()) {
        parts.push_back(RemarkLine("No ROM differs: there is nothing to fix."));
    }
    const char* runner = RunnerFor(roms);
    for (std::size_t part = 0; part < parts.size(); ++part) {
        parts[part].insert(0, HeadLine({checkId, part + 1, parts.size()}, databaseName, runner));
    }
    return script;
}

}  // namespace ombrix
