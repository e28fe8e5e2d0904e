/*
 * Runs single script files and checks how the run ended, which prompts were shown, what the panel
 * holds and what was written to disk. One group calls RunScriptFile through a fixture that writes
 * the script text to a file and keeps one panel and one set of prompts for the whole test. The
 * other calls RunScriptCommand, which first asks for a file, so its tests must queue an answer in
 * the prompts before the call. The prompts record each call in order, and a test that runs several
 * scripts has to take fresh ones or allow for the calls already recorded.
 */
#include "script/run_script.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "core/settings.h"
#include "panel/field_panel.h"
#include "script/workspace.h"
#include "tests/support/case_name.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/temp_dir.h"

namespace ombrix {
namespace {

using testing::ChooseFileCall;
using testing::MessageCall;
using testing::PromptCall;
using testing::ScriptedPrompts;
using testing::TempDir;

// The number counts entries, not lines of the file, and has two blanks before it: Halted(3) ends
// in "Line  3".
PromptCall Halted(int entry) {
    return MessageCall(
        "Script error, execution halted.\rLine " + std::string(" ") + std::to_string(entry),
        "Script Error", MessageIcon::critical, MessageButtons::ok);
}

// Unlike the halting message it gives no entry number, so the panel has to show how far the script
// got.
const PromptCall aborted = MessageCall("Script error, commands aborted.", "Error",
                                       MessageIcon::critical, MessageButtons::ok);

// The explicit length keeps the zero byte at the end of the literal, which would otherwise end the
// string early. It describes two 16 kb PRG banks, one 8 kb CHR bank, mapper 4 and vertical
// mirroring, so a successful OPEN shows as PRG "2" in the panel.
const std::string gameHeader = std::string("NES\x1a\x02\x01\x41\x00", 8) + std::string(8, '\0');

class RunScriptTest : public ::testing::Test {
  protected:
    // Each call replaces script.crs but goes on with the same panel and prompts. The script lies
    // in dir, so plain file names in its entries mean files the test put there.
    ScriptOutcome RunFile(const std::string& text) {
        std::string path = dir.File("script.crs");
        testing::WriteFileBytes(path, text);
        return RunScriptFile(panel, prompts, path);
    }

