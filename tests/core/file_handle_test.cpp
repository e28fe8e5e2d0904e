/*
 * Exercises FileHandle on real files and compares what is left on disk, byte for byte, with what
 * each operation should leave. The usual path is to make a TempDir, open a handle through one of
 * the static openers, write at offsets, Close, then read the file back without the handle. Close
 * decides the outcome for a file the handle created, which is removed if the handle is destroyed
 * without it. Refused opens must throw FileError, and where a snapshot is taken, the folder must
 * match it afterwards. The dry-run tests pass one DryRun to several handles, so later opens see
 * earlier writes while the disk stays unchanged.
 */
#include "core/file_handle.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/dry_run.h"
#include "core/failure.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text_pieces.h"
#include "tests/support/write_calls.h"

namespace ombrix {
namespace {

using testing::Bytes;

TEST(FileHandle, WritesInPlaceWithoutTouchingOtherBytes) {
    testing::TempDir dir;
    std::string path = dir.File("rom.nes");
    testing::WriteFileBytes(path, "0123456789");
    FileHandle file = FileHandle::OpenForUpdate(path);
    std::array<std::uint8_t, 2> bytes{'a', 'b'};
    // Offsets 4 and 5 held "45"; the length stays ten, so opening for update must not empty an
    // existing file.
    file.WriteAt(4, bytes);
    file.Close();
    EXPECT_EQ(testing::ReadFileBytes(path), "0123ab6789");
}

TEST(FileHandle, WritingPastTheEndLeavesZerosInTheGap) {
    testing::TempDir dir;
    std::string path = dir.File("new.nes");
    FileHandle file = FileHandle::OpenForUpdate(path);
    std::array<std::uint8_t, 1> bytes{7};
    // The file starts empty, so one byte at offset 3 makes it four bytes long, with offsets 0 to 2
    // never written.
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
    // Six bytes less an offset of 4 leaves two, so a buffer of four is filled only in part. The
    // count is the only sign of that, and an offset beyond the end gives 0 instead of an error.
    EXPECT_EQ(file.ReadAt(4, bytes), 2u);
    EXPECT_EQ(bytes[0], 2);
    EXPECT_EQ(bytes[1], 1);
    EXPECT_EQ(file.ReadAt(100, bytes), 0u);
    file.Close();
}

TEST(FileHandle, TruncateCutsAndExtends) {
    testing::TempDir dir;
    std::string path = dir.File("sheet.txt");
    testing::WriteFileBytes(path, "old contents that are longer");
    FileHandle file = FileHandle::OpenForUpdate(path);
    EXPECT_EQ(file.size(), 28u);
    file.WriteAt(0, std::string_view("new"));
    // The write replaced only the first three of 28 bytes; this cut is what removes the other 25.
    file.Truncate(3);
    file.Close();
    EXPECT_EQ(testing::ReadFileBytes(path), "new");
    FileHandle again = FileHandle::OpenForUpdate(path);
    // Growing from 3 bytes to 5 adds two zeros and brings back nothing of the longer text cut off
    // earlier.
    again.Truncate(5);
    again.Close();
    EXPECT_EQ(testing::ReadFileBytes(path), Bytes({'n', 'e', 'w', 0, 0}));
}

TEST(FileHandle, FailuresNameThePathAndTheReason) {
    testing::TempDir dir;
    struct Case {
        std::string path;
        bool forUpdate;
    };
    // In order: no such file to read, a folder where a file is wanted, a parent folder that does
    // not exist, and an empty path.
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
            // For the empty path the message therefore begins with the colon itself.
            EXPECT_EQ(std::string(error.what()), c.path + ": " + error.reason());
        }
    }
    // Only an open for update may create a file; a failed open for reading must leave none.
    EXPECT_FALSE(testing::FileExists(dir.File("missing.nes")));
}

// What a header or infosheet write must never open as its file. Each kind is
// made by the test or is a device every Linux system has.
struct NotARegularFile {
    std::string name;
    std::string path;  // inside the fixture directory
    // The whole text expected from FileError::reason, the same for reading and for update.
    std::string reason;
};

