#include "script/script_path.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/dry_run.h"
#include "core/failure.h"
#include "core/file_handle.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

namespace ombrix {
namespace {

using testing::TempDir;

// The file a script path names, as a dry run finds it before anything opens it.
std::string Resolved(const std::string& scriptDirectory, const std::string& spelled) {
    FolderIndex folders;
    return ScriptPath(SystemFiles(), folders, scriptDirectory, spelled).Resolved();
}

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
        EXPECT_EQ(Resolved(dir.path(), c.spelled), dir.File(c.resolved));
    }
}

TEST_F(ScriptPathTest, SeveralMatchesWithoutAWinnerFail) {
    // "twin.nes" and "TWIN.nes": neither is spelled "Twin.nes" nor upper case "TWIN.NES".
    std::filesystem::rename(dir.File("Roms/TWIN.nes"), dir.File("Roms/Twin.Nes"));
    EXPECT_THROW(Resolved(dir.path(), "roms/TWIN.nes"), FileError);
    EXPECT_THROW(Resolved(dir.path(), "roms/duo.nes"), FileError);
}

TEST_F(ScriptPathTest, AbsolutePathsStandAsTheyAre) {
    EXPECT_EQ(Resolved("/elsewhere", dir.File("roms/game.nes")), dir.File("Roms/Game.nes"));
    EXPECT_EQ(Resolved("/elsewhere", dir.File("Roms/Game.nes")), dir.File("Roms/Game.nes"));
}

TEST_F(ScriptPathTest, BelowAMissingFolderEverythingIsUpperCase) {
    EXPECT_EQ(Resolved(dir.path(), "roms/gone/game.nes"), dir.File("Roms/GONE/GAME.NES"));
    // A path through a regular file cannot match below it.
    EXPECT_EQ(Resolved(dir.path(), "roms/game.nes/x"), dir.File("Roms/Game.nes/X"));
}

// What the opens of script paths ask of the files: the opens and listings,
// without the reads and closes of the files opened.
std::vector<std::string> Lookups(const testing::TestFiles& files) {
    std::vector<std::string> lookups;
    for (const std::string& call : files.calls) {
        for (const char* kind : {"Open ", "OpenIfExists ", "Exists ", "List "}) {
            if (call.rfind(kind, 0) == 0) {
                lookups.push_back(call);
            }
        }
    }
    return lookups;
}

// The first bytes of the file a script path opens for reading; nothing when
// the open fails.
std::optional<std::string> ReadThrough(ScriptPath& path) {
    try {
        FileHandle file = FileHandle::OpenForReading(path.path(), path);
        std::array<std::uint8_t, 8> bytes{};
        std::size_t read = file.ReadAt(0, bytes);
        file.Close();
        return std::string(bytes.begin(), bytes.begin() + read);
    } catch (const FileError&) {
        return std::nullopt;
    }
}

