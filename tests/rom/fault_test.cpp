// File system faults under the Load, Save and Clean Header commands: paths
// that cannot be used, chosen so that they hold for root too, and writes that
// the files refuse. The failure reaches the caller as a FileError naming the
// path, the panel stays as it was, and no byte of any file changes beyond
// what the files accepted before refusing.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "core/failure.h"
#include "panel/field_panel.h"
#include "rom/clean_header.h"
#include "rom/load_header.h"
#include "rom/write_header.h"
#include "tests/support/case_name.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"
#include "tests/support/unusable_paths.h"

namespace ombrix {
namespace {

using testing::ScriptedPrompts;
using testing::TempDir;

// A damaged header and enough data behind it that a stray write would show.
std::string RomBytes() {
    std::string bytes = std::string("NEZ\0\x09\x09\x99\x9F", 8) + "DiskDude";
    for (int i = 0; i < 64 * 1024; ++i) {
        bytes += static_cast<char>(i * 31 % 251);
    }
    return bytes;
}

enum class Command { load, save, saveAndClean, clean };

const char* Name(Command command) {
    switch (command) {
        case Command::load:
            return "Load";
        case Command::save:
            return "Save";
        case Command::saveAndClean:
            return "Save and clean";
        case Command::clean:
            return "Clean Header";
    }
    return "";
}

void FillPanel(FieldPanel& panel, const std::string& romPath) {
    panel.SetPrg("2");
    panel.SetChrs("1");
    panel.SetMapper("4");
    panel.SetVm(true);
    panel.SetRomPath(romPath);
}

// Runs the menu command on `path` as the window would, up to where the window
// catches the failure.
void RunCommand(Command command, FieldPanel& panel, ScriptedPrompts& prompts,
                const std::string& path, FileSystem& files = SystemFiles()) {
    switch (command) {
        case Command::load:
            prompts.fileAnswers = {path};
            LoadCommand(panel, prompts, files);
            break;
        case Command::save:
        case Command::saveAndClean:
            prompts.messageAnswers = {command == Command::save ? MessageAnswer::no
                                                               : MessageAnswer::yes};
            SaveCommand(panel, PlanSave(panel), prompts, files);
            break;
        case Command::clean:
            CleanHeaderCommand(panel, prompts, files);
            break;
    }
}

// A full disk, and a file size limit: each refuses a write with its own reason.
constexpr int refusals[] = {ENOSPC, EFBIG};

TEST(Faults, AFileThatCannotBeOpenedOrWrittenFailsWithItsPathAndChangesNothing) {
    for (const testing::UnusablePath& fault : testing::UnusablePaths()) {
        for (Command command :
             {Command::load, Command::save, Command::saveAndClean, Command::clean}) {
            SCOPED_TRACE(std::string(Name(command)) + " on " + fault.name);
            TempDir dir;
            testing::MakeUnusablePathFixture(dir, RomBytes());
            std::string path = testing::InFixture(dir, fault);
            FieldPanel panel;
            FillPanel(panel, path);
            int changes = 0;
            panel.AddListener([&](PanelField field) { changes += field != PanelField::romPath; });
            ScriptedPrompts prompts;
            std::map<std::string, std::string> before = testing::Snapshot(dir.path());

            try {
                RunCommand(command, panel, prompts, path);
                ADD_FAILURE() << "no failure reached the caller";
            } catch (const FileError& error) {
                EXPECT_EQ(error.path(), path);
                EXPECT_FALSE(error.reason().empty());
            }

            EXPECT_EQ(changes, 0) << "a field changed";
            EXPECT_EQ(panel.romPath(), path) << "the panel was reset";
            EXPECT_EQ(panel.prg() + panel.chrs() + panel.mapper(), "214");
            // Load shows its chooser and a save its question; nothing announces a failed write.
            EXPECT_EQ(prompts.calls.size(), command == Command::clean ? 0u : 1u);
            EXPECT_EQ(testing::Snapshot(dir.path()), before);
        }
    }
}

TEST(Faults, AWriteRefusedAtOnceRemovesTheFileItCreatedAndKeepsAnExistingOne) {
    for (int refusal : refusals) {
        for (Command command : {Command::save, Command::saveAndClean, Command::clean}) {
            for (bool existing : {false, true}) {
                SCOPED_TRACE(std::string(Name(command)) +
                             (existing ? " into a ROM, " : " to a new file, ") +
                             std::strerror(refusal));
                TempDir dir;
                std::string path = dir.File("game.nes");
                if (existing) {
                    testing::WriteFileBytes(path, RomBytes());
                }
                std::map<std::string, std::string> before = testing::Snapshot(dir.path());
                // No byte may be written anywhere.
                testing::TestFiles files;
                files.writeLimit = 0;
                files.refusal = refusal;
                FieldPanel panel;
                FillPanel(panel, path);
                ScriptedPrompts prompts;
                try {
                    RunCommand(command, panel, prompts, path, files);
                    ADD_FAILURE() << "no file error reached the caller";
                } catch (const FileError& error) {
                    EXPECT_EQ(error.path(), path);
                    EXPECT_EQ(error.reason(), std::strerror(refusal));
                }
                EXPECT_EQ(panel.romPath(), path) << "the panel was reset";
                EXPECT_EQ(panel.prg(), "2");
                EXPECT_EQ(testing::Snapshot(dir.path()), before);
            }
        }
    }
}

struct RefusedWrite {
    std::string name;
    Command command;
    std::uint64_t limit;                 // the first offset the system refuses to write
    std::set<std::size_t> writtenFirst;  // offsets every write order reaches before the limit
};

void PrintTo(const RefusedWrite& write, std::ostream* out) {
    *out << write.name;
}

class RefusedPartWay : public ::testing::TestWithParam<RefusedWrite> {};

TEST_P(RefusedPartWay, KeepsWhatWasWrittenAndTouchesNothingPastTheLimit) {
    const RefusedWrite& c = GetParam();
    TempDir dir;
    std::string path = dir.File("game.nes");
    const std::string before = RomBytes();
    testing::WriteFileBytes(path, before);
    // The header that the command writes when nothing stops it.
    std::string complete = before;
    if (c.command != Command::clean) {
        complete.replace(4, 4, std::string("\x02\x01\x41\x00", 4));
    }
    if (c.command != Command::save) {
        complete.replace(0, 4, "NES\x1a");
        complete.replace(8, 8, std::string(8, '\0'));
    }

    testing::TestFiles files;
    files.writeLimit = c.limit;
    FieldPanel panel;
    FillPanel(panel, path);
    ScriptedPrompts prompts;
    try {
        RunCommand(c.command, panel, prompts, path, files);
        FAIL() << "no file error reached the caller";
    } catch (const FileError& error) {
        EXPECT_EQ(error.path(), path);
        EXPECT_EQ(error.errorNumber(), EFBIG);
    }
    // The mapper field may already show its hex digits; a reset would empty the rest.
    EXPECT_EQ(panel.romPath(), path) << "the panel was reset";
    EXPECT_EQ(panel.prg(), "2") << "the panel was reset";
    std::string after = testing::ReadFileBytes(path);
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t offset = 0; offset < 16; ++offset) {
        SCOPED_TRACE("offset " + std::to_string(offset));
        if (c.writtenFirst.count(offset) != 0) {
            EXPECT_EQ(after[offset], complete[offset]) << "a byte before the limit is missing";
        } else if (offset >= c.limit) {
            EXPECT_EQ(after[offset], before[offset]) << "a refused byte was written";
        } else {
            EXPECT_TRUE(after[offset] == before[offset] || after[offset] == complete[offset]);
        }
    }
    EXPECT_EQ(after.compare(16, std::string::npos, before, 16), 0) << "the ROM data changed";
}

INSTANTIATE_TEST_SUITE_P(
    Faults, RefusedPartWay,
    ::testing::Values(
        RefusedWrite{"SaveStopsAfterTheSizes", Command::save, 6, {4, 5}},
        RefusedWrite{"SaveRefusedAtItsFirstByte", Command::save, 4, {}},
        RefusedWrite{"SaveAndCleanStopsAfterTheSignature", Command::saveAndClean, 6, {0, 1, 2, 3}},
        RefusedWrite{"CleanStopsInsideTheSignature", Command::clean, 2, {0, 1}},
        RefusedWrite{"CleanStopsInsideTheTail", Command::clean, 10, {0, 1, 2, 3, 8, 9}}),
    testing::CaseName());

}  // namespace
}  // namespace ombrix
