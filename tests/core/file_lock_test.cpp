/*
 * Checks that FileLock keeps two holders of one name apart, gives up when its patience runs out,
 * and removes its lock file. The constructor takes the lock and the end of the object's scope
 * releases it, so nested blocks decide how long it is held.
 */
#include "core/file_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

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
    std::thread second;
    {
        FileLock first(name, 1s);
        EXPECT_TRUE(testing::FileExists(name));
        // The thread outlives this block and is joined after it, since joining inside would wait
        // for a lock that is still held. Its ten seconds far exceed the 100 ms of holding.
        second = std::thread([&] {
            FileLock lock(name, 10s);
            secondHolds = true;
        });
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
    EXPECT_FALSE(testing::FileExists(name));

    // The link's target does not exist, so an open that followed the link would create it.
    std::filesystem::create_symlink(dir.File("elsewhere"), name);
    EXPECT_THROW(FileLock(name, 1s), FileError);
    EXPECT_FALSE(testing::FileExists(dir.File("elsewhere"))) << "created through the link";

    std::filesystem::remove(name);
    EXPECT_THROW(FileLock(dir.File("none/fix.crs.lock"), 1s), FileError);
}

}  // namespace
}  // namespace ombrix
