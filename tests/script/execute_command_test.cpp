/*
 * Runs single script commands through ExecuteCommand on a temporary folder and checks the panel,
 * the files and the returned bool. The commands of one test share one panel and build on each
 * other: SET fills it, OPEN loads it from a file, SAVE writes it out and clears it. Words that
 * mean nothing still return true; a missing second word, a file that cannot be opened or a value
 * that does not fit returns false. No prompt is expected from a command, whether it works or
 * fails.
 */
#include "script/execute_command.h"

#include <gtest/gtest.h>

#include <string>

#include "panel/field_panel.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/temp_dir.h"

namespace ombrix {
namespace {

using testing::ScriptedPrompts;
using testing::TempDir;

// GoogleTest builds a new fixture for each test, so panel and folder start empty every time.
class ExecuteCommandTest : public ::testing::Test {
  protected:
    bool Run(const std::string& command, const std::string& argument) {
        return ExecuteCommand(context, command, argument);
    }

    TempDir dir;
    FieldPanel panel;
    ScriptedPrompts prompts;
    // Built from the three members above, so it has to stay declared after them: members are
    // initialized in the order of declaration.
    ScriptContext context{panel, prompts, dir.path()};
};

// The flags are the state of all five boxes after the SET, not just the box it names.
struct SetCase {
    std::string argument;
    bool hm, vm, vram, train, bat;
};

TEST_F(ExecuteCommandTest, SetChecksAndUnchecksTheFlagBoxes) {
    // One after another on the same panel: the pair rule links hm and vm.
    for (const SetCase& c : {
             // Each row starts from the state the row above left, so a row put in between must fit
             // both neighbours. Once hm or vm has been set, unchecking one checks the other: "Hm
             // FaLsE" turns 1, 0 into 0, 1.
             SetCase{"HM FALSE", 0, 0, 0, 0, 0},  // untouched panel: nothing to change
             SetCase{"hm true", 1, 0, 0, 0, 0}, SetCase{"Hm FaLsE", 0, 1, 0, 0, 0},
             SetCase{"VM FALSE", 1, 0, 0, 0, 0}, SetCase{"VM TRUE", 0, 1, 0, 0, 0},
             SetCase{"VM TRUE", 0, 1, 0, 0, 0}, SetCase{"4S TRUE", 0, 1, 1, 0, 0},
             SetCase{"T TRUE", 0, 1, 1, 1, 0}, SetCase{"B TRUE", 0, 1, 1, 1, 1},
             SetCase{"4s false", 0, 1, 0, 1, 1}, SetCase{"t false", 0, 1, 0, 0, 1},
             SetCase{"b false", 0, 1, 0, 0, 0}, SetCase{"HM YES", 0, 1, 0, 0, 0},  // no such value
             SetCase{"XY TRUE", 0, 1, 0, 0, 0},                                    // no such key
             SetCase{"HM  TRUE", 0, 1, 0, 0, 0},  // the value is " TRUE"
             SetCase{"HM TRUE ", 1, 0, 0, 0, 0},  // the argument is trimmed first
         }) {
        SCOPED_TRACE("SET " + c.argument);
        EXPECT_TRUE(Run("SET", c.argument));
        EXPECT_EQ(panel.hm(), c.hm);
        EXPECT_EQ(panel.vm(), c.vm);
        EXPECT_EQ(panel.vram(), c.vram);
        EXPECT_EQ(panel.train(), c.train);
        EXPECT_EQ(panel.bat(), c.bat);
    }
}

TEST_F(ExecuteCommandTest, SetPutsAnyTextUpperCasedIntoTheTextFields) {
    struct Case {
        std::string argument;
        PanelField field;
        std::string text;
    };
    // Only the first blank separates key and value, so "map  4" keeps one blank in its text. The
    // last row fails for want of a value and leaves the ABC of the second PRG row's predecessor in
    // place.
    for (const Case& c :
         {Case{"MAP 4", PanelField::mapper, "4"}, Case{"map  4", PanelField::mapper, " 4"},
          Case{"PRG abc", PanelField::prg, "ABC"},
          Case{"CHR 1.5e1 kb", PanelField::chrs, "1.5E1 KB"},
          Case{"PRG ", PanelField::prg, "ABC"}}) {  // trimmed to "PRG": no value
        SCOPED_TRACE("SET " + c.argument);
        Run("SET", c.argument);
        EXPECT_EQ(panel.Text(c.field), c.text);
    }
}

TEST_F(ExecuteCommandTest, ASecondWordMissingFailsTheCommand) {
    for (auto [command, argument] :
         {std::pair{"SET", "HM"}, std::pair{"IS", "ZELDA"}, std::pair{"set", ""}}) {
        SCOPED_TRACE(std::string(command) + " " + argument);
        EXPECT_FALSE(Run(command, argument));
    }
    EXPECT_TRUE(prompts.calls.empty()) << "commands show no message of their own";
}

TEST_F(ExecuteCommandTest, UnknownWordsDoNothing) {
    // A value to watch: a command wrongly recognized could change it. OPENX shows that the whole
    // word has to match, not its beginning.
    panel.SetPrg("1");
    EXPECT_TRUE(Run("FOO", "BAR"));
    EXPECT_TRUE(Run("REM", "this script cleans headers"));
    EXPECT_TRUE(Run("OPENX", "game.nes"));
    EXPECT_EQ(panel.prg(), "1");
}

TEST_F(ExecuteCommandTest, OpenLoadsThePathInAnyCaseAndLeavesRomPath) {
    // Eight bytes are enough for OPEN. Byte 6 is 41: mapper 4 in the high half and vm in the
    // lowest bit.
    testing::WriteFileBytes(dir.File("Game.nes"), std::string("NES\x1a\x02\x01\x41\x00", 8));
    panel.SetRomPath("/chosen/by/load.nes");
    EXPECT_TRUE(Run("open", "  game.NES  "));
    EXPECT_EQ(panel.prg(), "2");
    EXPECT_EQ(panel.mapper(), "4");
    EXPECT_TRUE(panel.vm());
    EXPECT_EQ(panel.romPath(), "/chosen/by/load.nes");
    EXPECT_FALSE(Run("OPEN", "missing.nes"));
    EXPECT_FALSE(testing::FileExists(dir.File("MISSING.NES")));
}

TEST_F(ExecuteCommandTest, SaveWritesWithoutChecksAndClearsThePanel) {
    const std::string data = "ROM DATA";
    // The signature is deliberately not that of a ROM, as SAVE does not look at it. It rewrites
    // bytes 4 to 7 and leaves the tail and the data; PRG 100 becomes 64 in hexadecimal.
    testing::WriteFileBytes(dir.File("game.nes"), "XXXX\x01\x01\x01\x01TAILTAIL" + data);
    panel.SetRomPath("/chosen.nes");
    Run("SET", "PRG 100");
    Run("SET", "CHR 0");
    Run("SET", "MAP 300");
    Run("SET", "VM TRUE");
    EXPECT_TRUE(Run("save", "Game.Nes"));
    EXPECT_EQ(testing::ReadFileBytes(dir.File("game.nes")),
              std::string("XXXX\x64\x00\x21\x10TAILTAIL", 16) + data);
    EXPECT_EQ(panel.romPath(), "");
    EXPECT_EQ(panel.prg(), "");
    EXPECT_TRUE(prompts.calls.empty());

    // The cleared panel is what a second SAVE writes: vm stays checked.
    EXPECT_TRUE(Run("SAVE", "game.nes"));
    EXPECT_EQ(testing::ReadFileBytes(dir.File("game.nes")),
              std::string("XXXX\x00\x00\x01\x00TAILTAIL", 16) + data);
}

TEST_F(ExecuteCommandTest, SaveOfAValueThatIsNoByteFailsAndWritesNothing) {
    testing::WriteFileBytes(dir.File("game.nes"), "XXXX\x01\x01\x01\x01");
    Run("SET", "PRG 300");
    EXPECT_FALSE(Run("SAVE", "game.nes"));
    EXPECT_EQ(testing::ReadFileBytes(dir.File("game.nes")), "XXXX\x01\x01\x01\x01");
    // The panel is cleared only by a SAVE that worked, so the value that did not fit is still
    // there.
    EXPECT_EQ(panel.prg(), "300");
}

TEST_F(ExecuteCommandTest, SaveAndCleanCreateNewFilesUnderUpperCaseNames) {
    Run("SET", "PRG 1");
    EXPECT_TRUE(Run("SAVE", "new.nes"));
    EXPECT_TRUE(testing::FileExists(dir.File("NEW.NES")));
    EXPECT_TRUE(Run("CLEAN", "other.nes"));
    // The signature and 12 zero bytes make a full 16-byte header, though the file did not exist
    // before.
    EXPECT_EQ(testing::ReadFileBytes(dir.File("OTHER.NES")), "NES\x1a" + std::string(12, '\0'));
}

TEST_F(ExecuteCommandTest, CleanRewritesSignatureAndTail) {
    // Bytes 4 to 7 are kept, bytes 8 to 15 become zero and the data after them stays. The panel
    // plays no part in it.
    testing::WriteFileBytes(dir.File("Game.nes"), "XXXX\x01\x02\x03\x04TAILTAILdata");
    panel.SetPrg("5");
    EXPECT_TRUE(Run("CLEAN", "game.nes"));
    EXPECT_EQ(testing::ReadFileBytes(dir.File("Game.nes")),
              "NES\x1a\x01\x02\x03\x04" + std::string(8, '\0') + "data");
    EXPECT_EQ(panel.prg(), "5");
    EXPECT_FALSE(Run("CLEAN", "no/such/dir.nes"));
}

TEST_F(ExecuteCommandTest, IsTakesOneTitleWordAndTheRestAsPath) {
    EXPECT_TRUE(Run("IS", "Zelda zelda.txt"));
    EXPECT_EQ(testing::ReadFileBytes(dir.File("ZELDA.TXT")).substr(0, 7), "ZELDA\r\n");
    // The title ends at the first blank, so the rest, "of Zelda z.txt", is one file name with
    // blanks in it.
    EXPECT_TRUE(Run("is", "Legend of Zelda z.txt"));
    EXPECT_EQ(testing::ReadFileBytes(dir.File("OF ZELDA Z.TXT")).substr(0, 8), "LEGEND\r\n");
    EXPECT_TRUE(prompts.calls.empty());
}

}  // namespace
}  // namespace ombrix
