#include "core/file_handle.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "core/failure.h"
#include "tests/support/temp_dir.h"

namespace ombrix {
namespace {

std::string Bytes(std::initializer_list<int> values) {
    std::string bytes;
    for (int value : values) {
        bytes += static_cast<char>(value);
    }
    return bytes;
}

TEST(FileHandle, WritesInPlaceWithoutTouchingOtherBytes) {
    testing::TempDir dir;
    std::string path = dir.File("rom.nes");
    testing::WriteFileBytes(path, "0123456789");
    FileHandle file = FileHandle::OpenForUpdate(path);
    std::array<std::uint8_t, 2> bytes{'a', 'b'};
    file.WriteAt(4, bytes);
    file.Close();
    EXPECT_EQ(testing::ReadFileBytes(path), "0123ab6789");
}

TEST(FileHandle, WritingPastTheEndLeavesZerosInTheGap) {
    testing::TempDir dir;
    std::string path = dir.File("new.nes");
    FileHandle file = FileHandle::OpenForUpdate(path);
    std::array<std::uint8_t, 1> bytes{7};
    file.WriteAt(3, bytes);
    file.Close();
    EXPECT_EQ(testing::ReadFileBytes(path), Bytes({0, 0, 0, 7}));
}

TEST(FileHandle, ReadAtStopsAtTheEndOfTheFile) {
    testing::TempDir dir;
    std::string path = dir.File("short.nes");
    testing::WriteFileBytes(path, "NES\x1a\x02\x01");
    FileHandle file = FileHandle::OpenForReading(path);
    std::array<std::uint8_t, 4> bytes{9, 9, 9, 9};
    EXPECT_EQ(file.ReadAt(4, bytes), 2u);
    EXPECT_EQ(bytes[0], 2);
    EXPECT_EQ(bytes[1], 1);
    EXPECT_EQ(file.ReadAt(100, bytes), 0u);
    file.Close();
}

TEST(FileHandle, CreateForWritingEmptiesAnExistingFile) {
    testing::TempDir dir;
    std::string path = dir.File("sheet.txt");
    testing::WriteFileBytes(path, "old contents that are longer");
    FileHandle file = FileHandle::CreateForWriting(path);
    file.WriteNext(std::string_view("new"));
    file.Close();
    EXPECT_EQ(testing::ReadFileBytes(path), "new");
}

TEST(FileHandle, FailuresNameThePathAndTheReason) {
    testing::TempDir dir;
    struct Case {
        std::string path;
        bool forUpdate;
    };
    for (const Case& c : {Case{dir.File("missing.nes"), false}, Case{dir.path(), true},
                          Case{dir.File("no/such/dir.nes"), true}, Case{"", true}}) {
        SCOPED_TRACE(c.path);
        try {
            if (c.forUpdate) {
                FileHandle::OpenForUpdate(c.path);
            } else {
                FileHandle::OpenForReading(c.path);
            }
            ADD_FAILURE() << "opened";
        } catch (const FileError& error) {
            EXPECT_EQ(error.path(), c.path);
            EXPECT_FALSE(error.reason().empty());
            EXPECT_EQ(std::string(error.what()), c.path + ": " + error.reason());
        }
    }
    EXPECT_FALSE(testing::FileExists(dir.File("missing.nes")));
}

TEST(FileHandle, AFullDiskFailsTheWrite) {
    if (!testing::FileExists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full";
    }
    FileHandle file = FileHandle::CreateForWriting("/dev/full");
    EXPECT_THROW(file.WriteNext(std::string_view("x")), FileError);
}

}  // namespace
}  // namespace ombrix
