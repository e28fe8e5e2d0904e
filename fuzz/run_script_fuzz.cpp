// Whole scripts through ombrix-run's path: the input is written as a script
// file into a box folder of the scratch directory, beside three ROMs (two of
// them case twins, for EXPECT to tell apart), a folder, a named pipe and, where the target may make
// them, device nodes of its own with the numbers of the null, zero and full devices, and run with
// RunScriptFile, first as a dry run and then for real. Paths may climb one level out of the box
// (into the scratch directory, which the target owns) and may start with "@" for the scratch
// directory's absolute path; a byte 7F followed by a count n repeats the character before it
// (n + 1) x 16 KiB times, for fields of megabytes (8 MiB in all at the most). Inputs whose paths
// could lead anywhere else are skipped. Checked: the outcome and the messages agree (none, one
// numbered halt, or one abort), a failure gives one reason, the dry run writes nothing and ends as
// the real run, no ROM loses a byte after its header but by REMOVEHEADER and none is replaced by an
// infosheet, and the named pipe and the device nodes stay what they are.
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/dry_run.h"
#include "core/failure.h"
#include "core/field_reader.h"
#include "core/number_text.h"
#include "fuzz/scratch_dir.h"
#include "mappers/mapper_names.h"
#include "panel/field_panel.h"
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

std::string PatternedRom(std::size_t size, char mapperByte = '\x41') {
    std::string bytes = std::string("NES\x1a\x02\x01", 6) + mapperByte + '\0' + "DiskDude";
    for (std::size_t i = bytes.size(); i < size; ++i) {
        bytes += static_cast<char>((i * 37 + 11) & 0xFF);
    }
    return bytes.substr(0, size);
}