    TempDir dir;
    ScriptedPrompts prompts;
    // Built from prompts, which must therefore be declared before it; panel refers into workspace
    // and has to follow it.
    Workspace workspace{prompts};
    FieldPanel& panel = workspace.panel;
};

// A file without a byte holds no entries. An empty line is different: it counts as an entry and
// aborts the run, as the TrailingEmptyLine case shows.
TEST_F(RunScriptTest, AnEmptyScriptRunsNothingAndSaysNothing) {
    EXPECT_EQ(RunFile(""), ScriptOutcome::ranThrough);
    EXPECT_TRUE(prompts.calls.empty());
}

// One script with its expected end. The cases use SET PRG with changing values as a trace, since
// the panel keeps the last value set.
struct OutcomeCase {
    std::string name;
    std::string script;
    ScriptOutcome outcome;
    std::vector<PromptCall> messages;
    std::string prgAfter;  // shows which entries ran
};

// GoogleTest finds this by its name and the argument's namespace, and prints the case name instead
// of the raw bytes of the struct.
void PrintTo(const OutcomeCase& c, std::ostream* out) {
    *out << c.name;
}

// Joins the fixture with the parameter interface, so a test can use both RunFile and GetParam.
class ScriptOutcomeTest : public RunScriptTest,
                          public ::testing::WithParamInterface<OutcomeCase> {};

// game.nes is there for every case, though only some open it; those expect "2", the bank count in
// its header.
TEST_P(ScriptOutcomeTest, StopsAtTheFirstFailingEntryWithItsNumber) {
    testing::WriteFileBytes(dir.File("game.nes"), gameHeader);
    const OutcomeCase& c = GetParam();
    EXPECT_EQ(RunFile(c.script), c.outcome);
    EXPECT_EQ(prompts.calls, c.messages);
    EXPECT_EQ(panel.prg(), c.prgAfter);
}

// A well-formed entry that fails halts with its number; one without a word, a blank and an
// argument aborts. In CommasNumberEntries the first line holds entries 1 and 2, so SET HM on the
// second line is entry 3. In UnquotedCommaSplitsAPath, OPEN game.nes runs and sets PRG to "2"
// before the rest, B.NES, aborts as a word alone. A comma or line end after the last entry adds
// none, but a further empty line does.
INSTANTIATE_TEST_SUITE_P(
    Entries, ScriptOutcomeTest,
    ::testing::Values(
        OutcomeCase{"RanThrough", "SET PRG 1\r\nSET PRG 2\r\n", ScriptOutcome::ranThrough, {}, "2"},
        OutcomeCase{
            "LastLineUnended", "SET PRG 1\r\nSET PRG 2", ScriptOutcome::ranThrough, {}, "2"},
        OutcomeCase{"LineFeeds", "SET PRG 1\nSET PRG 2\n", ScriptOutcome::ranThrough, {}, "2"},
        OutcomeCase{"ByteOrderMarkIsNoPartOfTheFirstEntry",
                    "\xEF\xBB\xBFSET PRG 5\r\n",
                    ScriptOutcome::ranThrough,
                    {},
                    "5"},
        OutcomeCase{"CommaAtTheEndGivesNoEntry",
                    "SET PRG 1,SET PRG 2,",
                    ScriptOutcome::ranThrough,
                    {},
                    "2"},
        OutcomeCase{"ThirdEntryFails",
                    "SET PRG 1\r\nSET PRG 2\r\nOPEN gone.nes\r\nSET PRG 4\r\n",
                    ScriptOutcome::halted,
                    {Halted(3)},
                    "2"},
        OutcomeCase{"CommasNumberEntries",
                    "SET PRG 1,SET PRG 2\r\nSET HM\r\nSET PRG 4\r\n",
                    ScriptOutcome::halted,
                    {Halted(3)},
                    "2"},
        OutcomeCase{"QuotedCommaIsOneEntry",
                    "\"SET PRG 1,5\"\r\nSET HM\r\n",
                    ScriptOutcome::halted,
                    {Halted(2)},
                    "1,5"},
        OutcomeCase{"TwoDigitEntryNumber",
                    "SET PRG 1\r\nSET PRG 1\r\nSET PRG 1\r\nSET PRG 1\r\nSET PRG 1\r\nSET PRG 1\r\n"
                    "SET PRG 1\r\nSET PRG 1\r\nSET PRG 1\r\nSET PRG 1\r\nSET PRG 1\r\nSET HM\r\n",
                    ScriptOutcome::halted,
                    {Halted(12)},
                    "1"},
        OutcomeCase{"TrailingEmptyLine",
                    "SET PRG 1\r\nSET PRG 2\r\n\r\n",
                    ScriptOutcome::aborted,
                    {aborted},
                    "2"},
        OutcomeCase{"WordAlone",
                    "SET PRG 1\r\nSAVE\r\nSET PRG 3\r\n",
                    ScriptOutcome::aborted,
                    {aborted},
                    "1"},
        OutcomeCase{
            "EmptyBetweenCommas", "SET PRG 1,,SET PRG 3", ScriptOutcome::aborted, {aborted}, "1"},
        OutcomeCase{"UnquotedCommaSplitsAPath",
                    "OPEN game.nes,B.NES\r\n",
                    ScriptOutcome::aborted,
                    {aborted},
                    "2"},
        OutcomeCase{"BlanksAroundDoNotMatter",
                    "   OPEN    GAME.nes   \r\n",
                    ScriptOutcome::ranThrough,
                    {},
                    "2"},
        OutcomeCase{"Remarks",
                    "REM load the game\r\nOPEN game.nes\r\n",
                    ScriptOutcome::ranThrough,
                    {},
                    "2"}),
    testing::CaseName());

// The limit is on entries, and a script over it is refused as a whole, before its first entry.
TEST_F(RunScriptTest, AThousandEntriesRunAndOneMoreRunsNone) {
    std::string script;
    for (int i = 1; i <= 1000; ++i) {
        // Odd entries end in a comma and even ones in a line end, which puts 1000 entries on 500
        // lines. The text ends in a line end, so whatever is appended below becomes entry 1001.
        script += "SET PRG " + std::to_string(i) + (i % 2 ? "," : "\r\n");
    }
    EXPECT_EQ(RunFile(script), ScriptOutcome::ranThrough);
    EXPECT_EQ(panel.prg(), "1000");
    EXPECT_TRUE(prompts.calls.empty());

    // The fixture's panel already holds "1000"; only an empty one can show that no entry of the
    // longer script ran.
    FieldPanel fresh;
    std::string path = dir.File("long.crs");
    testing::WriteFileBytes(path, script + "SET PRG 1001");
    EXPECT_EQ(RunScriptFile(fresh, prompts, path), ScriptOutcome::aborted);
    EXPECT_EQ(fresh.prg(), "") << "no entry may run";
    EXPECT_EQ(prompts.calls, (std::vector{aborted}));
}

// The second path is a directory: it exists but has no script text to read, and ends the same way
// as a missing file.
TEST_F(RunScriptTest, AScriptThatCannotBeReadRunsNothing) {
    for (const std::string& path : {dir.File("missing.crs"), dir.path()}) {
        // New for each path, so that exactly one message is expected every time.
        ScriptedPrompts fresh;
        EXPECT_EQ(RunScriptFile(panel, fresh, path), ScriptOutcome::aborted);
        EXPECT_EQ(fresh.calls, (std::vector{aborted}));
    }
}

// The header gives the sheet its sizes, 2 x 16 kb + 8 kb = 40 kb, although only 19 bytes follow it
// in the file. The scripts also show how names are treated: "game.nes" finds Game.nes, and the new
// sheet game.txt is created as GAME.TXT.
TEST_F(RunScriptTest, EditsAHeaderAndWritesAnInfosheetOfIt) {
    const std::string data = "PRG ROM AND CHR ROM";
    testing::WriteFileBytes(dir.File("Game.nes"), gameHeader + data);
    std::string sheetBefore =
        std::string("GAME\r\nInfosheet by Corvalen Ombrix\r\n") + settings::homePageAddress +
        "\r\n\r\nCart Size:  40 kb\r\nROM (PRG) Size:  32 kb\r\nVROM (CHR) Size:  8 kb\r\n\r\n"
        "Mapper: #4, MMC3\r\n\r\nMirroring: horizontal\r\nTrainer OFF\r\nBattery OFF\r\n"
        "4 Screen VRAM OFF\r\n";
    // A SAVE leaves the panel cleared, so a sheet written after it has sizes of 0, no mapper and
    // the mirroring of an unset HM.
    std::string sheetAfter =
        std::string("GAME\r\nInfosheet by Corvalen Ombrix\r\n") + settings::homePageAddress +
        "\r\n\r\nCart Size:  0 kb\r\nROM (PRG) Size:  0 kb\r\nVROM (CHR) Size:  0 kb\r\n\r\n"
        "Mapper: #, \r\n\r\nMirroring: vertical\r\nTrainer OFF\r\nBattery OFF\r\n"
        "4 Screen VRAM OFF\r\n";
    struct Case {
        std::string name;
        std::string script;
        std::string sheet;
    };
    // The second script opens the ROM the first one saved. It sets the same fields again, so the
    // expected file is the same for both.
    for (const Case& c :
         {Case{"IS before SAVE",
               "OPEN game.nes\r\nSET MAP 4\r\nSET HM TRUE\r\nIS GAME game.txt\r\nSAVE game.nes\r\n",
               sheetBefore},
          Case{"IS after SAVE",
               "OPEN game.nes\r\nSET MAP 4\r\nSET HM TRUE\r\nSAVE game.nes\r\nIS GAME game.txt\r\n",
               sheetAfter}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RunFile(c.script), ScriptOutcome::ranThrough);
        EXPECT_EQ(testing::ReadFileBytes(dir.File("GAME.TXT")), c.sheet);
        // SET HM TRUE turns vertical mirroring into horizontal by clearing bit 0 of byte 6, from
        // 0x41 to 0x40; the mapper bits stay.
        EXPECT_EQ(testing::ReadFileBytes(dir.File("Game.nes")),
                  std::string("NES\x1a\x02\x01\x40\x00", 8) + std::string(8, '\0') + data);
        EXPECT_TRUE(prompts.calls.empty());
    }
}

// The script is one folder below the ROM. "../game.nes" must find the ROM there, and the sheet
// must appear beside the script.
TEST_F(RunScriptTest, RelativePathsAreTakenInTheScriptsFolder) {
    // Also in a folder below /dev: only /dev itself and descriptor folders have none.
    std::vector<std::string> bases{""};
    // Not every system has this folder, so the second round runs only where it exists.
    if (testing::FileExists("/dev/shm")) {
        bases.push_back("/dev/shm");
    }
    for (const std::string& base : bases) {
        SCOPED_TRACE(base);
        TempDir folder(base);
        std::filesystem::create_directories(folder.File("scripts"));
        testing::WriteFileBytes(folder.File("Game.nes"), gameHeader);
        std::string path = folder.File("scripts/fix.crs");
        testing::WriteFileBytes(path, "OPEN ../game.nes\r\nIS GAME sheet.txt\r\n");
        // An empty panel for each folder, so that the "2" below comes from this round's OPEN.
        FieldPanel fresh;
        EXPECT_EQ(RunScriptFile(fresh, prompts, path, {.readStreams = true}),
                  ScriptOutcome::ranThrough);
        EXPECT_EQ(fresh.prg(), "2");
        EXPECT_TRUE(testing::FileExists(folder.File("scripts/SHEET.TXT")));
    }
}

// An empty answer and the proposed pattern handed back unchanged both count as choosing nothing:
// no script runs, no error message appears and the entry count stays 0.
TEST(RunScriptCommand, ProposesCrsFilesAndRunsTheChosenOne) {
    TempDir dir;
    std::string path = dir.File("fix.crs");
    testing::WriteFileBytes(path, "SET PRG 7\r\nSET MAP 4\r\n");
    for (const std::string& answer : {std::string("*.crs"), std::string(""), path}) {
        SCOPED_TRACE(answer);
        FieldPanel panel;
        ScriptedPrompts prompts;
        prompts.fileAnswers = {answer};
        ScriptRun run = RunScriptCommand(panel, prompts);
        EXPECT_EQ(prompts.calls,
                  (std::vector{ChooseFileCall(ChooserMode::open, "Corvalen Script", "*.crs")}));
        EXPECT_EQ(panel.prg(), answer == path ? "7" : "");
        EXPECT_EQ(run.chosen, answer == path);
        EXPECT_EQ(run.entries, answer == path ? 2u : 0u);
    }
}

// The window tells the user how a run ended and how many entries the file held.
TEST(RunScriptCommand, SaysHowTheRunEndedAndHowManyEntriesTheFileHeld) {
    struct Case {
        const char* script;
        ScriptOutcome outcome;
        std::size_t entries;
    };
    const Case cases[] = {
        {"SET PRG 7\r\nSET MAP 4\r\nSET HM TRUE\r\n", ScriptOutcome::ranThrough, 3},
        {"SET PRG 7\r\nOPEN missing.nes\r\nSET MAP 4\r\n", ScriptOutcome::halted, 3},
        {"SET PRG 7\r\nNOBLANK\r\n", ScriptOutcome::aborted, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        TempDir dir;
        std::string path = dir.File("run.crs");
        testing::WriteFileBytes(path, c.script);
        FieldPanel panel;
        ScriptedPrompts prompts;
        prompts.fileAnswers = {path};
        ScriptRun run = RunScriptCommand(panel, prompts);
        EXPECT_TRUE(run.chosen);
        EXPECT_EQ(run.outcome, c.outcome);
        EXPECT_EQ(run.entries, c.entries);
    }
}

// File, Run Script of a fix script: a block that fails does not stop the
// blocks after it; the window shows one message at the end with the counts
// and the lines that failed, and its status line hears the first reason.
TEST(RunScriptCommand, AFixScriptRunsEveryBlockAndEndsWithOneMessage) {
    // Part 1 of 1, so this file may run alone. The line is itself entry 1, which matters for the
    // numbers expected below.
    const std::string head =
        "REM Corvalen Ombrix fix script: check 5F0C2A9E71B3D846 part 1 of 1 (needs ombrix-run "
        "1.1.0 or later): db.xml\n";
    // Data "123456789", CRC-32 CBF43926; the fix sets mapper 4.
    const std::string rom =
        std::string("NES\x1a\x01\x01\x00\x00", 8) + std::string(8, '\0') + "123456789";
    // Only byte 6 changes; the remaining header bytes and the data are carried over from rom.
    const std::string fixed = std::string("NES\x1a\x01\x01\x40\x00", 8) + rom.substr(8);
    // A block is four entries: EXPECT with the 16 header bytes in hex and the CRC-32 of the data,
    // then OPEN, SET and SAVE. With the head as entry 1, block n starts at entry 4n - 2, so the
    // second begins at 6.
    auto block = [](const std::string& name) {
        return "EXPECT " + name + " 4E45531A010100000000000000000000 CBF43926\nOPEN " + name +
               "\nSET MAP 4\nSAVE " + name + "\n";
    };
    struct Case {
        std::string name;
        std::vector<std::string> missing;  // ROMs whose blocks fail: no such file
        std::string message;               // "" when none is shown
        std::string told;                  // what the status line hears; "" when nothing
    };
    std::vector<std::string> twelve;
    for (int i = 0; i < 12; ++i) {
        twelve.push_back("m" + std::to_string(i) + ".nes");
    }
    // A missing ROM fails at its block's EXPECT, and the rest of that block is skipped, so each
    // failed block gives one line. With twelve missing, the failing entries are 6, 10 and so on up
    // to 50. The message lists the first ten, through 42, and counts 46 and 50 as "and 2 more".
    // The two fixed are a.nes and c.nes.
    for (const Case& c : {
             Case{"every block runs", {}, "", ""},
             Case{"the middle block fails",
                  {"b.nes"},
                  "Script error, some fixes failed.\r2 fixed, 1 not fixed\rLine  6",
                  "2 fixed, 1 not fixed; entry 6, EXPECT b.nes 4E45531A010100000000000000000000 "
                  "CBF43926: $/B.NES: No such file or directory"},
             Case{"ten lines are shown, the rest counted", twelve,
                  "Script error, some fixes failed.\r2 fixed, 12 not fixed\rLine  6\rLine  10\r"
                  "Line  14\rLine  18\rLine  22\rLine  26\rLine  30\rLine  34\rLine  38\rLine  "
                  "42\rand 2 more",
                  "2 fixed, 12 not fixed; entry 6, EXPECT m0.nes 4E45531A010100000000000000000000 "
                  "CBF43926: $/M0.NES: No such file or directory"},
         }) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string script = head + block("a.nes");
        // These names get a block but no file. They stand between a.nes and c.nes, so c.nes is
        // fixed only if the run goes on after the failures.
        for (const std::string& name : c.missing) {
            script += block(name);
        }
        script += block("c.nes");
        testing::WriteFileBytes(dir.File("fix.crs"), script);
        testing::WriteFileBytes(dir.File("a.nes"), rom);
        testing::WriteFileBytes(dir.File("c.nes"), rom);
        FieldPanel panel;
        ScriptedPrompts prompts;
        prompts.fileAnswers = {dir.File("fix.crs")};
        // Collects every call of the callback, so a second report would fail the comparison as
        // well as a wrong one.
        std::vector<std::pair<ScriptOutcome, std::string>> told;
        ScriptRun run =
            RunScriptCommand(panel, prompts, [&](ScriptOutcome outcome, const std::string& reason) {
                told.emplace_back(outcome, reason);
            });
        std::vector<PromptCall> calls{
            ChooseFileCall(ChooserMode::open, "Corvalen Script", "*.crs")};
        // When every block succeeds the file chooser is the only prompt.
        if (!c.message.empty()) {
            calls.push_back(
                MessageCall(c.message, "Script Error", MessageIcon::critical, MessageButtons::ok));
        }
        EXPECT_EQ(prompts.calls, calls);
        EXPECT_EQ(run.outcome,
                  c.missing.empty() ? ScriptOutcome::ranThrough : ScriptOutcome::partlyFixed);
        std::string reason = c.told;
        if (std::size_t at = reason.find('$'); at != std::string::npos) {
            reason.replace(at, 1, dir.path());
        }
        using Told = std::vector<std::pair<ScriptOutcome, std::string>>;
        Told expected;
        // A run without failures does not call the callback at all, so the expected list stays
        // empty.
        if (!c.told.empty()) {
            expected.emplace_back(ScriptOutcome::partlyFixed, reason);
        }
        EXPECT_EQ(told, expected);
        EXPECT_EQ(testing::ReadFileBytes(dir.File("a.nes")), fixed);
        EXPECT_EQ(testing::ReadFileBytes(dir.File("c.nes")), fixed) << "the last block ran";
    }
}

// One part of a fix script chosen in the window runs nothing, as in ombrix-run.
TEST(RunScriptCommand, RefusesOnePartOfAFixScriptOfSeveral) {
    TempDir dir;
    const std::string game = gameHeader + "DATA";
    testing::WriteFileBytes(dir.File("game.nes"), game);
    testing::WriteFileBytes(dir.File("fix-2.crs"),
                            "REM Corvalen Ombrix fix script: check 5F0C2A9E71B3D846 part 2 of 2 "
                            "(needs ombrix-run 1.1.0 or later): db.xml\nOPEN game.nes\nSET MAP "
                            "2\nSAVE game.nes\n");
    FieldPanel panel;
    ScriptedPrompts prompts;
    prompts.fileAnswers = {dir.File("fix-2.crs")};
    std::string reason;
    // The message box shows just the general abort text; the missing part is named only through
    // this callback.
    ScriptRun run = RunScriptCommand(panel, prompts,
                                     [&](ScriptOutcome, const std::string& why) { reason = why; });
    EXPECT_EQ(run.outcome, ScriptOutcome::aborted);
    // The first recorded call is the file chooser, so the message is looked up at the end.
    EXPECT_EQ(prompts.calls.back(), aborted);
    EXPECT_EQ(reason, dir.File("fix-2.crs") +
                          " is part 2 of 2 of check 5F0C2A9E71B3D846: part 1 of 2 is missing; all "
                          "the parts of a fix script run in one call");
    // Had the entries run, SET MAP 2 and SAVE would have changed byte 6 of the header.
    EXPECT_EQ(testing::ReadFileBytes(dir.File("game.nes")), game);
}

}  // namespace
}  // namespace ombrix
