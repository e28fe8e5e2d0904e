/*
 * Checks where undo scripts are kept, how they are named and written, and that a direct write to a
 * file is announced before it lands. The folder tests hand WriteUndoInFolder a made-up plan and
 * read back the file it leaves. The UndoFirstFiles tests instead open a real ROM through that
 * wrapper and compare the bytes on disk with what the callback was told. File names carry a local
 * time, so the fixture pins both the time zone and the clock value.
 */
#include "script/state_undo.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "core/failure.h"
#include "core/file_handle.h"
#include "rom/expect_rom.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

namespace ombrix {
namespace {

using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

TEST(StateFolderOf, TakesAnAbsoluteXdgStateHomeElseHome) {
    struct Case {
        const char* xdg;
        const char* home;
        std::optional<std::string> folder;
    };
    // The last row shows that the home folder must be absolute too: with "state" and "home" both
    // relative, there is no folder at all, just as when both are unset.
    const std::vector<Case> cases{
        {"/x/state", "/home/ann", "/x/state/corvalen-ombrix"},
        {nullptr, "/home/ann", "/home/ann/.local/state/corvalen-ombrix"},
        {"", "/home/ann", "/home/ann/.local/state/corvalen-ombrix"},
        // A relative one counts as unset.
        {"state", "/home/ann", "/home/ann/.local/state/corvalen-ombrix"},
        {nullptr, nullptr, std::nullopt},
        {"state", "home", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StateFolderOf(c.xdg, c.home), c.folder)
            << (c.xdg ? c.xdg : "(unset)") << ", " << (c.home ? c.home : "(unset)");
    }
}

// A write that changes a header: an undo of one block.
RunPlan PlanOf(const std::string& path, std::uint8_t mapperByte) {
    PlannedWrite write;
    write.entry = "Save of a.nes";
    write.path = path;
    // Byte 6 is 0x10 here, so a caller passing 0x10 gets a plan whose before and after are equal,
    // while 0x40 makes a real change.
    write.before = {0x4E, 0x45, 0x53, 0x1A, 1, 1, 0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    write.after = write.before;
    write.after[6] = mapperByte;
    // One PRG and one CHR unit after the 16 header bytes, 24592 in all, agreeing with the counts
    // of 1 and 1 in the header. Both sizes are equal because a header change does not alter the
    // length.
    write.sizeBefore = write.sizeAfter = 16 + 16384 + 8192;
    RunPlan plan;
    plan.scripts = {"Save"};
    plan.writes = {write};
    return plan;
}

class WriteUndoInFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Names in the user's own time: a fixed zone makes them known.
        const char* tz = std::getenv("TZ");
        // Copied into a string because the setenv below may invalidate the pointer that getenv
        // returned. An empty optional records that TZ was not set, which differs from its being
        // set to nothing.
        oldTz_ = tz != nullptr ? std::optional<std::string>(tz) : std::nullopt;
        setenv("TZ", "UTC", 1);
        // The C library takes up a changed TZ for certain only after tzset, so both SetUp and
        // TearDown end with it.
        tzset();
    }
    void TearDown() override {
        if (oldTz_) {
            setenv("TZ", oldTz_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

    TempDir dir_;
    // 2027-01-03 21:27:10 UTC.
    const std::chrono::system_clock::time_point now_ =
        std::chrono::system_clock::from_time_t(1799011630);

  private:
    std::optional<std::string> oldTz_;
};

TEST_F(WriteUndoInFolderTest, NamesEachUndoByTheSecondAndANumberWithinIt) {
    // Neither this folder nor its parent exists yet, so the first call has to make both.
    const std::string folder = dir_.File("state/corvalen-ombrix");
    const std::vector<std::pair<std::uint8_t, std::string>> changes{
        {std::uint8_t{0x40}, "4E45531A01014000"},
        {std::uint8_t{0x30}, "4E45531A01013000"},
        {std::uint8_t{0x20}, "4E45531A01012000"}};
    std::vector<std::string> names;
    for (const auto& [mapper, header] : changes) {
        // Every round passes the same now_, so the second alone cannot tell the files apart: the
        // first gets the bare time, and the next two get .2 and .3.
        LeftUndo left =
            WriteUndoInFolder(PlanOf("/roms/a.nes", mapper), "Save of a.nes", folder, now_);
        ASSERT_EQ(left.parts.size(), 1u);
        names.push_back(left.parts.front());
        // Each the undo of its own change: its EXPECT names the header that change leaves.
        EXPECT_NE(ReadFileBytes(left.parts.front()).find("EXPECT /roms/a.nes " + header),
                  std::string::npos);
    }
    EXPECT_EQ(names, (std::vector<std::string>{folder + "/2027-01-03T21-27-10.undo.crs",
                                               folder + "/2027-01-03T21-27-10.2.undo.crs",
                                               folder + "/2027-01-03T21-27-10.3.undo.crs"}));
    // The folder holds the user's own data, so its permission bits must be exactly 0700: no access
    // for group or others.
    struct stat status {};
    ASSERT_EQ(::stat(folder.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
}

TEST_F(WriteUndoInFolderTest, APlanThatChangesNothingLeavesNoFile) {
    const std::string folder = dir_.File("state");
    // 0x10 is the mapper byte the plan already starts from, so before equals after. Not even the
    // folder may appear.
    LeftUndo left = WriteUndoInFolder(PlanOf("/roms/a.nes", 0x10), "Save of a.nes", folder, now_);
    EXPECT_TRUE(left.parts.empty());
    EXPECT_FALSE(testing::FileExists(folder));
}

TEST_F(WriteUndoInFolderTest, AFolderThatCannotBeMadeStopsTheChange) {
    // A regular file stands where the parent folder would have to be, which fails with "Not a
    // directory" for root as well.
    WriteFileBytes(dir_.File("state"), "a file");
    // Caught by hand rather than with EXPECT_THROW because the message matters: it must say that
    // nothing was changed and name the folder with the system's reason.
    try {
        WriteUndoInFolder(PlanOf("/roms/a.nes", 0x40), "Save of a.nes", dir_.File("state/x"), now_);
        FAIL() << "no failure";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.text(), "its undo could not be written, so nothing was changed: " +
                                      dir_.File("state/x") + ": Not a directory");
    }
}

// The write told is the one that reaches the file, and it reaches it only after.
TEST(UndoFirstFiles, TellsTheFirstWriteBeforeItAndRefusesASecond) {
    TempDir dir;
    const std::string rom = dir.File("a.nes");
    const std::string data(16384, '\x5a');
    // The explicit length of 8 keeps the zero bytes of the literal, which would otherwise end the
    // string early. The eight J bytes fill the header up to 16.
    WriteFileBytes(rom, std::string("NES\x1a\x01\x00\x10\x00", 8) + std::string(8, 'J') + data);
    std::vector<PlannedWrite> told;
    std::string onDiskWhenTold;
    UndoFirstFiles files(SystemFiles(), "Save of a.nes", [&](const PlannedWrite& write) {
        told.push_back(write);
        // Reading the ROM from inside the callback proves the order: if the write came first, this
        // copy would already hold the new fields.
        onDiskWhenTold = ReadFileBytes(rom);
    });
    const std::string before = ReadFileBytes(rom);
    FileHandle file = FileHandle::OpenForUpdate(rom, files);
    const std::uint8_t fields[] = {0x02, 0x01, 0x40, 0x00};
    file.WriteAt(4, fields);
    // The second write is refused although it touches other bytes, since the undo told for the
    // first does not cover it. The comparison from byte 8 onwards below shows that it left no
    // trace.
    EXPECT_THROW(file.WriteAt(8, fields), Failure);
    file.Close();

    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(onDiskWhenTold, before);
    const PlannedWrite& write = told.front();
    EXPECT_EQ(write.kind, PlannedWrite::Kind::inPlace);
    EXPECT_EQ(write.entry, "Save of a.nes");
    EXPECT_EQ(write.path, rom);
    EXPECT_TRUE(write.existed);
    // Just four bytes are written at offset 4, yet the told write carries the whole 16-byte header
    // block before and after.
    EXPECT_EQ(std::string(write.before.begin(), write.before.end()), before.substr(0, 16));
    const std::string after = ReadFileBytes(rom);
    EXPECT_EQ(std::string(write.after.begin(), write.after.end()), after.substr(0, 16));
    EXPECT_EQ(after.substr(8), before.substr(8));
    EXPECT_EQ(write.sizeBefore, before.size());
    EXPECT_EQ(write.sizeAfter, before.size());
    std::unique_ptr<OpenFile> read = SystemFiles().Open(rom, FileAccess::read);
    // The checksum was told before the write happened, so it has to match what the finished file
    // gives when read afresh.
    EXPECT_EQ(write.dataCrc32After, DataCrc32(*read));
}

TEST(UndoFirstFiles, AFailedUndoWritesNothing) {
    TempDir dir;
    const std::string rom = dir.File("a.nes");
    const std::string bytes = std::string("NES\x1a\x01\x00\x10\x00", 8) + std::string(16392, 'J');
    WriteFileBytes(rom, bytes);
    UndoFirstFiles files(SystemFiles(), "Save of a.nes",
                         [](const PlannedWrite&) { throw Failure("no undo"); });
    FileHandle file = FileHandle::OpenForUpdate(rom, files);
    const std::uint8_t fields[] = {0x02, 0x01, 0x40, 0x00};
    // The callback's Failure passes out of WriteAt, and the write behind it must not take place:
    // without an undo the ROM keeps every byte.
    EXPECT_THROW(file.WriteAt(4, fields), Failure);
    EXPECT_EQ(ReadFileBytes(rom), bytes);
}

}  // namespace
}  // namespace ombrix
