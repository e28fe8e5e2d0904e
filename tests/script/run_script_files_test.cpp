// Several script files run as one run: read first, refused together, run in
// order on one panel, each in its own folder.
#include "script/run_script.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/dry_run.h"
#include "panel/field_panel.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/temp_dir.h"

namespace ombrix {
namespace {

using testing::MessageCall;
using testing::PromptCall;
using testing::ScriptedPrompts;
using testing::TempDir;

// Stands for the ROM contents behind the 16-byte header. The tests compare whole files, so a save
// that lost or altered these bytes would fail them as surely as a wrong header.
const std::string data(24, 'D');
// Mapper 0, horizontal mirroring, no battery.
const std::string plainRom =
    std::string("NES\x1a\x02\x01\x00\x00", 8) + std::string(8, '\0') + data;

// Works on a copy, so plainRom stays as the starting point of every case. In an iNES header the
// high four bits of byte 6 are the low four bits of the mapper number and bit 1 is the battery
// flag: mapper 4 is 0x40, and mapper 4 with a battery is 0x42.
std::string RomWithByte6(char byte6) {
    std::string rom = plainRom;
    rom[6] = byte6;
    return rom;
}

// `text` with every $ replaced by `directory`.
std::string InFolder(std::string text, const std::string& directory) {
    // Resumes the search behind the text just put in. A directory name that itself held a $ would
    // otherwise be found again and the loop would not end.
    for (std::size_t at = text.find('$'); at != std::string::npos; at = text.find('$', at)) {
        text.replace(at, 1, directory);
        at += directory.size();
    }
    return text;
}

// Builds the first line that marks a script as one part of a check. It ends in a line feed so that
// entries can be appended directly, and it holds no comma, since an unquoted comma would split it
// into two entries.
std::string Head(const std::string& checkId, int part, int parts) {
    return "REM Corvalen Ombrix fix script: check " + checkId + " part " + std::to_string(part) +
           " of " + std::to_string(parts) + " (needs ombrix-run 1.1.0 or later): db.xml\n";
}

// Two ids that differ only at their end, so a refusal has to come from comparing the whole id.
const std::string checkA = "00000000000000AA";
const std::string checkB = "00000000000000BB";

// Scripts by name, each in the folder its name gives, working on the ROM beside it.
const std::map<std::string, std::string> scripts{
    {"one/map4.crs", "OPEN game.nes\nSET MAP 4\nSAVE game.nes\n"},
    {"two/map2.crs", "OPEN game.nes\nSET MAP 2\nSAVE game.nes\n"},
    {"one/map2.crs", "OPEN game.nes\nSET MAP 2\nSAVE game.nes\n"},
    {"one/battery.crs", "OPEN game.nes\nSET B TRUE\nSAVE game.nes\n"},
    {"one/setOnly.crs", "OPEN game.nes\nSET MAP 4\n"},
    {"one/saveOnly.crs", "SAVE game.nes\n"},
    {"halts.crs", "SET PRG 1\nOPEN missing.nes\n"},
    {"aborts.crs", "SET PRG 1\nSAVE\n"},
    {"one/partA1.crs", Head(checkA, 1, 2) + "OPEN game.nes\nSET MAP 4\nSAVE game.nes\n"},
    {"two/partA2.crs", Head(checkA, 2, 2) + "OPEN game.nes\nSET MAP 2\nSAVE game.nes\n"},
    {"two/partB2.crs", Head(checkB, 2, 2) + "OPEN game.nes\nSET MAP 2\nSAVE game.nes\n"},
    {"two/partA2of3.crs", Head(checkA, 2, 3) + "OPEN game.nes\nSET MAP 2\nSAVE game.nes\n"},
    {"copyA1.crs", Head(checkA, 1, 2)},
    // A head line further down is a remark like any other.
    {"two/lateHead.crs", "OPEN game.nes\n" + Head(checkB, 2, 2) + "SET MAP 2\nSAVE game.nes\n"},
};

// Copies of what a run reported. They outlive the panel and the prompts, which exist only inside
// RunFiles.
struct FilesRun {
    ScriptOutcome outcome;
    std::vector<PromptCall> calls;
    std::vector<std::string> reasons;
    std::vector<std::string> described;
};

// Gives each test its own directory with two folders holding the same ROM. Since the ROMs start
// out equal, a changed header byte shows which folder a script worked in.
class RunScriptFilesTest : public ::testing::Test {
  protected:
    // The folders have to exist before the loop below writes the scripts into them.
    void SetUp() override {
        for (const char* folder : {"one", "two"}) {
            std::filesystem::create_directory(dir.File(folder));
            testing::WriteFileBytes(dir.File(std::string(folder) + "/game.nes"), plainRom);
        }
        for (const auto& [name, text] : scripts) {
            testing::WriteFileBytes(dir.File(name), text);
        }
    }

