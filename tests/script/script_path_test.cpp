#include "script/script_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/failure.h"
#include "tests/support/temp_dir.h"

namespace ombrix {
namespace {

using testing::TempDir;

class ScriptPathTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::create_directories(dir.File("Roms/Mixed"));
        for (const char* name :
             {"Roms/Game.nes", "Roms/Mixed/Zelda.NES", "Roms/twin.nes", "Roms/TWIN.nes",
              "Roms/Duo.nes", "Roms/dUO.nes", "Roms/ALL.NES", "Roms/all.nes"}) {
            testing::WriteFileBytes(dir.File(name), "");
        }
    }
    TempDir dir;
};

TEST_F(ScriptPathTest, MatchesNamesIgnoringCase) {
    struct Case {
        std::string spelled, resolved;
    };
    for (const Case& c : {
             Case{"Roms/Game.nes", "Roms/Game.nes"},  // as spelled: no scan
             Case{"roms/game.nes", "Roms/Game.nes"},  // one match each
             Case{"ROMS/MIXED/ZELDA.NES", "Roms/Mixed/Zelda.NES"},
             Case{"roms//mixed/./zelda.nes", "Roms/Mixed/./Zelda.NES"},
             Case{"roms/twin.nes", "Roms/twin.nes"},  // several: the script's spelling wins
             Case{"roms/all.nes", "Roms/all.nes"},
             Case{"roms/All.nes", "Roms/ALL.NES"},  // several: else the upper-case one
             Case{"roms/new.nes", "Roms/NEW.NES"},  // new files get upper-case names
             Case{"roms/mixed", "Roms/Mixed"},
         }) {
        SCOPED_TRACE(c.spelled);
        EXPECT_EQ(ResolveScriptPath(dir.path(), c.spelled), dir.File(c.resolved));
    }
}

TEST_F(ScriptPathTest, SeveralMatchesWithoutAWinnerFail) {
    // "twin.nes" and "TWIN.nes": neither is spelled "Twin.nes" nor upper case "TWIN.NES".
    std::filesystem::rename(dir.File("Roms/TWIN.nes"), dir.File("Roms/Twin.Nes"));
    EXPECT_THROW(ResolveScriptPath(dir.path(), "roms/TWIN.nes"), FileError);
    EXPECT_THROW(ResolveScriptPath(dir.path(), "roms/duo.nes"), FileError);
}

TEST_F(ScriptPathTest, AbsolutePathsStandAsTheyAre) {
    EXPECT_EQ(ResolveScriptPath("/elsewhere", dir.File("roms/game.nes")),
              dir.File("Roms/Game.nes"));
    EXPECT_EQ(ResolveScriptPath("/elsewhere", dir.File("Roms/Game.nes")),
              dir.File("Roms/Game.nes"));
}

TEST_F(ScriptPathTest, BelowAMissingFolderEverythingIsUpperCase) {
    EXPECT_EQ(ResolveScriptPath(dir.path(), "roms/gone/game.nes"), dir.File("Roms/GONE/GAME.NES"));
    // A path through a regular file cannot match below it.
    EXPECT_EQ(ResolveScriptPath(dir.path(), "roms/game.nes/x"), dir.File("Roms/Game.nes/X"));
}

}  // namespace
}  // namespace ombrix