// A Unix socket bound to a name in the file system, as a server leaves one.
class Listening {
  public:
    // bind makes the name in the file system, which is all the test needs, so listen is not
    // called. The checks are EXPECT because GoogleTest's ASSERT macros return from the function
    // and cannot be used in a constructor.
    explicit Listening(const std::string& path) : socket_(::socket(AF_UNIX, SOCK_STREAM, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        EXPECT_LT(path.size(), sizeof(address.sun_path));
        // Copies one byte less than the field holds, so the last byte of the zeroed address still
        // ends the string.
        path.copy(address.sun_path, sizeof(address.sun_path) - 1);
        EXPECT_EQ(::bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0)
            << path;
    }
    ~Listening() { ::close(socket_); }
    // A copy would close the same descriptor a second time, perhaps after the number had gone to
    // another file.
    Listening(const Listening&) = delete;
    Listening& operator=(const Listening&) = delete;

  private:
    int socket_;
};

std::vector<NotARegularFile> NotRegularFiles() {
    return {
        {"a named pipe", "fifo", "Not a regular file"},
        {"a socket", "socket", "Not a regular file"},
        {"a folder", "folder", "Is a directory"},
        // Private nodes (root may make them), never the machine's own devices:
        // the null device's numbers, and a block device that root could open.
        {"a character device", "char", "Not a regular file"},
        {"a block device", "block", "Not a regular file"},
    };
}

TEST(FileHandle, RefusesWhatIsNoRegularFileAtOnceAndWritesNothing) {
    for (const NotARegularFile& kind : NotRegularFiles()) {
        for (bool forUpdate : {false, true}) {
            SCOPED_TRACE(kind.name + (forUpdate ? " for update" : " for reading"));
            testing::TempDir dir;
            ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0666), 0);
            Listening socket(dir.File("socket"));
            std::filesystem::create_directory(dir.File("folder"));
            ::mknod(dir.File("char").c_str(), S_IFCHR | 0666, ::makedev(1, 3));
            ::mknod(dir.File("block").c_str(), S_IFBLK | 0666, ::makedev(7, 0));
            std::string path = dir.File(kind.path);
            // The results of mknod are not looked at: without the right to make nodes it fails,
            // and the absent path skips the case here. Going on would test a missing file instead,
            // which an open for update creates.
            if (!testing::FileExists(path)) {
                std::cout << kind.name << " cannot be made here: not tried\n";
                continue;
            }
            auto before = testing::Snapshot(dir.path());
            // A named pipe without a writer must not make the open wait.
            try {
                if (forUpdate) {
                    FileHandle::OpenForUpdate(path);
                } else {
                    FileHandle::OpenForReading(path);
                }
                ADD_FAILURE() << "opened";
            } catch (const FileError& error) {
                EXPECT_EQ(error.path(), path);
                EXPECT_EQ(error.reason(), kind.reason);
            }
            EXPECT_EQ(testing::Snapshot(dir.path()), before);
        }
    }
}

TEST(FileHandle, AStreamIsReadToItsEndWhateverItIs) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ASSERT_EQ(::write(ends[1], "SET PRG 1", 9), 9);
    ::close(ends[1]);
    // The write end is already closed, so a read after the nine bytes reports the end instead of
    // waiting for more. The read end must stay open until this open is done; the stream then has a
    // descriptor of its own and outlives it.
    FileHandle stream = FileHandle::OpenStream("/dev/fd/" + std::to_string(ends[0]));
    ::close(ends[0]);
    EXPECT_FALSE(stream.regular());
    std::array<char, 32> bytes{};
    EXPECT_EQ(stream.ReadNext(bytes), 9u);
    EXPECT_EQ(stream.ReadNext(bytes), 0u);
    stream.Close();

    testing::TempDir dir;
    testing::WriteFileBytes(dir.File("s.crs"), "x");
    EXPECT_TRUE(FileHandle::OpenStream(dir.File("s.crs")).regular());
    // A folder has no bytes to stream, so it is refused here too.
    EXPECT_THROW(FileHandle::OpenStream(dir.path()), FileError);
}

