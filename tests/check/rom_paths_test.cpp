/*
 * Runs CollectRomPaths on real folders with links, closed permissions and over-long paths, and
 * compares the paths, their order and any walkError with what is expected. Tests whose walk should
 * succeed pass the result through Paths, which reduces it to plain strings; those that expect an
 * error read the RomPath entries themselves. DeepChain supplies the one tree that ordinary path
 * calls can't build or remove. AbsolutePath and FolderWithin are checked from tables of strings,
 * without making files.
 */
#include "check/rom_paths.h"

#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <iostream>
#include <optional>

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
        // The streamed part runs only when the expectation fails, so walkError is dereferenced
        // only when it holds a value. The path is still added after a failure, so the caller's
        // comparison shows it too.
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
    // "0 first folder" sorts before the letters, so it would come first if files and folders were
    // ordered together. "nes" has no dot and so is no ROM by its ending.
    for (const char* name : {"b.nes", "A.NES", "c.Nes", "notes.txt", "nes", "a/z.nes", "a/y.nes",
                             "0 first folder/x.nes", "a/deeper/w.nes"}) {
        // For a name without a folder the parent is roms itself, so the first round also creates
        // roms.
        std::filesystem::create_directories(std::filesystem::path(roms + "/" + name).parent_path());
        testing::WriteFileBytes(roms + "/" + name, "");
    }
    // The link leads to the same files as "a", yet the expected list has no path through it.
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
    // B.nes is named before its folder, so it precedes A.nes; the folder then adds only A.nes. The
    // other spelling, the symlink and the hard link add nothing. Missing files are kept too:
    // "./gone.nes" counts as "gone.nes", but the spelling with ".." stays an entry of its own.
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
    // Reopened before the ASSERT below, which returns on failure and would leave the folder
    // closed.
    std::filesystem::permissions(dir.File("closed"), std::filesystem::perms::owner_all);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].path, dir.File("closed"));
    EXPECT_EQ(found[0].walkError, "Permission denied");
}

// A chain of folders, each name `nameLength` long, deep enough that the
// whole path runs past what the system takes; a ROM at its bottom. Made
// and removed relative to open folders, as no path reaches the bottom.
class DeepChain {
  public:
    DeepChain(const std::string& top, std::size_t depth) : top_(top), depth_(depth) {
        int folder = ::open(top.c_str(), O_RDONLY | O_DIRECTORY);
        // Each round closes the upper folder once the lower one is open, so the descent holds at
        // most two descriptors. A failed open makes `folder` negative and ends the loop, which the
        // check below reports.
        for (std::size_t i = 0; i < depth && folder >= 0; ++i) {
            ::mkdirat(folder, name_.c_str(), 0755);
            int below = ::openat(folder, name_.c_str(), O_RDONLY | O_DIRECTORY);
            ::close(folder);
            folder = below;
        }
        EXPECT_GE(folder, 0) << "cannot make the chain below " << top;
        int rom = ::openat(folder, "deep.nes", O_WRONLY | O_CREAT, 0644);
        EXPECT_GE(rom, 0);
        ::close(rom);
        ::close(folder);
    }
    ~DeepChain() { Remove(::open(top_.c_str(), O_RDONLY | O_DIRECTORY), depth_); }
    DeepChain(const DeepChain&) = delete;
    DeepChain& operator=(const DeepChain&) = delete;

    // Builds text only, so the result may be longer than a system call accepts; 0 levels gives the
    // top itself.
    std::string Path(std::size_t levels) const {
        std::string path = top_;
        for (std::size_t i = 0; i < levels; ++i) {
            path += "/" + name_;
        }
        return path;
    }

  private:
    // Takes over `folder` and closes it. The recursion empties the level below before removing it,
    // as AT_REMOVEDIR needs an empty folder, and keeps one descriptor open per level meanwhile. A
    // negative descriptor, from a chain cut short, ends the descent.
    void Remove(int folder, std::size_t levels) {
        if (folder < 0) {
            return;
        }
        if (levels == 0) {
            ::unlinkat(folder, "deep.nes", 0);
        } else {
            Remove(::openat(folder, name_.c_str(), O_RDONLY | O_DIRECTORY), levels - 1);
            ::unlinkat(folder, name_.c_str(), AT_REMOVEDIR);
        }
        ::close(folder);
    }

    std::string top_;
    std::size_t depth_;
    std::string name_ = std::string(200, 'd');
};

