/*
 * Checks what a FileStamp tells about a file: stamps taken before and after a change must differ,
 * and one taken too soon after a change must call itself racy. Stamps come from an open handle or,
 * through StampOf, from a path, and the two must agree while the file is untouched. Real files
 * serve for the changes; most racy cases use made-up times, which need no waiting.
 */
#include "core/file_stamp.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "core/file_handle.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

namespace ombrix {
namespace {

// Sets the file's times back a minute, so that a write now gives it others.
void AgeTimes(const std::string& path) {
    struct timespec times[2];
    for (struct timespec& time : times) {
        timespec_get(&time, TIME_UTC);
        time.tv_sec -= 60;
    }
    // A failed assertion leaves this helper but not the test that called it.
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Each way a file can change after its stamp; the stamp taken again tells it.
TEST(FileStamp, TellsEveryChangeOfTheFileItWasTakenOf) {
    struct Case {
        const char* what;
        void (*change)(const std::string& path, const std::string& other);
    };
    const Case cases[] = {
        {"the same bytes written again",
         [](const std::string& path, const std::string&) {
             testing::WriteFileBytes(path, "0123456789ABCDEF");
         }},
        {"one byte more",
         [](const std::string& path, const std::string&) {
             testing::WriteFileBytes(path, "0123456789ABCDEF!");
         }},
        {"another file renamed to its name",
         [](const std::string& path, const std::string& other) {
             // The other file has the same size and bytes, so neither can give the change away.
             ASSERT_EQ(std::rename(other.c_str(), path.c_str()), 0);
         }},
        {"its times only",
         [](const std::string& path, const std::string&) {
             // A null pointer for the times means now, which differs from the aged ones by about a
             // minute.
             ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), nullptr, 0), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::TempDir dir;
        const std::string path = dir.File("game.nes");
        const std::string other = dir.File("other.nes");
        testing::WriteFileBytes(path, "0123456789ABCDEF");
        testing::WriteFileBytes(other, "0123456789ABCDEF");
        AgeTimes(path);
        AgeTimes(other);
        FileHandle file = FileHandle::OpenForReading(path);
        FileStamp before = file.stamp();
        file.Close();
        // StampOf returns an optional, so it is checked before it is dereferenced.
        ASSERT_TRUE(StampOf(path));
        EXPECT_TRUE(before.Same(*StampOf(path)));
        c.change(path, other);
        ASSERT_TRUE(StampOf(path));
        EXPECT_FALSE(before.Same(*StampOf(path)));
    }
}

// A file changed less than the coarsest clock's tick before its stamp may be
// written again in the same tick without a change of its times.
TEST(FileStamp, IsRacyForAFileChangedJustBeforeAndMissingForAFileGone) {
    // Times are in nanoseconds; 1.7 billion seconds still fit in 64 bits.
    constexpr std::int64_t second = 1'000'000'000;
    const std::int64_t now = 1'700'000'000 * second;
    struct Case {
        std::int64_t modified;
        std::int64_t changed;
        bool racy;
    };
    // Either time can make a stamp racy. A change one second before the stamp is too close and
    // three seconds is far enough, while a modification time in the future is racy even though the
    // last change is a minute old.
    const Case cases[] = {
        {now - 60 * second, now - 60 * second, false},
        {now - 60 * second, now - second, true},
        {now - 60 * second, now - 3 * second, false},
        {now + 3600 * second, now - 60 * second, true},  // a time set ahead
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.changed - now);
        EXPECT_EQ((FileStamp{.identity = {},
                             .size = 0,
                             .modified = c.modified,
                             .changed = c.changed,
                             .taken = now})
                      .Racy(),
                  c.racy);
    }
    testing::TempDir dir;
    testing::WriteFileBytes(dir.File("game.nes"), "0123456789ABCDEF");
    ASSERT_TRUE(StampOf(dir.File("game.nes")));
    // The file was written a moment ago, so its real stamp falls in the racy span.
    EXPECT_TRUE(StampOf(dir.File("game.nes"))->Racy());
    EXPECT_EQ(StampOf(dir.File("gone.nes")), std::nullopt);
}

}  // namespace
}  // namespace ombrix
