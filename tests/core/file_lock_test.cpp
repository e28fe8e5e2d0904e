/*
 * Checks a lock that is a file at an agreed name, taken by constructing FileLock and let go at the
 * end of its scope, when the file is removed. The second argument is how long to wait for another
 * holder before FileError is thrown. Both holders live in one process here, so the lock must keep
 * two objects apart, not just two programs. An empty regular file counts as a lock; anything else
 * at the name is refused or left in place.
 */
#include "core/file_lock.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "core/failure.h"
#include "tests/support/temp_dir.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;
using testing::TempDir;

TEST(FileLock, HoldersTakeTurnsAndLeaveNoFileBehind) {
    TempDir dir;
    std::string name = dir.File("fix.crs.lock");
    std::atomic<bool> secondHolds = false;
    // Declared outside the block so that the join comes after the first lock is let go. Joined
    // inside, the second would wait its full ten seconds for a lock that could not come free.
    std::thread second;
    {
        FileLock first(name, 1s);
        EXPECT_TRUE(testing::FileExists(name));
        second = std::thread([&] {
            FileLock lock(name, 10s);
            secondHolds = true;
        });
        // Gives the second thread time to try. If it starts late the check still passes, so a slow
        // machine cannot fail the test here.
        std::this_thread::sleep_for(100ms);
        EXPECT_FALSE(secondHolds) << "the second took the lock while the first held it";
    }
    second.join();
    EXPECT_TRUE(secondHolds);
    EXPECT_FALSE(testing::FileExists(name));
}

TEST(FileLock, GivesUpAfterItsPatienceAndSaysWhy) {
    TempDir dir;
    std::string name = dir.File("fix.crs.lock");
    FileLock held(name, 1s);
    try {
        FileLock waiting(name, 50ms);
        ADD_FAILURE() << "two held the lock at once";
    } catch (const FileError& error) {
        EXPECT_EQ(error.path(), name);
        EXPECT_NE(error.reason().find("another program holds this lock"), std::string::npos)
            << error.reason();
    }
}

TEST(FileLock, TakesOverALockFileLeftBehindAndRefusesALink) {
    TempDir dir;
    std::string name = dir.File("fix.crs.lock");
    testing::WriteFileBytes(name, "");  // left by a program that was killed
    { FileLock lock(name, 1s); }
    // An existing file alone does not mean the lock is held: the leftover is taken over at once
    // and removed on release, like one made here.
    EXPECT_FALSE(testing::FileExists(name));

    // The link's target does not exist, so an open that followed the link would create it.
    std::filesystem::create_symlink(dir.File("elsewhere"), name);
    EXPECT_THROW(FileLock(name, 1s), FileError);
    EXPECT_FALSE(testing::FileExists(dir.File("elsewhere"))) << "created through the link";

    std::filesystem::remove(name);
    EXPECT_THROW(FileLock(dir.File("none/fix.crs.lock"), 1s), FileError);
}

// Whatever else has the lock's name is someone's, since the lock file is made
// empty and never written: it is refused with its own name and left as it is.
TEST(FileLock, RefusesAndKeepsWhatIsNotItsOwnLock) {
    struct Case {
        const char* name;
        // Returns false where the system will not make this kind, and the case is then skipped.
        std::function<bool(const std::string&)> make;
        std::string reason;
    };
    const std::vector<Case> cases{
        {"a user's notes",
         [](const std::string& path) {
             // The text is 23 characters and a newline, hence the 24 in the reason.
             testing::WriteFileBytes(path, "call the shop on monday\n");
             return true;
         },
         "Holds 24 bytes"},
        {"a folder",
         [](const std::string& path) {
             std::filesystem::create_directory(path);
             testing::WriteFileBytes(path + "/inside", "kept");
             return true;
         },
         "Is a directory"},
        {"a named pipe", [](const std::string& path) { return ::mkfifo(path.c_str(), 0666) == 0; },
         "Not a regular file"},
        {"a device node",
         [](const std::string& path) {
             return ::mknod(path.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0;
         },
         "Not a regular file"},
        {"a link to a file",
         [](const std::string& path) {
             // The target is an empty regular file, which would pass as a leftover lock if the
             // link were followed, so only the link itself can cause the refusal.
             testing::WriteFileBytes(path + ".target", "");
             std::filesystem::create_symlink(path + ".target", path);
             return true;
         },
         "Is a symbolic link"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string name = dir.File("fix.crs.lock");
        if (!c.make(name)) {
            std::cout << c.name << " cannot be made here: not tried\n";
            continue;
        }
        auto before = testing::Snapshot(dir.path());
        // lstat describes a link itself, not its target, so the comparison below holds for that
        // case too.
        struct stat was {};
        ASSERT_EQ(::lstat(name.c_str(), &was), 0);
        try {
            FileLock lock(name, 50ms);
            ADD_FAILURE() << "taken as a lock";
        } catch (const FileError& error) {
            EXPECT_EQ(error.path(), name);
            EXPECT_EQ(error.reason(), c.reason +
                                          ", so it is not this program's lock; it is left "
                                          "as it is");
        }
        struct stat now {};
        ASSERT_EQ(::lstat(name.c_str(), &now), 0);
        // An unchanged inode number tells against the entry having been removed and made again
        // with the same contents.
        EXPECT_EQ(now.st_ino, was.st_ino);
        EXPECT_EQ(now.st_mode, was.st_mode);
        EXPECT_EQ(testing::Snapshot(dir.path()), before);
    }
}

// Notes written into the lock file while it is held make it someone's: the
// holder leaves it when it lets go.
TEST(FileLock, LeavesALockFileThatWasWrittenIntoMeanwhile) {
    TempDir dir;
    std::string name = dir.File("fix.crs.lock");
    {
        FileLock lock(name, 1s);
        testing::WriteFileBytes(name, "notes");
    }
    // The lock is let go by now; five bytes in the file are enough to keep it from being removed.
    EXPECT_EQ(testing::ReadFileBytes(name), "notes");
}

}  // namespace
}  // namespace ombrix
