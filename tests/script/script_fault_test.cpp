// File system faults met by a script: paths that cannot be used, chosen so
// that they hold for root too, and writes that the files refuse. The run
// stops at the entry that failed with the numbered message, the later
// entries do not run, and no byte of any file changes beyond what the files
// accepted before refusing.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "panel/field_panel.h"
#include "script/run_script.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"
#include "tests/support/unusable_paths.h"

namespace ombrix {
namespace {

using testing::MessageCall;
using testing::PromptCall;
using testing::ScriptedPrompts;
using testing::TempDir;

const std::string romBytes = std::string("NEZ\0\x02\x01\x41\x00", 8) + "DiskDude" +
                             std::string(4096, '\x5A') + "end of the ROM data";

PromptCall HaltedAt(int entry) {
    return MessageCall("Script error, execution halted.\rLine  " + std::to_string(entry),
                       "Script Error", MessageIcon::critical, MessageButtons::ok);
}

struct Fault {
    std::string name;
    std::string path;  // relative paths are taken in the script's folder
    std::vector<std::string> commands;
};

// What no command can use, and a ROM that no infosheet may replace.
std::vector<Fault> Faults() {
    std::vector<Fault> faults;
    for (const testing::UnusablePath& unusable : testing::UnusablePaths()) {
        faults.push_back({unusable.name, unusable.path, {"OPEN", "SAVE", "CLEAN", "IS TITLE"}});
    }
    faults.push_back({"an iNES ROM", "intact.nes", {"IS TITLE"}});
    return faults;
}

TEST(ScriptFaults, AFileThatCannotBeUsedHaltsTheRunAtItsEntry) {
    for (const Fault& fault : Faults()) {
        for (const std::string& command : fault.commands) {
            SCOPED_TRACE(command + " on " + fault.name);
            TempDir dir;
            testing::MakeUnusablePathFixture(dir, romBytes);
            testing::WriteFileBytes(dir.File("intact.nes"), "NES\x1a" + romBytes.substr(4));
            std::map<std::string, std::string> before = testing::Snapshot(dir.path());
            FieldPanel panel;
            ScriptedPrompts prompts;
            std::vector<std::string> reasons;

            ScriptOutcome outcome = RunScriptLines(
                panel, prompts,
                {"OPEN game.nes", "SET PRG 7", command + " " + fault.path, "SET PRG 9"}, dir.path(),
                {.explain = [&](const std::string& why) { reasons.push_back(why); }});

            EXPECT_EQ(outcome, ScriptOutcome::halted);
            EXPECT_EQ(prompts.calls, (std::vector{HaltedAt(3)}));
            ASSERT_EQ(reasons.size(), 1u);
            EXPECT_EQ(reasons[0].rfind("entry 3, " + command + " " + fault.path + ": ", 0), 0u)
                << reasons[0];
            EXPECT_EQ(panel.prg(), "7") << "the panel was reset, or a later entry ran";
            EXPECT_EQ(panel.mapper(), "4");
            EXPECT_EQ(testing::Snapshot(dir.path()), before);
        }
    }
}

TEST(ScriptFaults, AWriteRefusedAtOnceHaltsTheRunAndLeavesNoFileItCreated) {
    struct Case {
        std::string command;
        std::string file;  // the file on disk the command writes, which the reason names
        std::string kept;  // what the reason adds: an infosheet replaced whole keeps the old
    };
    const std::string kept = "; the old file is kept as it was";
    for (int refusal : {ENOSPC, EFBIG}) {
        for (const Case& c :
             {Case{"SAVE NEW.NES", "NEW.NES", ""}, Case{"CLEAN NEW.NES", "NEW.NES", ""},
              Case{"IS TITLE NEW.TXT", "NEW.TXT", ""}, Case{"SAVE new.nes", "NEW.NES", ""},
              Case{"SAVE game.nes", "game.nes", ""}, Case{"CLEAN game.nes", "game.nes", ""},
              Case{"IS TITLE sheet.txt", "sheet.txt", kept},
              Case{"IS TITLE new.txt", "NEW.TXT", ""},
              Case{"IS TITLE SHEET.TXT", "sheet.txt", kept},
              Case{"IS TITLE LINKED.TXT", "Linked.txt", kept}}) {
            SCOPED_TRACE(c.command + ", " + std::strerror(refusal));
            TempDir dir;
            testing::WriteFileBytes(dir.File("game.nes"), romBytes);
            testing::WriteFileBytes(dir.File("sheet.txt"), "an older sheet");
            // An infosheet replaces the link itself, so the link is what was refused.
            std::filesystem::create_symlink("sheet.txt", dir.File("Linked.txt"));
            std::map<std::string, std::string> before = testing::Snapshot(dir.path());
            // No byte may be written anywhere.
            testing::TestFiles files;
            files.writeLimit = 0;
            files.refusal = refusal;
            FieldPanel panel;
            ScriptedPrompts prompts;
            std::vector<std::string> reasons;

            ScriptOutcome outcome =
                RunScriptLines(panel, prompts, {"SET PRG 7", c.command, "SET PRG 9"}, dir.path(),
                               {.explain = [&](const std::string& why) { reasons.push_back(why); },
                                .files = &files});

            EXPECT_EQ(outcome, ScriptOutcome::halted);
            EXPECT_EQ(prompts.calls, std::vector{HaltedAt(2)});
            EXPECT_EQ(reasons,
                      (std::vector<std::string>{"entry 2, " + c.command + ": " + dir.File(c.file) +
                                                ": " + std::strerror(refusal) + c.kept}));
            EXPECT_EQ(panel.prg(), "7") << "the panel was reset, or a later entry ran";
            EXPECT_EQ(testing::Snapshot(dir.path()), before);
        }
    }
}

// A symbolic link planted where an infosheet goes, also a dangling one, also
// one that the script's path reaches only through its letter case, is
// replaced itself: the sheet never lands in the file it leads to, nor is a
// file made where it points. Holds for root.
TEST(ScriptFaults, AnInfosheetReplacesAPlantedLinkAndNeverWhatItLeadsTo) {
    struct Case {
        std::string name;
        std::string link;     // in the script's folder
        bool targetExists;    // the file the link leads to
        std::string written;  // the path the script gives
    };
    for (const Case& c :
         {Case{"a link to a file", "sheet.txt", true, "sheet.txt"},
          Case{"a dangling link", "sheet.txt", false, "sheet.txt"},
          Case{"a link matched by its letter case", "Sheet.txt", true, "SHEET.TXT"},
          Case{"a dangling link matched by its letter case", "Sheet.txt", false, "sheet.TXT"}}) {
        SCOPED_TRACE(c.name);
        TempDir dir, elsewhere;
        std::string target = elsewhere.File("precious");
        std::map<std::string, std::string> untouched;
        if (c.targetExists) {
            testing::WriteFileBytes(target, "someone else's file");
            untouched[target] = "someone else's file";
        }
        std::filesystem::create_symlink(target, dir.File(c.link));
        FieldPanel panel;
        ScriptedPrompts prompts;
        ScriptOutcome outcome =
            RunScriptLines(panel, prompts, {"IS TITLE " + c.written}, dir.path(), {});
        EXPECT_EQ(outcome, ScriptOutcome::ranThrough);
        EXPECT_EQ(testing::Snapshot(elsewhere.path()), untouched);
        EXPECT_FALSE(std::filesystem::is_symlink(dir.File(c.link)));
        EXPECT_EQ(testing::ReadFileBytes(dir.File(c.link)).rfind("TITLE\r\n", 0), 0u);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                                std::filesystem::directory_iterator()),
                  1);
    }
}

TEST(ScriptFaults, ASaveRefusedPartWayHaltsTheRunAndKeepsTheRestOfTheFile) {
    TempDir dir;
    std::string path = dir.File("game.nes");
    testing::WriteFileBytes(path, romBytes);

    testing::TestFiles files;
    files.writeLimit = 6;
    FieldPanel panel;
    ScriptedPrompts prompts;
    ScriptOutcome outcome = RunScriptLines(
        panel, prompts, {"OPEN game.nes", "SET PRG 7", "SET MAP 16", "SAVE game.nes", "SET PRG 9"},
        dir.path(), {.files = &files});

    EXPECT_EQ(outcome, ScriptOutcome::halted);
    EXPECT_EQ(prompts.calls, std::vector{HaltedAt(4)});
    EXPECT_EQ(panel.prg(), "7");
    std::string after = testing::ReadFileBytes(path);
    std::string expected = romBytes;
    // The PRG and CHR counts went through; the mapper bytes at 6 and 7 were refused.
    expected[4] = 7;
    EXPECT_EQ(after, expected);
}

}  // namespace
}  // namespace ombrix