// A path of a file that exists as written is opened so, by that one open, and
// no folder is listed; only a path that does not exist is matched.
TEST(ScriptPathOpen, MatchesOnlyAPathThatDoesNotExistAsWritten) {
    TempDir dir;
    std::filesystem::create_directory(dir.File("Folder"));
    testing::WriteFileBytes(dir.File("as-typed.nes"), "typed");
    testing::WriteFileBytes(dir.File("On-Disk.nes"), "disk");
    struct Case {
        std::string spelled;
        std::optional<std::string> read;  // nothing when the open fails
        std::vector<std::string> lookups;
    };
    const std::string d = dir.path();
    const Case cases[] = {
        {"as-typed.nes", "typed", {"OpenIfExists " + d + "/as-typed.nes"}},
        {"on-disk.nes",
         "disk",
         {"OpenIfExists " + d + "/on-disk.nes", "List " + d, "Open " + d + "/On-Disk.nes"}},
        // A folder is no missing name: it fails as written.
        {"folder",
         std::nullopt,
         {"OpenIfExists " + d + "/folder", "List " + d, "Open " + d + "/Folder"}},
        {"Folder", std::nullopt, {"OpenIfExists " + d + "/Folder"}},
        {"missing/x.nes",
         std::nullopt,
         {"OpenIfExists " + d + "/missing/x.nes", "List " + d, "Open " + d + "/MISSING/X.NES"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spelled);
        testing::TestFiles files;
        FolderIndex folders;
        ScriptPath path(files, folders, dir.path(), c.spelled);
        EXPECT_EQ(ReadThrough(path), c.read);
        EXPECT_EQ(Lookups(files), c.lookups);
    }
}

// A file the run listed that is renamed behind its back is found again by
// one more listing; one that has gone for good fails as it always did.
TEST(ScriptPathOpen, ListsTheFoldersAgainOnceWhenAListedFileHasGone) {
    TempDir dir;
    const std::string d = dir.path();
    testing::WriteFileBytes(dir.File("Game.nes"), "first");
    testing::TestFiles files;
    FolderIndex folders;
    ScriptPath first(files, folders, d, "game.nes");
    ASSERT_EQ(ReadThrough(first), "first");

    std::filesystem::rename(dir.File("Game.nes"), dir.File("gAME.nes"));
    files.calls.clear();
    ScriptPath renamed(files, folders, d, "game.nes");
    EXPECT_EQ(ReadThrough(renamed), "first");
    EXPECT_EQ(Lookups(files), (std::vector<std::string>{"OpenIfExists " + d + "/game.nes",
                                                        "Open " + d + "/Game.nes", "List " + d,
                                                        "Open " + d + "/gAME.nes"}));

    std::filesystem::remove(dir.File("gAME.nes"));
    files.calls.clear();
    ScriptPath gone(files, folders, d, "game.nes");
    EXPECT_EQ(ReadThrough(gone), std::nullopt);
    EXPECT_EQ(Lookups(files), (std::vector<std::string>{"OpenIfExists " + d + "/game.nes",
                                                        "Open " + d + "/gAME.nes", "List " + d,
                                                        "Open " + d + "/GAME.NES"}));
}

// An update never creates the path as written: a missing file is created
// under the name the match gives, and the rest of the folder stays as it was.
TEST(ScriptPathOpen, AnUpdateCreatesAMissingFileUnderItsMatchedName) {
    TempDir dir;
    testing::TestFiles files;
    FolderIndex folders;
    ScriptPath path(files, folders, dir.path(), "new.nes");
    FileHandle file = FileHandle::OpenForUpdate(path.path(), path);
    file.Close();
    EXPECT_EQ(file.path(), dir.File("NEW.NES"));
    EXPECT_EQ(testing::Snapshot(dir.path()),
              (std::map<std::string, std::string>{{dir.File("NEW.NES"), ""}}));
    // The run knows the file now, in whatever case a later entry spells it.
    ScriptPath again(files, folders, dir.path(), "New.Nes");
    EXPECT_EQ(again.Resolved(), dir.File("NEW.NES"));
}

// What a dry run names before it runs is the file the open then opens: the
// path is resolved once, and the open lists nothing again.
TEST(ScriptPathOpen, TheOpenOpensWhatResolvedNamed) {
    TempDir dir;
    const std::string d = dir.path();
    testing::WriteFileBytes(dir.File("On-Disk.nes"), "disk");
    testing::TestFiles files;
    FolderIndex folders;
    ScriptPath path(files, folders, d, "on-disk.nes");
    EXPECT_EQ(path.Resolved(), dir.File("On-Disk.nes"));
    EXPECT_EQ(ReadThrough(path), "disk");
    EXPECT_EQ(Lookups(files), (std::vector<std::string>{"Exists " + d + "/on-disk.nes", "List " + d,
                                                        "Open " + d + "/On-Disk.nes"}));

    // A file that a dry run has made is there for the rest of the run, as written.
    DryRun dryRun;
    ScriptPath made(dryRun, folders, d, "made.nes");
    FileHandle::OpenForUpdate(made.path(), made).Close();
    EXPECT_EQ(ScriptPath(dryRun, folders, d, "MADE.NES").Resolved(), dir.File("MADE.NES"));
    EXPECT_EQ(ScriptPath(dryRun, folders, d, "Made.nes").Resolved(), dir.File("MADE.NES"));
    EXPECT_FALSE(testing::FileExists(dir.File("MADE.NES")));
}

}  // namespace
}  // namespace ombrix