    // Makes a new panel and new prompts for each call, so fields carry over between the scripts of
    // one call but not between calls. Without a dryRun the scripts really write their files. Names
    // are relative to the test directory; full paths are passed on, which is why the expected
    // reasons contain the directory.
    FilesRun RunFiles(const std::vector<std::string>& names, DryRun* dryRun = nullptr) {
        FieldPanel panel;
        ScriptedPrompts prompts;
        FilesRun run;
        // The callbacks hold references to the local run, so they may be used only until RunFiles
        // returns.
        RunOptions options{
            .explain = [&](const std::string& why) { run.reasons.push_back(why); },
            .dryRun = dryRun,
            .describe = [&](const std::string& line) { run.described.push_back(line); }};
        std::vector<std::string> paths;
        for (const std::string& name : names) {
            paths.push_back(dir.File(name));
        }
        run.outcome = RunScriptFiles(panel, prompts, paths, options);
        run.calls = prompts.calls;
        return run;
    }

    TempDir dir;
};

// Shown alike for a malformed entry, an unreadable script and refused parts. It names no entry, so
// the cases below also compare the reason to tell these apart.
const PromptCall aborted = MessageCall("Script error, commands aborted.", "Error",
                                       MessageIcon::critical, MessageButtons::ok);

// Two blanks stand between the word and the number: Halted("2") ends in "Line  2".
PromptCall Halted(const std::string& line) {
    return MessageCall("Script error, execution halted.\rLine  " + line, "Script Error",
                       MessageIcon::critical, MessageButtons::ok);
}

// Each case starts from two plain ROMs, runs its scripts in one call and compares both files byte
// by byte. A file expected to be plainRom therefore proves that a script did not run or did not
// reach it.
TEST_F(RunScriptFilesTest, RunsInOrderEachInItsFolderAndStopsAtTheFirstThatStops) {
    struct Case {
        std::string name;
        std::vector<std::string> scripts;
        ScriptOutcome outcome;
        std::vector<PromptCall> calls;
        std::string reason;  // $ stands for the folder; "" when none
        // The whole expected contents of game.nes in each folder after the run.
        std::string one, two;
    };
    const std::string map4 = RomWithByte6('\x40');
    const std::string map2 = RomWithByte6('\x20');
    // Order shows in byte 6. Mapper 4, battery, mapper 2 takes it from 0x00 to 0x40, 0x42 and
    // 0x22, as setting the mapper leaves the battery bit alone; the other order ends at 0x42. A
    // halt or a malformed entry keeps what earlier scripts saved, so folder one has mapper 4 and
    // folder two stays plain. An unreadable script or a refused set of parts is found before the
    // first entry, so both stay plain.
    for (const Case& c : {
             // Both scripts open and save plain "game.nes"; only the folder of the script decides
             // which file that is.
             Case{"each in its own folder",
                  {"one/map4.crs", "two/map2.crs"},
                  ScriptOutcome::ranThrough,
                  {},
                  "",
                  map4,
                  map2},
             Case{"in the order given, the later on what the earlier wrote",
                  {"one/map4.crs", "one/battery.crs", "one/map2.crs"},
                  ScriptOutcome::ranThrough,
                  {},
                  "",
                  RomWithByte6('\x22'),
                  plainRom},
             Case{"the other order",
                  {"one/map2.crs", "one/battery.crs", "one/map4.crs"},
                  ScriptOutcome::ranThrough,
                  {},
                  "",
                  RomWithByte6('\x42'),
                  plainRom},
             Case{"one panel: what a script set, the next one saves",
                  {"one/setOnly.crs", "one/saveOnly.crs"},
                  ScriptOutcome::ranThrough,
                  {},
                  "",
                  map4,
                  plainRom},
             Case{"a halt ends the run; the scripts before it have run",
                  {"one/map4.crs", "halts.crs", "two/map2.crs"},
                  ScriptOutcome::halted,
                  {Halted("2")},
                  "$/halts.crs: entry 2, OPEN missing.nes: $/MISSING.NES: No such file or "
                  "directory",
                  map4,
                  plainRom},
             Case{"a malformed entry ends it too",
                  {"one/map4.crs", "aborts.crs", "two/map2.crs"},
                  ScriptOutcome::aborted,
                  {aborted},
                  "$/aborts.crs: entry 2, SAVE: a command word needs a blank and an argument "
                  "after it",
                  map4,
                  plainRom},
             Case{"a script that cannot be read stops all before the first entry",
                  {"one/map4.crs", "missing.crs"},
                  ScriptOutcome::aborted,
                  {aborted},
                  "$/missing.crs: No such file or directory",
                  plainRom,
                  plainRom},
             Case{"the parts of one check, in any order",
                  {"two/partA2.crs", "one/partA1.crs"},
                  ScriptOutcome::ranThrough,
                  {},
                  "",
                  map4,
                  map2},
             Case{"parts of two checks are refused before anything runs",
                  {"one/partA1.crs", "one/map2.crs", "two/partB2.crs"},
                  ScriptOutcome::aborted,
                  {aborted},
                  "$/one/partA1.crs is part 1 of 2 of check 00000000000000AA, $/two/partB2.crs "
                  "part 2 of 2 of check 00000000000000BB: the parts of two checks do not run "
                  "together; check again for one fix script",
                  plainRom,
                  plainRom},
             Case{"a check id with another count of parts is another check",
                  {"one/partA1.crs", "two/partA2of3.crs"},
                  ScriptOutcome::aborted,
                  {aborted},
                  "$/one/partA1.crs is part 1 of 2 of check 00000000000000AA, $/two/partA2of3.crs "
                  "part 2 of 3 of check 00000000000000AA: the parts of two checks do not run "
                  "together; check again for one fix script",
                  plainRom,
                  plainRom},
             Case{"one part twice is refused",
                  {"one/partA1.crs", "two/partA2.crs", "copyA1.crs"},
                  ScriptOutcome::aborted,
                  {aborted},
                  "$/one/partA1.crs and $/copyA1.crs are both part 1 of 2 of check "
                  "00000000000000AA; a part runs once",
                  plainRom,
                  plainRom},
             Case{"a head line that is not the first is a remark",
                  {"one/partA1.crs", "two/partA2.crs", "two/lateHead.crs"},
                  ScriptOutcome::ranThrough,
                  {},
                  "",
                  map4,
                  map2},
         }) {
        SCOPED_TRACE(c.name);
        // All cases share the fixture's directory, so the ROMs a previous case changed are put
        // back first.
        for (const char* folder : {"one", "two"}) {
            testing::WriteFileBytes(dir.File(std::string(folder) + "/game.nes"), plainRom);
        }
        FilesRun run = RunFiles(c.scripts);
        EXPECT_EQ(run.outcome, c.outcome);
        EXPECT_EQ(run.calls, c.calls);
        // Comparing the whole list also checks the number of reasons: none after a run that went
        // through, exactly one after any other.
        EXPECT_EQ(run.reasons, c.reason.empty()
                                   ? std::vector<std::string>{}
                                   : std::vector<std::string>{InFolder(c.reason, dir.path())});
        EXPECT_EQ(testing::ReadFileBytes(dir.File("one/game.nes")), c.one);
        EXPECT_EQ(testing::ReadFileBytes(dir.File("two/game.nes")), c.two);
    }
}

// A dry run of several scripts is one view of the files: a later script
// reads what an earlier one would have written, and nothing is written.
TEST_F(RunScriptFilesTest, ADryRunOfSeveralScriptsSeesWhatTheEarlierWouldHaveLeft) {
    // Taken after SetUp has written the scripts and ROMs, so any file the dry run added or changed
    // would make the later snapshot differ.
    std::map<std::string, std::string> before = testing::Snapshot(dir.path());
    DryRun dryRun;
    // Both scripts share one DryRun, which lets the second see the header the first would have
    // saved.
    FilesRun run = RunFiles({"one/map4.crs", "one/battery.crs"}, &dryRun);
    EXPECT_EQ(run.outcome, ScriptOutcome::ranThrough);
    EXPECT_EQ(testing::Snapshot(dir.path()), before);
    const std::string game = dir.File("one/game.nes");
    const std::string map4 = dir.File("one/map4.crs") + ": ";
    const std::string battery = dir.File("one/battery.crs") + ": ";
    // The second SAVE starts from 40 in byte 6 although the file on disk still has 00 there, and
    // goes to 42. With several scripts each line begins with the path of its script, because entry
    // numbers start again at 1 in each.
    EXPECT_EQ(run.described,
              (std::vector<std::string>{
                  map4 + "entry 1, OPEN game.nes: reads " + game,
                  map4 + "entry 2, SET MAP 4: sets MAP to \"4\"",
                  map4 + "entry 3, SAVE game.nes: writes " + game +
                      ": header 4E 45 53 1A 02 01 00 00 00 00 00 00 00 00 00 00 -> 4E 45 53 1A 02 "
                      "01 40 00 00 00 00 00 00 00 00 00",
                  battery + "entry 1, OPEN game.nes: reads " + game,
                  battery + "entry 2, SET B TRUE: sets B to TRUE",
                  battery + "entry 3, SAVE game.nes: writes " + game +
                      ": header 4E 45 53 1A 02 01 40 00 00 00 00 00 00 00 00 00 -> 4E 45 53 1A 02 "
                      "01 42 00 00 00 00 00 00 00 00 00",
              }));
}

// One script alone keeps the lines it always had, without its name.
TEST_F(RunScriptFilesTest, OneScriptAloneIsNotNamedInItsLines) {
    // The same script in the halting case above, run among others, gives this reason with its own
    // path in front.
    FilesRun run = RunFiles({"halts.crs"});
    EXPECT_EQ(run.reasons,
              (std::vector<std::string>{"entry 2, OPEN missing.nes: " + dir.File("MISSING.NES") +
                                        ": No such file or directory"}));
}

}  // namespace
}  // namespace ombrix
