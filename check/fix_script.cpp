#include "check/fix_script.h"

#include <array>
#include <optional>

namespace ombrix {
namespace {

// A script entry as one line of the file. Commas and line ends end an entry
// unless it is enclosed in double quotes, which it then cannot contain, and
// blanks at the end of an entry are dropped: some paths cannot be written as one.
std::optional<std::string> EntryLine(const std::string& text) {
    if (text.empty() || text.back() == ' ') {
        return std::nullopt;
    }
    if (text.find_first_of(",\r\n") == std::string::npos && text.front() != '"') {
        return text + "\n";
    }
    if (text.find('"') == std::string::npos) {
        return "\"" + text + "\"\n";
    }
    return std::nullopt;
}

// A remark can always be written: the characters that would spoil it are replaced.
std::string RemarkLine(std::string text) {
    for (char& c : text) {
        if (c == '"') {
            c = '\'';
        } else if (c == '\r' || c == '\n' || c == ',') {
            c = ' ';
        }
    }
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    // An entry without a blank would abort the run.
    return "REM " + (text.empty() ? std::string("-") : text) + "\n";
}

std::string SetEntry(const FieldDifference& difference) {
    auto flag = [&](const char* key) {
        return std::string("SET ") + key + (difference.database != 0 ? " TRUE" : " FALSE");
    };
    switch (difference.field) {
        case InesField::mapper:
            return "SET MAP " + std::to_string(difference.database);
        case InesField::prg:
            return "SET PRG " + std::to_string(difference.database);
        case InesField::chr:
            return "SET CHR " + std::to_string(difference.database);
        case InesField::mirroring:
            // The pair rule unchecks the other box.
            return difference.database != 0 ? "SET VM TRUE" : "SET HM TRUE";
        case InesField::battery:
            return flag("B");
        case InesField::trainer:
            return flag("T");
        case InesField::fourScreen:
            break;
    }
    return flag("4S");
}

// The lines for one ROM that differs: its commands, or a remark why not.
std::vector<std::string> RomLines(const CheckedRom& rom, FixScript& script) {
    std::string name = DisplayName(*rom.result.entry);
    if (!rom.result.unwritable.empty()) {
        ++script.leftOut;
        return {RemarkLine("left out: " + rom.path + " (" + name + "): " + rom.result.unwritable)};
    }
    std::optional<std::string> open = EntryLine("OPEN " + rom.path);
    std::optional<std::string> save = EntryLine("SAVE " + rom.path);
    if (!open || !save) {
        ++script.leftOut;
        return {RemarkLine("left out: " + rom.path + " (" + name +
                           "): a script cannot spell this path")};
    }
    ++script.fixes;
    std::vector<std::string> lines{RemarkLine(name), *open};
    for (const FieldDifference& difference : rom.result.differences) {
        lines.push_back(SetEntry(difference) + "\n");
    }
    lines.push_back(*save);
    return lines;
}

}  // namespace

FixScript WriteFixScript(const std::vector<CheckedRom>& roms, const std::string& databaseName,
                         std::size_t maxEntries) {
    const std::array<std::string, 2> opening{
        RemarkLine("Corvalen Ombrix fix script: the iNES header fields of " + databaseName),
        RemarkLine("for the ROMs that differ. Read it; run it with --dry-run; then run it."),
    };
    FixScript script;
    std::vector<std::string>& parts = script.parts;
    std::size_t entries = 0;
    for (const CheckedRom& rom : roms) {
        if (!rom.toFix) {
            continue;
        }
        std::vector<std::string> lines = RomLines(rom, script);
        if (parts.empty() || entries + lines.size() > maxEntries) {
            parts.emplace_back();
            for (const std::string& line : opening) {
                parts.back() += line;
            }
            entries = opening.size();
        }
        for (const std::string& line : lines) {
            parts.back() += line;
        }
        entries += lines.size();
    }
    if (parts.empty()) {
        parts.push_back(opening[0] + RemarkLine("No ROM differs: there is nothing to fix."));
    }
    return script;
}

}  // namespace ombrix
