// Whole scripts through RunScriptLines in a scratch directory that holds two
// ROM files. The input is read into entries as a script file is; entries that
// could name a path outside the directory (an absolute path, "..") are left
// out, so fuzzing writes nowhere else. Checked: the outcome and the messages
// agree (none, one numbered halt, or one abort), no other prompt appears,
// and no ROM file loses a byte after its header unless an infosheet replaced it.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/field_panel.h"
#include "core/field_reader.h"
#include "core/number_text.h"
#include "fuzz/scratch_dir.h"
#include "mappers/mapper_names.h"
#include "script/run_script.h"
#include "tests/support/scripted_prompts.h"

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

struct RomFile {
    const char* name;
    std::string bytes;
};

std::string PatternedRom(std::size_t size) {
    std::string bytes = std::string("NES\x1a\x02\x01\x41\x00", 8) + "DiskDude";
    for (std::size_t i = bytes.size(); i < size; ++i) {
        bytes += static_cast<char>((i * 37 + 11) & 0xFF);
    }
    return bytes.substr(0, size);
}

const std::vector<RomFile>& Roms() {
    static const std::vector<RomFile> roms{{"game.nes", PatternedRom(96)},
                                           {"Short.NES", PatternedRom(5)}};
    return roms;
}

const ombrix::MapperNames& Names() {
    static const ombrix::MapperNames names = [] {
        ombrix::MapperNames table;
        for (std::size_t k = 1; k < table.size(); ++k) {
            table[k] = k % 7 == 0 ? "Unknown " + std::to_string(k) : "M" + std::to_string(k);
        }
        return table;
    }();
    return names;
}

// Every path in an entry follows a blank, so without " /" no path is
// absolute, and without ".." none climbs out.
bool StaysInside(const std::string& entry) {
    return entry.find(" /") == std::string::npos && entry.find("..") == std::string::npos;
}

std::vector<std::string> Entries(std::string_view text) {
    std::vector<std::string> entries;
    ombrix::FieldReader reader(text);
    while (!reader.AtEnd() && entries.size() < ombrix::maxScriptEntries) {
        std::string entry = reader.ReadField();
        if (StaysInside(entry)) {
            entries.push_back(entry);
        }
    }
    return entries;
}

void CheckMessages(const ombrix::testing::ScriptedPrompts& prompts, ombrix::ScriptOutcome outcome,
                   std::size_t entryCount) {
    if (outcome == ombrix::ScriptOutcome::ranThrough) {
        Require(prompts.calls.empty());
        return;
    }
    Require(prompts.calls.size() == 1);
    const ombrix::testing::PromptCall& message = prompts.calls[0];
    Require(message.kind == ombrix::testing::PromptCall::Kind::message &&
            message.icon == ombrix::MessageIcon::critical &&
            message.buttons == ombrix::MessageButtons::ok);
    if (outcome == ombrix::ScriptOutcome::aborted) {
        Require(message.text == "Script error, commands aborted." && message.title == "Error");
        return;
    }
    Require(message.title == "Script Error");
    bool numbered = false;
    for (std::size_t n = 1; n <= entryCount && !numbered; ++n) {
        numbered = message.text == "Script error, execution halted.\rLine " +
                                       ombrix::SignedNumberText(static_cast<double>(n));
    }
    Require(numbered);
}

void CheckRoms(const ombrix::testing::TempDir& dir) {
    for (const RomFile& rom : Roms()) {
        std::string now = ombrix::testing::ReadFileBytes(dir.File(rom.name));
        if (now.find("Ombrix\r\n", 16) != std::string::npos) {
            continue;  // replaced by an infosheet, as the script asked
        }
        Require(now.size() >= rom.bytes.size());
        if (rom.bytes.size() > 16) {
            Require(now.compare(16, std::string::npos, rom.bytes, 16) == 0);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ombrix::testing::TempDir& dir = ombrix::fuzzing::ScratchDir();
    dir.Empty();
    for (const RomFile& rom : Roms()) {
        ombrix::testing::WriteFileBytes(dir.File(rom.name), rom.bytes);
    }
    std::vector<std::string> entries =
        Entries(std::string_view(reinterpret_cast<const char*>(data), size));

    ombrix::FieldPanel panel;
    ombrix::ConnectMapperNames(panel, Names());
    ombrix::testing::ScriptedPrompts prompts;
    ombrix::ScriptOutcome outcome = ombrix::RunScriptLines(panel, prompts, entries, dir.path());

    CheckMessages(prompts, outcome, entries.size());
    CheckRoms(dir);
    return 0;
}
