#include "ui/rom_detail.h"

#include <cstdio>
#include <sstream>
#include <vector>

#include "check/fix_script.h"
#include "check/rom_paths.h"
#include "core/cancelling_prompts.h"
#include "core/dry_run.h"
#include "core/failure.h"
#include "gamedb/game_entry.h"
#include "script/run_script.h"
#include "script/workspace.h"

namespace ombrix {

namespace {

std::string Hex(const HeaderBytes& bytes) {
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        char byte[4];
        std::snprintf(byte, sizeof byte, i == 0 ? "%02X" : " %02X",
                      static_cast<unsigned>(bytes[i]));
        text += byte;
    }
    return text;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

}  // namespace

std::vector<std::string> FixEntries(const std::vector<CheckedRom>& roms) {
    std::vector<CheckedRom> absolute = roms;
    for (CheckedRom& rom : absolute) {
        rom.path = AbsolutePath(rom.path);
    }
    FixScript script = WriteFixScript(absolute, "", maxScriptEntries, NewCheckId());
    std::vector<std::string> entries;
    for (const std::string& part : script.parts) {
        for (std::string& line : Lines(part)) {
            entries.push_back(std::move(line));
        }
    }
    return entries;
}

FixRun RunFixEntries(const std::vector<std::string>& entries, bool dry) {
    // Nobody answers inside the run: the entries ask nothing a fix needs.
    CancellingPrompts prompts;
    Workspace workspace(prompts);
    DryRun dryRun;
    FixRun run;
    RunOptions options{
        .explain = [&](const std::string& line) { run.told.push_back("stopped: " + line); },
        .dryRun = dry ? &dryRun : nullptr,
        // The script's remarks say nothing of the ROMs' files.
        .describe =
            [&](const std::string& line) {
                if (!line.ends_with(": remark")) {
                    run.told.push_back(line);
                }
            },
    };
    run.outcome = RunScriptLines(workspace.panel, prompts, entries, "/", options);
    return run;
}

std::string RomDetailText(const CheckedRom& rom) {
    const CheckResult& result = rom.result;
    std::string text = rom.path + "\n";
    text += std::string("Verdict: ") + VerdictWord(result.verdict) + "\n";
    if (result.entry != nullptr) {
        text += "Database game: " + DisplayName(*result.entry) + " (" + result.entry->label +
                ", line " + std::to_string(result.entry->line) + ")\n";
    }
    if (result.verdict == Verdict::error) {
        for (const std::string& remark : result.remarks) {
            text += remark + "\n";
        }
        return text;
    }
    text += "On disk: " + Hex(result.header) + "\n";
    for (const std::string& difference : DifferenceTexts(result)) {
        text += "  differs: " + difference + "\n";
    }
    for (const std::string& remark : result.remarks) {
        text += "  note: " + remark + "\n";
    }
    if (!rom.fix.leftOut.empty()) {
        text += "No fix: " + rom.fix.leftOut + "\n";
        return text;
    }
    if (rom.fix.addHeader) {
        text += "Header it would be given (a fix script made with --add-headers): " +
                Hex(*rom.fix.addHeader) + "\n";
        return text;
    }
    if (!rom.toFix) {
        text += "The fix script changes nothing in this file.\n";
        return text;
    }
    text += "The fix script, run dry (nothing is written):\n";
    std::vector<std::string> entries;
    try {
        entries = FixEntries({rom});
    } catch (const Failure& failure) {
        return text + "  no dry run: " + failure.what() + "\n";
    }
    for (const std::string& line : RunFixEntries(entries, true).told) {
        text += "  " + line + "\n";
    }
    return text;
}

}  // namespace ombrix