// Folders whose ROMs the walk cannot reach say so, and the ROMs it can reach
// are still found; a check must not pass over a folder without a word.
TEST(CollectRomPaths, NamesAFolderWhoseEntriesItCannotLookAt) {
    struct Case {
        const char* name;
        // Permission bits don't stop root, but the limit on path length does.
        bool asRootToo;
        std::size_t depth;  // of a chain of folders with a ROM at its bottom
        bool closed;        // roms/listed may be listed but not searched
        const char* reason;
    };
    for (const Case& c : {
             // With a PATH_MAX of 4096 the depth is 4096 / 200 + 2 = 22, and 22 names of 200 bytes
             // with their slashes take 4422 bytes, past the limit.
             Case{"a ROM deeper than the longest path", true, PATH_MAX / 200 + 2, false,
                  "File name too long"},
             Case{"a folder that may be listed but not searched", false, 0, true,
                  "cannot look at 1 entry inside, the first \"sub\": Permission denied"},
         }) {
        SCOPED_TRACE(c.name);
        // Skips this case alone; GTEST_SKIP would return from the whole test and lose the other
        // case.
        if (!c.asRootToo && ::geteuid() == 0) {
            std::cout << "[ SKIPPED  ] " << c.name << ": root searches any folder\n";
            continue;
        }
        TempDir dir;
        std::filesystem::create_directories(dir.File("roms"));
        testing::WriteFileBytes(dir.File("roms/top.nes"), "");
        // Declared after `dir`, so it is destroyed first and takes the chain apart while the
        // folder above it still exists.
        std::optional<DeepChain> chain;
        if (c.depth != 0) {
            chain.emplace(dir.File("roms"), c.depth);
        }
        if (c.closed) {
            std::filesystem::create_directories(dir.File("roms/listed/sub"));
            testing::WriteFileBytes(dir.File("roms/listed/sub/hidden.nes"), "");
            // Read permission without search lets the walk learn the name "sub" but not look at
            // what it is, hence the count and name in the expected reason.
            std::filesystem::permissions(dir.File("roms/listed"),
                                         std::filesystem::perms::owner_read);
        }
        std::vector<RomPath> found = CollectRomPaths({dir.File("roms")});
        if (c.closed) {
            std::filesystem::permissions(dir.File("roms/listed"),
                                         std::filesystem::perms::owner_all);
        }
        std::vector<std::string> roms;
        std::vector<RomPath> errors;
        for (const RomPath& rom : found) {
            if (rom.walkError) {
                errors.push_back(rom);
            } else {
                roms.push_back(rom.path);
            }
        }
        EXPECT_EQ(roms, (std::vector<std::string>{dir.File("roms/top.nes")}));
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].walkError->find(c.reason), std::string::npos) << *errors[0].walkError;
        if (c.closed) {
            EXPECT_EQ(errors[0].path, dir.File("roms/listed"));
        } else {
            // rfind from position 0 asks whether the chain's full path starts with the reported
            // one. How many levels down the walk gives up is left open.
            EXPECT_EQ(chain->Path(c.depth).rfind(errors[0].path, 0), 0u) << errors[0].path;
        }
    }
}

TEST(AbsolutePath, DropsDotPartsAndKeepsDotDotParts) {
    std::string here = std::filesystem::current_path().string();
    struct Case {
        std::string path;
        std::string absolute;
    };
    // ".." must stay because "link" may be a symlink: the folder above its target need not be
    // /roms, so dropping "link/.." could name another file.
    for (const Case& c : {Case{"/roms/./a.nes", "/roms/a.nes"}, Case{"a.nes", here + "/a.nes"},
                          Case{"./x/./a.nes", here + "/x/a.nes"},
                          Case{"/roms/link/../a.nes", "/roms/link/../a.nes"},
                          Case{"/roms//a.nes", "/roms/a.nes"}}) {
        EXPECT_EQ(AbsolutePath(c.path), c.absolute) << c.path;
    }
}

TEST(FolderWithin, GivesTheFolderBelowTheTopOrNoneForTheTop) {
    struct Case {
        std::string top;
        std::string path;
        std::string folder;
    };
    // An empty result means the file lies directly in the top. A trailing or doubled slash makes
    // no difference, and a relative path under an absolute top gives the path's own folder.
    for (const Case& c : {Case{"/roms", "/roms/a.nes", ""}, Case{"/roms/", "/roms/a.nes", ""},
                          Case{"/roms", "/roms/Hacks/Puzzle/a.nes", "Hacks/Puzzle"},
                          Case{"/roms/", "/roms//Hacks//a.nes", "Hacks"},
                          Case{"roms", "roms/Hacks/a.nes", "Hacks"}, Case{"/", "/x/a.nes", "x"},
                          // The top itself, when its walk failed: it lies in the folder above.
                          Case{"/roms", "/roms", ".."}, Case{"/roms", "/other/a.nes", "../other"},
                          Case{"/roms", "other/a.nes", "other"}}) {
        EXPECT_EQ(FolderWithin(c.top, c.path), c.folder) << c.top << " " << c.path;
    }
}

}  // namespace
}  // namespace ombrix
