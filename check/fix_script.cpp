#include "check/fix_script.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <random>

#include "check/fresh_header_fix.h"
#include "check/set_argument.h"
#include "core/byte_count.h"
#include "core/field_reader.h"
#include "core/header_bytes.h"
#include "core/hex_bytes.h"
#include "rom/expect_rom.h"
#include "script/rename_entry.h"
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

// EXPECT with the header and data CRC-32 the check saw: a block runs only
// on the file that was checked.
std::optional<std::string> ExpectLine(const CheckedRom& rom) {
    return EntryLine("EXPECT " + rom.path + " " + HexBytes(rom.result.header) + " " +
                     Crc32Text(rom.result.dataCrc32));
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
    std::optional<std::string> expect = ExpectLine(rom);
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

// The lines for one ROM's header: its commands, or a remark why not. With
// `trim`, a trim right after the EXPECT: its length counts the file as the
// check saw it, whatever header the block's later entries add or take off,
// and its copy reads the whole file against EXPECT before anything in the
// block writes in place.
std::vector<std::string> HeaderLines(const CheckedRom& rom, FixScript& script, bool addHeaders,
                                     bool trim) {
    if (rom.result.verdict == Verdict::headerless) {
        return AddHeaderLines(rom, script, addHeaders);
    }
    std::string name =
        rom.result.entry != nullptr ? DisplayName(*rom.result.entry) : "not in the database";
    HeaderFix fix = rom.fix;
    if (trim && fix.trimTo && fix.removeHeaderAfterTrim) {
        fix.leftOut.clear();
        fix.removeHeader = true;
    }
    if (!fix.leftOut.empty()) {
        ++script.leftOut;
        return {LeftOutLine(rom.path, name, fix.leftOut)};
    }
    std::vector<std::string> lines;
    if (trim && !fix.notTrimmed.empty()) {
        ++script.leftOut;
        lines.push_back(LeftOutLine(rom.path, name, "not trimmed: " + fix.notTrimmed));
        if (!rom.toFix) {
            return lines;
        }
    }
    // A plain length and flag, not a copied optional: GCC's optimiser takes the
    // copy's value for unset and fails a -Werror Release build.
    bool trims = trim && fix.trimTo.has_value();
    std::uint64_t keptLength = trims ? *fix.trimTo : rom.result.fileSize;
    std::optional<std::string> expect = ExpectLine(rom);
    std::optional<std::string> clean = EntryLine("CLEAN " + rom.path);
    std::optional<std::string> open = EntryLine("OPEN " + rom.path);
    std::optional<std::string> save = EntryLine("SAVE " + rom.path);
    std::optional<std::string> remove = EntryLine("REMOVEHEADER " + rom.path);
    std::optional<std::string> cut =
        EntryLine("TRIM " + rom.path + " " + std::to_string(keptLength));
    if (!expect || !clean || !open || !save || !remove || !cut) {
        ++script.leftOut;
        return {LeftOutLine(rom.path, name, "a script cannot spell this path")};
    }
    ++script.fixes;
    std::string cuts =
        trims ? ": this cuts the " + ByteCount(rom.result.trailing) + " after its data" : "";
    if (fix.removeHeader) {
        // The whole file checked first: what stays is the game's data.
        lines.push_back(RemarkLine(name + (trims ? cuts + " and" : ":") + " takes its header off"));
        lines.push_back(*expect);
        if (trims) {
            lines.push_back(*cut);
        }
        lines.push_back(*remove);
        return lines;
    }
    // EXPECT first: nothing in the block runs unless the file is the one
    // checked. CLEAN before the load, so the fields are saved over a clean header.
    lines.push_back(RemarkLine(name + cuts));
    lines.push_back(*expect);
    if (trims) {
        lines.push_back(*cut);
    }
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

// Whether the rename keeps the ROM's own name and only ends it in ".unh".
bool OwnNameAsUnh(const CheckedRom& rom) {
    constexpr std::size_t extension = 4;  // ".nes", ".unh"
    const std::string& to = rom.renameTo;
    return to.size() == rom.path.size() && to.ends_with(".unh") &&
           to.compare(0, to.size() - extension, rom.path, 0, rom.path.size() - extension) == 0;
}

bool StartsABlock(const std::string& line) {
    return line.starts_with("EXPECT ") || line.starts_with("\"EXPECT ");
}

// The lines for one ROM to fix: its header's, then what gives it the
// database's name. The rename comes last, so the header fix before it finds
// the file by the name EXPECT checked; a ROM whose header is left alone gets
// a block of its own for it.
std::vector<std::string> RomLines(const CheckedRom& rom, FixScript& script, bool addHeaders,
                                  bool trim) {
    // A ROM here for its refused rename alone has no header lines.
    std::vector<std::string> lines = rom.toFix || (trim && rom.fix.Trims())
                                         ? HeaderLines(rom, script, addHeaders, trim)
                                         : std::vector<std::string>{};
    if (rom.result.entry == nullptr) {
        return lines;
    }
    std::string name = DisplayName(*rom.result.entry);
    if (!rom.renameLeftOut.empty()) {
        lines.push_back(LeftOutLine(rom.path, name, "not renamed: " + rom.renameLeftOut));
        ++script.leftOut;
        return lines;
    }
    if (rom.renameTo.empty()) {
        return lines;
    }
    if (std::none_of(lines.begin(), lines.end(), StartsABlock)) {
        std::optional<std::string> expect = ExpectLine(rom);
        if (!expect) {
            lines.push_back(
                LeftOutLine(rom.path, name, "not renamed: a script cannot spell this path"));
            ++script.leftOut;
            return lines;
        }
        lines.push_back(
            RemarkLine(name + (OwnNameAsUnh(rom) ? ": a .unh name for a ROM without a header"
                                                 : ": its name from the database")));
        lines.push_back(*expect);
        ++script.fixes;
    }
    for (const std::string& folder : rom.foldersFirst) {
        lines.push_back(*EntryLine("FOLDER " + folder));
    }
    lines.push_back(*RenameLine(rom.path, rom.renameTo));
    return lines;
}

// The oldest ombrix-run that knows every word the script for `roms` uses:
// an older one passes over a word it does not know.
const char* RunnerFor(const std::vector<CheckedRom>& roms, bool trim) {
    bool newWords = std::any_of(roms.begin(), roms.end(), [&](const CheckedRom& rom) {
        bool trims = trim && rom.fix.trimTo;
        return (InScript(rom, trim) &&
                (trims || (rom.fix.leftOut.empty() && rom.fix.removeHeader))) ||
               !rom.renameTo.empty();
    });
    return newWords ? undoScriptRunner : fixScriptRunner;
}

std::string HeadLine(const PartHead& head, const std::string& databaseName, const char* runner) {
    return RemarkLine(PartHeadText(head) + " (needs ombrix-run " + runner +
                      " or later): the header fields of " + databaseName);
}

std::string AfterHeadLine() {
    return RemarkLine("for the ROMs that differ. Read it; run it with --dry-run; then run it.");
}

}  // namespace

bool InScript(const CheckedRom& rom, bool trim) {
    return rom.toFix || (trim && rom.fix.Trims()) || !rom.renameLeftOut.empty();
}

FixBlocks WriteFixBlocks(const std::vector<CheckedRom>& roms, const std::string& databaseName,
                         const std::string& checkId, bool addHeaders, bool trim) {
    // Each line as a run reads it from the file: a quoted entry without its quotes.
    auto add = [](std::vector<std::string>& entries, const std::string& line) {
        FieldReader reader{line};
        while (!reader.AtEnd()) {
            entries.push_back(reader.ReadField());
        }
    };
    FixBlocks blocks;
    add(blocks.head, HeadLine({checkId, 1, 1}, databaseName, RunnerFor(roms, trim)));
    add(blocks.head, AfterHeadLine());
    FixScript counts;
    for (const CheckedRom& rom : roms) {
        std::vector<std::string>& block = blocks.roms.emplace_back();
        if (InScript(rom, trim)) {
            for (const std::string& line : RomLines(rom, counts, addHeaders, trim)) {
                add(block, line);
            }
        }
    }
    return blocks;
}

FixScript WriteFixScript(const std::vector<CheckedRom>& roms, const std::string& databaseName,
                         std::size_t maxEntries, const std::string& checkId, bool addHeaders,
                         bool trim) {
    // The head line comes first in every part; it is made once the parts are counted.
    const std::string afterHead = AfterHeadLine();
    constexpr std::size_t openingEntries = 2;
    FixScript script;
    std::vector<std::string>& parts = script.parts;
    std::size_t entries = 0;
    for (const CheckedRom& rom : roms) {
        if (!InScript(rom, trim)) {
            continue;
        }
        std::vector<std::string> lines = RomLines(rom, script, addHeaders, trim);
        // A part's undo has a part of its own and must fit it: a header
        // taken off in one entry is put back in two (ADDHEADER and HEADER).
        std::size_t weight = std::max(lines.size(), UndoEntries(lines));
        if (parts.empty() || entries + weight > maxEntries) {
            parts.push_back(afterHead);
            entries = openingEntries;
        }
        for (const std::string& line : lines) {
            parts.back() += line;
        }
        entries += weight;
    }
    if (parts.empty()) {
        parts.push_back(RemarkLine("No ROM differs: there is nothing to fix."));
    }
    const char* runner = RunnerFor(roms, trim);
    for (std::size_t part = 0; part < parts.size(); ++part) {
        parts[part].insert(0, HeadLine({checkId, part + 1, parts.size()}, databaseName, runner));
    }
    return script;
}

}  // namespace ombrix