TEST(FileHandle, APathWithANulByteNamesNoFile) {
    // The system would see "victim.nes" and write into it.
    testing::TempDir dir;
    // The literal is in two pieces because a hex escape takes in every hex digit that follows, and
    // the "da" of "data" would join the 1a.
    testing::WriteFileBytes(dir.File("victim.nes"),
                            "NES\x1a"
                            "data");
    auto before = testing::Snapshot(dir.path());
    // The NUL is added as a counted string, since a literal converted from a char pointer would
    // end there and lose ".bak". The name has to be checked at its full length, before it is
    // passed on as a C string.
    std::string path = dir.File("victim.nes") + std::string(1, '\0') + ".bak";
    EXPECT_THROW(FileHandle::OpenForUpdate(path), FileError);
    EXPECT_THROW(FileHandle::OpenForReading(path), FileError);
    EXPECT_THROW(FileHandle::OpenStream(path), FileError);
    EXPECT_EQ(testing::Snapshot(dir.path()), before);
}

TEST(FileHandle, AFileItCreatedIsRemovedUnlessClosedWell) {
    testing::TempDir dir;
    struct Case {
        std::string name;
        bool existed;
        bool closed;
        bool remains;
    };
    for (const Case& c : {Case{"new, closed", false, true, true},
                          Case{"new, left by a failure", false, false, false},
                          Case{"existing, left by a failure", true, false, true}}) {
        SCOPED_TRACE(c.name);
        std::string path = dir.File("rom.nes");
        // The cases share one path, so whatever the case before left is cleared first; removing a
        // file that is not there is no error.
        std::filesystem::remove(path);
        if (c.existed) {
            testing::WriteFileBytes(path, "old");
        }
        {
            // The handle lives only in this block. Without Close, its destructor runs just as it
            // would when an exception passes through, and it may remove only a file that this open
            // created.
            FileHandle file = FileHandle::OpenForUpdate(path);
            if (c.closed) {
                file.Close();
            }
        }
        EXPECT_EQ(testing::FileExists(path), c.remains);
        if (c.existed) {
            EXPECT_EQ(testing::ReadFileBytes(path), "old");
        }
    }
}

// The system's own refusal, under a file size limit in a child process: a
// write that crosses the limit is cut short, the rest of it refused.
TEST(FileHandle, AWriteTheSystemCutsShortKeepsWhatItTookAndFails) {
    testing::TempDir dir;
    std::string rom = dir.File("rom.nes");
    testing::WriteFileBytes(rom, std::string(32, 'x'));
    std::string made = dir.File("new.nes");
    // The child reports 0 for the EFBIG failure of each write.
    int outcome = testing::RunWithFileSizeLimit(6, [&] {
        int failures = 0;
        for (const std::string& path : {rom, made}) {
            try {
                FileHandle file = FileHandle::OpenForUpdate(path);
                // With the limit at 6, eight bytes at offset 2 of the existing ROM get four in,
                // "ABCD", before the refusal. In the new file the write starts at the limit
                // itself, so nothing is taken.
                file.WriteAt(path == rom ? 2 : 6, std::string_view("ABCDEFGH"));
                file.Close();
            } catch (const FileError& error) {
                // Each true comparison adds one. A write that does not throw adds nothing, so the
                // child then returns 1.
                failures += error.errorNumber() == EFBIG && error.path() == path;
            }
        }
        return failures == 2 ? 0 : 1;
    });
    ASSERT_EQ(outcome, 0);
    // Two old bytes, the four taken and 26 old ones make 32: a failed update of an existing file
    // is neither undone nor cut.
    EXPECT_EQ(testing::ReadFileBytes(rom), "xxABCD" + std::string(26, 'x'));
    EXPECT_FALSE(testing::FileExists(made)) << "a file the failed update made was left";
}

