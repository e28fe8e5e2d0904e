#include "script/folder_index.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/failure.h"
#include "panel/field_panel.h"
#include "script/execute_command.h"
#include "script/script_path.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/temp_dir.h"

namespace ombrix {
namespace {

using testing::TempDir;

class FolderIndexTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::create_directories(dir.File("Roms/Mixed"));
        std::filesystem::create_directories(dir.File("Other/Deep"));
        for (const char* name :
             {"Roms/Game.nes", "Roms/Mixed/Zelda.NES", "Roms/twin.nes", "Roms/TWIN.nes",
              "Roms/ALL.NES", "Roms/all.nes", "Other/Inner.nes"}) {
            testing::WriteFileBytes(dir.File(name), "");
        }
        // Through a link, ".." is the parent of the link's target, not the folder holding it.
        std::filesystem::create_directory_symlink("../Other/Deep", dir.File("Roms/Link"));
    }

    TempDir dir;
    FolderIndex folders;
};

// One index for a whole series of paths, twice over, gives each the file the
// system's own resolution of the path means, "." and ".." included.
TEST_F(FolderIndexTest, MatchesPathAfterPathThroughOneIndex) {
    struct Case {
        std::string spelled, resolved;
    };
    const Case cases[] = {
        {"roms/game.nes", "Roms/Game.nes"},
        {"ROMS/MIXED/ZELDA.NES", "Roms/Mixed/Zelda.NES"},
        {"roms//mixed/./zelda.nes", "Roms/Mixed/./Zelda.NES"},
        {"roms/twin.nes", "Roms/twin.nes"},
        {"roms/All.nes", "Roms/ALL.NES"},
        {"roms/all.nes", "Roms/all.nes"},
        {"roms/new.nes", "Roms/NEW.NES"},
        {"roms/mixed", "Roms/Mixed"},
        {"roms/mixed/../game.nes", "Roms/Mixed/../Game.nes"},
        {"roms/mixed/./../TWIN.nes", "Roms/Mixed/./../TWIN.nes"},
        {"roms/link/../inner.nes", "Roms/Link/../Inner.nes"},
        {"roms/link/../../roms/game.nes", "Roms/Link/../../Roms/Game.nes"},
        {"roms/gone/../game.nes", "Roms/GONE/../GAME.NES"},
        {"roms/game.nes/x", "Roms/Game.nes/X"},
        {"roms/game.nes/../game.nes", "Roms/Game.nes/../GAME.NES"},
        {"./roms/../ROMS/game.nes", "./Roms/../Roms/Game.nes"},
    };
    for (int pass = 0; pass < 2; ++pass) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.spelled);
            EXPECT_EQ(folders.Resolve(dir.path(), c.spelled).path, dir.File(c.resolved));
        }
    }
    EXPECT_THROW(folders.Resolve(dir.path(), "roms/Twin.NES"), FileError);
}

TEST_F(FolderIndexTest, ListsAFolderOnceAndAgainOnlyAfterForget) {
    EXPECT_EQ(folders.Resolve(dir.path(), "roms/late.nes").path, dir.File("Roms/LATE.NES"));
    testing::WriteFileBytes(dir.File("Roms/Late.nes"), "");
    // Created behind the index's back: the listing it made stands.
    EXPECT_EQ(folders.Resolve(dir.path(), "roms/late.nes").path, dir.File("Roms/LATE.NES"));
    folders.Forget();
    EXPECT_EQ(folders.Resolve(dir.path(), "roms/late.nes").path, dir.File("Roms/Late.nes"));
}

TEST_F(FolderIndexTest, KnowsTheFilesTheRunOpens) {
    FolderIndex::Match created = folders.Resolve(dir.path(), "roms/new.nes");
    EXPECT_EQ(created.path, dir.File("Roms/NEW.NES"));
    EXPECT_FALSE(created.listed);
    testing::WriteFileBytes(created.path, "");
    folders.Opened(created);
    FolderIndex::Match again = folders.Resolve(dir.path(), "ROMS/New.Nes");
    EXPECT_EQ(again.path, dir.File("Roms/NEW.NES"));
    EXPECT_TRUE(again.listed);
    // Only a folder that was listed learns of it: below a missing one nothing is listed.
    FolderIndex::Match below = folders.Resolve(dir.path(), "gone/new.nes");
    EXPECT_EQ(below.folder, nullptr);
    folders.Opened(below);
    EXPECT_EQ(folders.Resolve(dir.path(), "gone/new.nes").path, dir.File("GONE/NEW.NES"));
}

// A file the index listed that is renamed during the run is found again.
TEST_F(FolderIndexTest, AScriptFindsAFileRenamedBehindItsBack) {
    testing::WriteFileBytes(dir.File("Roms/Game.nes"), std::string("NES\x1a\x02\x01\x41\x00", 8));
    FieldPanel panel;
    testing::ScriptedPrompts prompts;
    ScriptContext context{panel, prompts, dir.path()};
    ASSERT_TRUE(ExecuteCommand(context, "OPEN", "roms/GAME.NES"));
    EXPECT_EQ(panel.mapper(), "4");
    std::filesystem::rename(dir.File("Roms/Game.nes"), dir.File("Roms/gAME.nes"));
    testing::WriteFileBytes(dir.File("Roms/gAME.nes"), std::string("NES\x1a\x10\x00\x12\xf0", 8));
    EXPECT_TRUE(ExecuteCommand(context, "OPEN", "roms/GAME.NES"));
    EXPECT_EQ(panel.mapper(), "241");
    EXPECT_EQ(panel.prg(), "16");
    // Gone for good: the entry fails as it always did.
    std::filesystem::remove(dir.File("Roms/gAME.nes"));
    EXPECT_FALSE(ExecuteCommand(context, "OPEN", "roms/GAME.NES"));
    EXPECT_TRUE(prompts.calls.empty());
}

}  // namespace
}  // namespace ombrix
