#include "check/rom_paths.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace ombrix {
namespace {

using testing::TempDir;

std::vector<std::string> Paths(const std::vector<RomPath>& found) {
    std::vector<std::string> paths;
    for (const RomPath& rom : found) {
        EXPECT_FALSE(rom.walkError) << rom.path << ": " << *rom.walkError;
        paths.push_back(rom.path);
    }
    return paths;
}

// A folder's ROMs in name order, whatever the case of ".nes", its files before
// its subfolders; other files stay out unless named.
TEST(CollectRomPaths, WalksFoldersInNameOrderFilesFirst) {
    TempDir dir;
    std::string roms = dir.File("roms");
    for (const char* name : {"b.nes", "A.NES", "c.Nes", "notes.txt", "nes", "a/z.nes", "a/y.nes",
                             "0 first folder/x.nes", "a/deeper/w.nes"}) {
        std::filesystem::create_directories(std::filesystem::path(roms + "/" + name).parent_path());
        testing::WriteFileBytes(roms + "/" + name, "");
    }
    std::filesystem::create_directory_symlink(roms + "/a", roms + "/link to a");
    EXPECT_EQ(
        Paths(CollectRomPaths({roms, roms + "/notes.txt"})),
        (std::vector<std::string>{
            roms + "/A.NES", roms + "/b.nes", roms + "/c.Nes", roms + "/0 first folder/x.nes",
            roms + "/a/y.nes", roms + "/a/z.nes", roms + "/a/deeper/w.nes", roms + "/notes.txt"}));
}

// Folders and files named together often overlap; each file comes once,
// where it is first met.
TEST(CollectRomPaths, KeepsAFileReachedTwiceOnce) {
    TempDir dir;
    std::string roms = dir.File("roms");
    std::filesystem::create_directories(roms);
    testing::WriteFileBytes(roms + "/A.nes", "");
    testing::WriteFileBytes(roms + "/B.nes", "");
    std::filesystem::create_symlink(roms + "/B.nes", dir.File("link to B.nes"));
    std::filesystem::create_hard_link(roms + "/A.nes", dir.File("hard link to A.nes"));
    EXPECT_EQ(Paths(CollectRomPaths({roms + "/B.nes", roms, dir.File("roms/./B.nes"),
                                     dir.File("link to B.nes"), dir.File("hard link to A.nes"),
                                     dir.File("gone.nes"), dir.File("./gone.nes"),
                                     dir.File("roms/../gone.nes")})),
              (std::vector<std::string>{roms + "/B.nes", roms + "/A.nes", dir.File("gone.nes"),
                                        dir.File("roms/../gone.nes")}));
}

TEST(CollectRomPaths, NamesAFolderItCannotList) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root lists any folder";
    }
    TempDir dir;
    std::filesystem::create_directories(dir.File("closed"));
    std::filesystem::permissions(dir.File("closed"), std::filesystem::perms::none);
    std::vector<RomPath> found = CollectRomPaths({dir.File("closed")});
    std::filesystem::permissions(dir.File("closed"), std::filesystem::perms::owner_all);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].path, dir.File("closed"));
    EXPECT_EQ(found[0].walkError, "Permission denied");
}

TEST(AbsolutePath, DropsDotPartsAndKeepsDotDotParts) {
    std::string here = std::filesystem::current_path().string();
    struct Case {
        std::string path;
        std::string absolute;
    };
    for (const Case& c : {Case{"/roms/./a.nes", "/roms/a.nes"}, Case{"a.nes", here + "/a.nes"},
                          Case{"./x/./a.nes", here + "/x/a.nes"},
                          Case{"/roms/link/../a.nes", "/roms/link/../a.nes"},
                          Case{"/roms//a.nes", "/roms/a.nes"}}) {
        EXPECT_EQ(AbsolutePath(c.path), c.absolute) << c.path;
    }
}

}  // namespace
}  // namespace ombrix
