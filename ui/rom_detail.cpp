#include "ui/rom_detail.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "check/fix_script.h"
#include "check/rom_paths.h"
#include "core/byte_count.h"
#include "core/dry_run.h"
#include "core/failure.h"
#include "core/hex_bytes.h"
#include "gamedb/game_entry.h"
#include "gamedb/header_field_rows.h"
#include "script/dry_run_text.h"

namespace ombrix {

namespace {

// The fix script's entries for one ROM run dry, and the header its file
// would then start with, read back from the run's own view of the files:
// nothing when the run stopped or left no whole header.
struct DryFix {
    FixRun run;
    std::optional<ReadHeader> header;
};

DryFix DryRunFix(const CheckedRom& rom, bool trim) {
    bool headerless = rom.result.verdict == Verdict::headerless;
    DryRun dryRun;
    DryFix fix{RunFixBlocks(FixBlocksFor({rom}, headerless, trim), &dryRun), std::nullopt};
    // What is left once a header comes off is data, not a header.
    if (fix.run.outcome != ScriptOutcome::ranThrough || rom.fix.removeHeader) {
        return fix;
    }
    // A header write changes the file where the path is; giving a header
    // replaces the file the path leads to, which a link then leads to.
    const std::string path = AbsolutePath(rom.path);
    FileGlimpse after = Glimpse(headerless ? dryRun.FinalPath(path) : path, dryRun);
    if (after.header.size() == headerSize) {
        HeaderBytes bytes{};
        std::copy(after.header.begin(), after.header.end(), bytes.begin());
        fix.header = ReadHeader{bytes, VersionOf(bytes, after.size)};
    }
    return fix;
}

std::string Padded(std::string text, std::size_t width) {
    text.resize(std::max(text.size(), width), ' ');
    return text;
}

// Values longer than this put the next column on a line of its own, so that
// one long name does not push every row's second value off the pane.
constexpr std::size_t widestColumn = 28;

// The header's fields in columns: the name, the value on disk and, where
// `after` is given, the value the fix writes, each changed one with the word
// "changed" in front, which a reader sees at a glance and a screen reader
// says; "-" for a field a header's format does not hold.
std::string FieldTable(const ReadHeader& before, const std::optional<ReadHeader>& after,
                       const char* beforeCaption, const char* afterCaption) {
    std::vector<HeaderFieldRow> rows = HeaderFieldRows(before, after);
    constexpr std::string_view changedWord = "changed";
    // Without a second column nothing is marked, and no room is kept for it.
    const std::size_t markWidth = after ? changedWord.size() + 2 : 2;
    std::size_t nameWidth = std::string_view("Field").size();
    std::size_t beforeWidth = std::string_view(beforeCaption).size();
    bool anyMissing = false;
    for (const HeaderFieldRow& row : rows) {
        nameWidth = std::max(nameWidth, std::string_view(row.name).size());
        beforeWidth =
            std::max(beforeWidth, std::min(row.before.value_or("-").size(), widestColumn));
        anyMissing = anyMissing || !row.before || (after && !row.after);
    }
    auto line = [&](bool changed, const std::string& name, const std::string& first,
                    const std::optional<std::string>& second) {
        std::string text = Padded(std::string(changed ? changedWord : ""), markWidth) +
                           Padded(name, nameWidth) + "  ";
        if (!second) {
            return text + first + "\n";
        }
        if (first.size() > beforeWidth) {
            text += first + "\n" + std::string(markWidth + nameWidth + 2 + beforeWidth, ' ');
        } else {
            text += Padded(first, beforeWidth);
        }
        return text + "  " + *second + "\n";
    };
    std::string text = line(false, "Field", beforeCaption,
                            after ? std::optional<std::string>(afterCaption) : std::nullopt);
    for (const HeaderFieldRow& row : rows) {
        text += line(after && row.Changed(), row.name, row.before.value_or("-"),
                     after ? std::optional<std::string>(row.after.value_or("-")) : std::nullopt);
    }
    if (anyMissing) {
        text += "(- the header's format has no such field)\n";
    }
    return text;
}

}  // namespace

FixBlocks FixBlocksFor(std::vector<CheckedRom> roms, bool addHeaders, bool trim) {
    for (CheckedRom& rom : roms) {
        rom.path = AbsolutePath(rom.path);
    }
    return WriteFixBlocks(roms, "", NewCheckId(), addHeaders, trim);
}

std::string RomDetailText(const CheckedRom& checked, bool trim) {
    // A header kept on only by the bytes after the game comes off once they are cut.
    const bool trims = trim && checked.fix.trimTo.has_value();
    const bool cutBare = trims && checked.fix.removeHeaderAfterTrim;
    CheckedRom rom = checked;
    if (cutBare) {
        rom.fix.leftOut.clear();
        rom.fix.removeHeader = true;
    }
    const CheckResult& result = rom.result;
    std::string text = rom.path + "\n";
    text += std::string("Verdict: ") + VerdictWord(result.verdict) + "\n";
    if (rom.changed) {
        text +=
            "Changed since the check: the file is being checked again; what follows is the "
            "check before the change.\n";
    }
    if (result.entry != nullptr) {
        text += "Database game: " + DisplayName(*result.entry) + " (" + result.entry->label +
                ", line " + std::to_string(result.entry->line) + ")\n";
        if (std::string category = Category(*result.entry); !category.empty()) {
            text += "Category: " + category + "\n";
        }
    }
    if (result.verdict == Verdict::error) {
        for (const std::string& remark : result.remarks) {
            text += remark + "\n";
        }
        return text;
    }
    // What the check found, after the header it speaks of.
    std::string found;
    for (const std::string& difference : DifferenceTexts(result)) {
        found += "  differs: " + difference + "\n";
    }
    for (const std::string& remark : result.remarks) {
        found += "  note: " + remark + "\n";
    }
    if (!found.empty()) {
        found.insert(0, "\n");
    }
    // Under the headerless target such a ROM is a match.
    bool headerless = result.foundBy == FoundBy::headerless;
    text += "On disk: " + HexBytes(result.header, " ") +
            (headerless ? " (data: the file has no header)\n" : "\n");
    const ReadHeader onDisk{result.header, result.version};
    if (!rom.fix.leftOut.empty() || (!rom.toFix && !trims)) {
        text += !rom.fix.leftOut.empty() ? "No fix: " + rom.fix.leftOut + "\n"
                                         : "The fix script changes nothing in this file.\n";
        return text + (headerless ? "" : "\n" + FieldTable(onDisk, std::nullopt, "On disk", "")) +
               found;
    }
    DryFix fix;
    try {
        fix = DryRunFix(rom, trims);
    } catch (const Failure& failure) {
        return text + found +
               "\nThe fix script, run dry (nothing is written):\n  no dry run: " + failure.what() +
               "\n";
    }
    if (headerless && fix.header) {
        text += "Given:   " + HexBytes(fix.header->bytes, " ") +
                "\n  (the header Give headerless ROMs a header gives it, as --add-headers)\n\n" +
                FieldTable(*fix.header, std::nullopt, "Given header", "");
    } else if (rom.fix.removeHeader) {
        text += "Fixed:   no header (it comes off; the file then holds the game's data alone)\n\n" +
                FieldTable(onDisk, std::nullopt, "On disk", "");
    } else if (fix.header) {
        text += "Fixed:   " + HexBytes(fix.header->bytes, " ") + "\n\n" +
                FieldTable(onDisk, fix.header, "On disk", "Fixed");
    } else if (!headerless) {
        text += "\n" + FieldTable(onDisk, std::nullopt, "On disk", "");
    }
    if (trims) {
        text += "\nTrimmed: " + ByteCount(result.trailing) + " cut off after the game's data\n";
    }
    text += found;
    text += headerless ? "\nThe fix with a header given, run dry (nothing is written):\n"
                       : "\nThe fix script, run dry (nothing is written):\n";
    for (const std::string& line : fix.run.told) {
        text += "  " + line + "\n";
    }
    return text;
}

}  // namespace ombrix