const std::vector<RomFile>& Roms() {
    // GAME.NES is another game whose name differs from game.nes in case alone.
    static const std::vector<RomFile> roms{{"box/game.nes", PatternedRom(96)},
                                           {"box/GAME.NES", PatternedRom(96, '\x10')},
                                           {"box/Short.NES", PatternedRom(5)},
                                           {"box/roms/inside.nes", PatternedRom(40)}};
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

constexpr char repeat = '\x7F';
constexpr std::size_t repeatUnit = 16 * 1024;

// Past the reader's limit and beyond, but not so far that an input costs seconds.
constexpr std::size_t maxExpandedSize = 8 * 1024 * 1024;

// The script text: every 7F n repeats the character before it.
std::string Expanded(std::string_view input) {
    std::string text;
    for (std::size_t i = 0; i < input.size(); ++i) {
        if (input[i] == repeat && i + 1 < input.size() && !text.empty()) {
            auto count = static_cast<unsigned char>(input[++i]) + 1u;
            std::size_t room = maxExpandedSize - std::min(text.size(), maxExpandedSize);
            text.append(std::min<std::size_t>(count * repeatUnit, room), text.back());
        } else {
            text += input[i];
        }
    }
    return text;
}

// Paths follow a blank. One ".." may lead from the box into the scratch
// directory and "@" stands for the scratch directory; after "@" no ".." may
// follow, as it could lead out, and no other path may be absolute: the
// machine's own devices are never a target, for a fault could replace them.
bool StaysInside(std::string_view entry) {
    std::size_t climbs = 0;
    for (std::size_t at = entry.find(".."); at != std::string_view::npos;
         at = entry.find("..", at + 1)) {
        ++climbs;
    }
    bool anchored = entry.find(" @") != std::string_view::npos;
    return entry.find(" /") == std::string_view::npos && climbs <= 1 && !(anchored && climbs > 0);
}

// The entries as the run reads them; false when a path could lead outside or
// the text is no script the run would start.
bool SafeEntries(const std::string& text, std::size_t& count) {
    ombrix::FieldReader reader(text);
    count = 0;
    try {
        while (!reader.AtEnd() && count <= ombrix::maxScriptEntries) {
            if (!StaysInside(reader.ReadField())) {
                return false;
            }
            ++count;
        }
    } catch (const ombrix::FieldTooLong&) {
        // The run aborts before any entry runs.
    }
    return true;
}

// Every " @" becomes the scratch directory's path.
std::string Anchored(std::string text, const std::string& scratch) {
    for (std::size_t at = text.find(" @"); at != std::string::npos; at = text.find(" @", at)) {
        text.replace(at + 1, 1, scratch);
        at += scratch.size();
    }
    return text;
}

// Nodes of the box's own with the numbers of the null, zero and full devices.
struct DeviceNode {
    const char* path;
    dev_t numbers;
};
const DeviceNode deviceNodes[] = {
    {"box/null.nes", ::makedev(1, 3)},
    {"box/zero.nes", ::makedev(1, 5)},
    {"box/full.nes", ::makedev(1, 7)},
};
// Only root may make them; without them their names are missing files.
bool deviceNodesMade = false;

void MakeBox(const ombrix::testing::TempDir& dir, const std::string& script) {
    dir.Empty();
    std::filesystem::create_directories(dir.File("box/roms"));
    for (const RomFile& rom : Roms()) {
        ombrix::testing::WriteFileBytes(dir.File(rom.name), rom.bytes);
    }
    Require(::mkfifo(dir.File("box/pipe.nes").c_str(), 0666) == 0);
    deviceNodesMade = true;
    for (const DeviceNode& node : deviceNodes) {
        deviceNodesMade = ::mknod(dir.File(node.path).c_str(), S_IFCHR | 0666, node.numbers) == 0 &&
                          deviceNodesMade;
    }
    ombrix::testing::WriteFileBytes(dir.File("box/script.crs"), script);
    // Paths taken in the current directory by mistake still land in the scratch directory.
    std::filesystem::create_directories(dir.File("cwd"));
    Require(::chdir(dir.File("cwd").c_str()) == 0);
}

struct Run {
    ombrix::ScriptOutcome outcome;
    std::vector<ombrix::testing::PromptCall> calls;
    std::vector<std::string> reasons;
    std::size_t described = 0;
};

Run RunBox(const ombrix::testing::TempDir& dir, ombrix::DryRun* dryRun) {
    ombrix::FieldPanel panel;
    ombrix::ConnectMapperNames(panel, Names());
    ombrix::testing::ScriptedPrompts prompts;
    Run run;
    ombrix::RunOptions options{
        .readStreams = true,
        .explain = [&](const std::string& why) { run.reasons.push_back(why); },
        .dryRun = dryRun,
        .describe = [&](const std::string&) { ++run.described; }};
    run.outcome = ombrix::RunScriptFile(panel, prompts, dir.File("box/script.crs"), options);
    run.calls = prompts.calls;
    return run;
}

void CheckMessages(const Run& run, std::size_t entryCount) {
    if (run.outcome == ombrix::ScriptOutcome::ranThrough) {
        Require(run.calls.empty() && run.reasons.empty());
        return;
    }
    Require(run.calls.size() == 1 && run.reasons.size() == 1 && !run.reasons[0].empty());
    const ombrix::testing::PromptCall& message = run.calls[0];
    Require(message.kind == ombrix::testing::PromptCall::Kind::message &&
            message.icon == ombrix::MessageIcon::critical &&
            message.buttons == ombrix::MessageButtons::ok);
    if (run.outcome == ombrix::ScriptOutcome::aborted) {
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

// Header writes change the first 16 bytes alone; ADDHEADER puts 16 in front,
// REMOVEHEADER takes 16 off, and HEADER may give the bytes that come first
// after that the signature, for REMOVEHEADER to take them too. So the file
// ends, at a 16-byte step, with the old one's bytes from some 16-byte step on.
bool KeepsItsData(const std::string& old, const std::string& now) {
    for (std::size_t from = 16; from <= old.size(); from += 16) {
        std::size_t kept = old.size() - from;
        if (now.size() >= kept && (now.size() - kept) % 16 == 0 &&
            now.compare(now.size() - kept, kept, old, from, kept) == 0) {
            return true;
        }
    }
    return false;
}

void CheckBox(const ombrix::testing::TempDir& dir) {
    for (const RomFile& rom : Roms()) {
        std::string now = ombrix::testing::ReadFileBytes(dir.File(rom.name));
        Require(now.find("Ombrix\r\n") == std::string::npos);  // never replaced by a sheet
        if (rom.bytes.size() > 16) {
            Require(KeepsItsData(rom.bytes, now));
        } else {
            Require(now.size() >= rom.bytes.size());
        }
    }
    struct stat status {};
    Require(::lstat(dir.File("box/pipe.nes").c_str(), &status) == 0 && S_ISFIFO(status.st_mode));
    for (const DeviceNode& node : deviceNodes) {
        Require(!deviceNodesMade ||
                (::lstat(dir.File(node.path).c_str(), &status) == 0 && S_ISCHR(status.st_mode)));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ombrix::testing::TempDir& dir = ombrix::fuzzing::ScratchDir();
    std::string text = Expanded(std::string_view(reinterpret_cast<const char*>(data), size));
    std::size_t entryCount = 0;
    if (!SafeEntries(text, entryCount)) {
        return 0;
    }
    std::string script = Anchored(text, dir.path());

    MakeBox(dir, script);
    auto before = ombrix::testing::Snapshot(dir.path());
    ombrix::DryRun dryRun;
    Run dry = RunBox(dir, &dryRun);
    Require(ombrix::testing::Snapshot(dir.path()) == before);

    MakeBox(dir, script);
    Run real = RunBox(dir, nullptr);
    CheckMessages(real, entryCount);
    Require(dry.outcome == real.outcome && dry.calls == real.calls && dry.reasons == real.reasons);
    Require(real.described == 0 &&
            (dry.outcome != ombrix::ScriptOutcome::ranThrough || dry.described == entryCount));
    CheckBox(dir);
    return 0;
}