// A write at an offset is one system call when the system takes it whole.
TEST(FileHandle, AWriteIsOneSystemCall) {
    testing::TempDir dir;
    std::string path = dir.File("rom.nes");
    testing::WriteFileBytes(path, std::string(32, 'x'));
    FileHandle file = FileHandle::OpenForUpdate(path);
    // Once before counting, for the sanitizers' first-use checks.
    file.WriteAt(0, std::string_view("NES"));
    std::optional<long> writes = testing::WriteCallsDuring([&] {
        // All 16 bytes go in one call, so a handle that wrote the signature and the rest apart
        // would count 2.
        file.WriteAt(0, std::string_view("NES\x1a"
                                         "0123456789ab"));
    });
    file.Close();
    if (!writes) {
        GTEST_SKIP() << "the system keeps no count of write calls";
    }
    EXPECT_EQ(*writes, 1);
}

TEST(FileHandle, InADryRunWritesStayInTheRunAndAreReadBack) {
    testing::TempDir dir;
    testing::WriteFileBytes(dir.File("rom.nes"), "0123456789");
    auto before = testing::Snapshot(dir.path());
    // Declared outside the block below because it must outlive the handles: the writes are read
    // back from it after they are closed.
    DryRun dryRun;
    {
        FileHandle file = FileHandle::OpenForUpdate(dir.File("rom.nes"), dryRun);
        file.WriteAt(4, std::string_view("ab"));
        file.Close();
        FileHandle fresh = FileHandle::OpenForUpdate(dir.File("new.txt"), dryRun);
        fresh.WriteAt(2, std::string_view("xy"));
        fresh.Close();
        // A second open of the same file has to start from "0123ab6789", not from the disk. The
        // cut to 8 leaves "0123ab67", and growing to 12 adds four zeros, so the old "89" must not
        // show through.
        FileHandle cut = FileHandle::OpenForUpdate(dir.File("rom.nes"), dryRun);
        cut.Truncate(8);
        cut.Truncate(12);
        cut.Close();
    }
    EXPECT_EQ(testing::Snapshot(dir.path()), before) << "a dry run wrote";

    struct Case {
        std::string name;
        std::string expected;
    };
    for (const Case& c :
         {Case{"rom.nes", Bytes({'0', '1', '2', '3', 'a', 'b', '6', '7', 0, 0, 0, 0})},
          Case{"new.txt", Bytes({0, 0, 'x', 'y'})}}) {
        SCOPED_TRACE(c.name);
        FileHandle file = FileHandle::OpenForReading(dir.File(c.name), dryRun);
        EXPECT_EQ(file.size(), c.expected.size());
        std::array<std::uint8_t, 16> bytes{};
        // The buffer of 16 is larger than either content, 12 and 4 bytes, so the count also shows
        // where the file ends.
        std::size_t count = file.ReadAt(0, bytes);
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + count), c.expected);
        file.Close();
    }
}

TEST(FileHandle, InADryRunOpensFailAsInARealOne) {
    testing::TempDir dir;
    ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0666), 0);
    testing::WriteFileBytes(dir.File("file"), "x");
    // A pipe, a name in a folder that does not exist, a name below a regular file, and a folder.
    // Since no write reaches the disk, the dry run has to find these refusals at the open.
    std::vector<std::string> paths{dir.File("fifo"), dir.File("missing/new.nes"),
                                   dir.File("file/new.nes"), dir.path()};
    // A private node with the null device's numbers, where root may make one.
    if (::mknod(dir.File("null").c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0) {
        paths.push_back(dir.File("null"));
    }
    DryRun dryRun;
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        EXPECT_THROW(FileHandle::OpenForUpdate(path, dryRun), FileError);
        EXPECT_THROW(FileHandle::OpenForReading(path, dryRun), FileError);
    }
    // A missing file that a real run could create is no failure, and is not made.
    EXPECT_NO_THROW(FileHandle::OpenForUpdate(dir.File("new.nes"), dryRun).Close());
    EXPECT_FALSE(testing::FileExists(dir.File("new.nes")));
    // Reading a file that neither the disk nor the dry run holds still fails.
    EXPECT_THROW(FileHandle::OpenForReading(dir.File("missing.nes"), dryRun), FileError);
}

}  // namespace
}  // namespace ombrix
