// Giving a headerless ROM a header: a new file, the header and then the old
// content byte for byte, takes the place of the file the path leads to, whole
// or not at all; what it must not replace it leaves byte for byte.
#include "rom/add_header.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "core/dry_run.h"
#include "core/failure.h"
#include "core/file_stamp.h"
#include "core/forwarding_file.h"
#include "panel/field_panel.h"
#include "rom/trim_rom.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

namespace ombrix {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::TestFiles;

// 24 KiB of data with no header, more than one piece of the copy, so a byte
// dropped, doubled or moved shows.
std::string Headerless() {
    // The result has 1,597,440 bytes (1,572,864 + 24,576) and is the same on each call, so a test
    // can build it again and compare.
    std::string data;
    for (std::size_t i = 0; i < 1536 * 1024 + 24 * 1024; ++i) {
        // Seven times the index alone would repeat after 256 bytes; adding i / 251 stretches the
        // period to 256 * 251 = 64,256. No power of two is a multiple of that, so a piece moved by
        // 1 MiB, say, does not match what stood there.
        data += static_cast<char>((i * 7 + i / 251) % 256);
    }
    data[0] = 'N';  // close to the signature, but not it
    data[1] = 'E';
    data[2] = 'S';
    // The signature ends in 0x1a. With a zero here the first three bytes still match, so code that
    // compared only those would take this for a header.
    data[3] = '\0';
    return data;
}

// Copies the range by its iterators, so the zero bytes inside a header are kept and a comparison
// covers all of it.
std::string Text(const HeaderBytes& header) {
    return {header.begin(), header.end()};
}

// Mapper 4, PRG 8, CHR 16, vertical mirroring and a battery: an iNES panel.
void FillPanel(FieldPanel& panel) {
    // The numbers go in as text. Tests that expect a refusal look for PRG "8" afterwards to see
    // that the panel was not reset.
    panel.SetMapper("4");
    panel.SetPrg("8");
    panel.SetChrs("16");
    panel.SetVm(true);
    panel.SetBat(true);
}
// Byte 4 is PRG 8 and byte 5 is CHR 16 (0x10). Byte 6 is 0x43: the mapper's low four bits, 4, in
// the upper half, plus 2 for the battery and 1 for vertical mirroring. Byte 7, with the mapper's
// upper four bits, is 0. The length 16 must be given, as a string made from the literal alone
// would stop at the first zero and hold 7 bytes.
const std::string inesHeader("NES\x1a\x08\x10\x43\x00\0\0\0\0\0\0\0\0", 16);

// Fills a new panel for each case and compares the whole header made from it, or expects Overflow
// where the panel holds something its format has no room for.
TEST(FreshHeader, IsWhatASaveWritesWithNothingOfAnOldHeader) {
    struct Case {
        const char* name;
        std::function<void(FieldPanel&)> fill;
        std::string header;  // "" when refused
    };
    const Case cases[] = {
        {"iNES as loaded", FillPanel, inesHeader},
        {"iNES asked for",
         [](FieldPanel& panel) {
             FillPanel(panel);
             panel.SetFormat(PanelFormat::ines);
         },
         inesHeader},
        {"an empty panel", [](FieldPanel&) {}, std::string("NES\x1a\0\0\0\0\0\0\0\0\0\0\0\0", 16)},
        {"NES 2.0",
         [](FieldPanel& panel) {
             FillPanel(panel);
             panel.SetFormat(PanelFormat::nes20);
             // Mapper 268 is 0x10C. Its lowest four bits, C, go to the upper half of byte 6
             // (0xC3); the next four are 0, which leaves byte 7 with only the NES 2.0 mark, 0x08;
             // the top 1 goes to the lower half of byte 8. Submapper 1 fills the upper half of
             // byte 8, giving 0x11.
             panel.SetMapper("268");
             panel.SetNes20(Nes20Field::submapper, "1");
             // NES 2.0 stores this size as a shift: 64 << 7 is 8192, and the 7 in the upper half
             // of byte 10 gives 0x70.
             panel.SetNes20(Nes20Field::prgNvram, "8192");
             panel.SetNes20(Nes20Field::timing, "1");
         },
         std::string("NES\x1a\x08\x10\xC3\x08\x11\0\x70\0\x01\0\0\0", 16)},
        {"a mapper iNES cannot hold",
         [](FieldPanel& panel) {
             FillPanel(panel);
             // An iNES header has eight bits for the mapper, so 255 is the largest and 268 does
             // not fit.
             panel.SetMapper("268");
         },
         ""},
        {"an NES 2.0 field on an iNES panel",
         [](FieldPanel& panel) {
             FillPanel(panel);
             // The submapper has no place in an iNES header, so it must be refused and not
             // silently dropped.
             panel.SetNes20(Nes20Field::submapper, "1");
         },
         ""},
        {"a PRG count no header byte holds",
         [](FieldPanel& panel) {
             FillPanel(panel);
             // The count is a single byte in iNES, 255 at most.
             panel.SetPrg("300");
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FieldPanel panel;
        c.fill(panel);
        // Empty can stand for a refusal because a real header has sixteen bytes and cannot be
        // confused with it.
        if (c.header.empty()) {
            EXPECT_THROW(FreshHeader(panel), Overflow);
        } else {
            EXPECT_EQ(Text(FreshHeader(panel)), c.header);
        }
    }
}

// A folder holding one headerless ROM, made anew for each case so that one case's changes cannot
// reach the next. The order of the members matters: `rom` is built from `dir`, and the constructor
// body writes `data` once all three exist.
struct Fixture {
    TempDir dir;
    std::string rom = dir.File("Game.bin");
    std::string data = Headerless();

    Fixture() { testing::WriteFileBytes(rom, data); }
};

// Runs on the default file system and checks the three results of a success: the file on disk, the
// returned HeaderRewrite and the emptied panel.
TEST(AddHeader, PutsTheHeaderInFrontOfTheOldContentAndResetsThePanel) {
    Fixture f;
    FieldPanel panel;
    FillPanel(panel);
    HeaderRewrite added = AddHeader(panel, f.rom);
    EXPECT_EQ(testing::ReadFileBytes(f.rom), inesHeader + f.data);
    // The temporary folder may itself be reached through a link, so the expected path is resolved
    // as well; comparing with f.rom could then fail on a correct result.
    EXPECT_EQ(added.finalPath, fs::canonical(f.rom).string());
    EXPECT_EQ(Text(added.header), inesHeader);
    EXPECT_EQ(added.sizeBefore, f.data.size());
    EXPECT_EQ(added.sizeAfter, f.data.size() + 16);
    EXPECT_EQ(panel.prg(), "");
    EXPECT_EQ(panel.mapper(), "");
    // Nothing is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(f.dir.path()), fs::directory_iterator()), 1);
}

TEST(AddHeader, FollowsALinkAndReplacesTheFileItLeadsTo) {
    Fixture f;
    fs::create_directory(f.dir.File("links"));
    std::string link = f.dir.File("links/Game.bin");
    // The target is relative to the folder the link is in, so ".." leads from links/ back to the
    // ROM.
    fs::create_symlink("../Game.bin", link);
    FieldPanel panel;
    FillPanel(panel);
    HeaderRewrite added = AddHeader(panel, link);
    EXPECT_EQ(added.finalPath, fs::canonical(f.rom).string());
    EXPECT_TRUE(fs::is_symlink(link));
    // The link must still hold its relative text; an absolute target would also lead to the ROM,
    // but the link would have been rewritten.
    EXPECT_EQ(fs::read_symlink(link), "../Game.bin");
    EXPECT_EQ(testing::ReadFileBytes(f.rom), inesHeader + f.data);
    // The new file was made beside the real one, not beside the link.
    EXPECT_EQ(std::distance(fs::directory_iterator(f.dir.File("links")), fs::directory_iterator()),
              1);
}

// Each case runs with the real files and with the dry run, and both must refuse for the same
// reason: a dry run that let a case through would announce a change that the real run then
// refuses.
TEST(AddHeader, RefusesWhatItMustNotReplaceAndChangesNothing) {
    struct Case {
        const char* name;
        std::function<void(Fixture&)> make;
        std::string reason;  // a part of the failure's text
    };
    const Case cases[] = {
        {"a file with a header",
         [](Fixture& f) { testing::WriteFileBytes(f.rom, inesHeader + f.data); },
         "Already starts with the iNES signature"},
        {"an empty file", [](Fixture& f) { testing::WriteFileBytes(f.rom, ""); }, "Is empty"},
        {"a second hard link",
         [](Fixture& f) { fs::create_hard_link(f.rom, f.dir.File("Copy.bin")); },
         "Has 2 hard links"},
        {"a link to a file with a header",
         [](Fixture& f) {
             testing::WriteFileBytes(f.dir.File("Headed.nes"), inesHeader + f.data);
             // The ROM's name becomes a link, so the refusal has to come from the content of the
             // file it leads to.
             fs::remove(f.rom);
             fs::create_symlink("Headed.nes", f.rom);
         },
         "Already starts with the iNES signature"},
        {"a missing file", [](Fixture& f) { fs::remove(f.rom); }, "No such file or directory"},
        {"a folder",
         [](Fixture& f) {
             fs::remove(f.rom);
             fs::create_directory(f.rom);
         },
         "Is a directory"},
    };
    for (const Case& c : cases) {
        for (bool dry : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (dry ? ", dry run" : ""));
            Fixture f;
            c.make(f);
            // Taken after `make`, so it records the state the case set up, and the later
            // comparison shows only what AddHeader did.
            auto before = testing::Snapshot(f.dir.path());
            FieldPanel panel;
            FillPanel(panel);
            DryRun dryRun;
            try {
                AddHeader(panel, f.rom, dry ? static_cast<FileSystem&>(dryRun) : SystemFiles());
                // Reached only when nothing was thrown. The checks after the try still run, and
                // show whether anything was changed as well.
                ADD_FAILURE() << "not refused";
            } catch (const FileError& error) {
                EXPECT_NE(error.text().find(c.reason), std::string::npos) << error.text();
            }
            EXPECT_EQ(testing::Snapshot(f.dir.path()), before);
            EXPECT_EQ(panel.prg(), "8") << "a refused write keeps the panel";
        }
    }
}

// Where a trim cuts the data: not at a piece of the copy's end, so a byte
// kept or cut at the wrong side of a piece shows.
constexpr std::size_t trimmedData = 1024 * 1024 + 333;

// The bytes a trim of the fixture's data cut off, in a folder of their own.
const std::string& CutFile(const std::string& data) {
    // Both are statics, so the folder and the file are made on the first call and last until the
    // program ends. Later calls ignore `data` and return the same path, so callers must pass the
    // same content each time; here that is Headerless().
    static TempDir dir;
    static const std::string path = [&] {
        // From offset 1,048,909 to the end, which is 548,531 bytes.
        testing::WriteFileBytes(dir.File("cut.bin"), data.substr(trimmedData));
        return dir.File("cut.bin");
    }();
    return path;
}

// Giving a header and taking it off, cutting a file short and putting the
// cut bytes back, each from the file it takes and to the file it leaves; all
// put a new file in the old one's place.
struct Operation {
    const char* name;
    // The ROM's content before the run, made from the headerless data; `after` gives what it must
    // be once the run succeeds. Tests write the one and compare with the other.
    std::function<std::string(const std::string& data)> before;
    std::function<std::string(const std::string& data)> after;
    std::function<void(FieldPanel&, const std::string& rom, FileSystem&)> run;
};
// The entries form two pairs of opposites: ADDHEADER and REMOVEHEADER, TRIM and APPEND. In each
// pair the `before` of one is the `after` of the other. The file system is an argument of `run`,
// so that a test can pass one that fails.
const Operation operations[] = {
    {"ADDHEADER", [](const std::string& data) { return data; },
     [](const std::string& data) { return inesHeader + data; },
     [](FieldPanel& panel, const std::string& rom, FileSystem& files) {
         AddHeader(panel, rom, files);
     }},
    {"REMOVEHEADER", [](const std::string& data) { return inesHeader + data; },
     [](const std::string& data) { return data; },
     [](FieldPanel&, const std::string& rom, FileSystem& files) { RemoveHeader(rom, files); }},
    {"TRIM", [](const std::string& data) { return inesHeader + data; },
     [](const std::string& data) { return inesHeader + data.substr(0, trimmedData); },
     [](FieldPanel&, const std::string& rom, FileSystem& files) {
         // The size is that of the whole file to be left, so the 16 header bytes count along with
         // the data.
         TrimRom(rom, 16 + trimmedData, files);
     }},
    {"APPEND", [](const std::string& data) { return inesHeader + data.substr(0, trimmedData); },
     [](const std::string& data) { return inesHeader + data; },
     [](FieldPanel&, const std::string& rom, FileSystem& files) {
         // `run` is not handed the data, so it is built again; Headerless() returns the same bytes
         // as the fixture holds.
         std::string data = Headerless();
         std::string cut = data.substr(trimmedData);
         // Opened through SystemFiles() and not through `files`, so that the write limits and
         // refused calls a test sets up do not strike this source file.
         std::unique_ptr<OpenFile> cutFile = SystemFiles().Open(CutFile(data), FileAccess::read);
         // The size and CRC-32 passed along are those of the cut bytes alone, not of the ROM they
         // are added to.
         AppendCut(rom, *cutFile,
                   {cut.size(),
                    BytesCrc32({reinterpret_cast<const std::uint8_t*>(cut.data()), cut.size()})},
                   files);
     }},
};

// A replacement is a new file, which by default belongs to the caller and has a mode cut down by
// the umask, so each operation has to carry over what the old file had.
TEST(AddHeader, KeepsTheOwnerGroupAndPermissions) {
    for (const Operation& operation : operations) {
        // 0444 gives nobody write permission, so unless run as root the operation must manage with
        // reading the old file and replacing its name. The trace shows the mode in decimal: 0640
        // appears as 416.
        for (mode_t mode : {0600u, 0640u, 0444u, 0755u}) {
            SCOPED_TRACE(std::string(operation.name) + " " + std::to_string(mode));
            Fixture f;
            testing::WriteFileBytes(f.rom, operation.before(f.data));
            // The content is written first, since an ordinary user could not open a file set to
            // 0444 for writing.
            ASSERT_EQ(::chmod(f.rom.c_str(), mode), 0);
            // Root may give the file away; anyone else keeps their own.
            uid_t owner = ::geteuid() == 0 ? 4321 : ::geteuid();
            gid_t group = ::geteuid() == 0 ? 8765 : ::getegid();
            ASSERT_EQ(::chown(f.rom.c_str(), owner, group), 0);
            struct stat old {};
            ASSERT_EQ(::stat(f.rom.c_str(), &old), 0);
            FieldPanel panel;
            FillPanel(panel);
            operation.run(panel, f.rom, SystemFiles());
            struct stat now {};
            ASSERT_EQ(::stat(f.rom.c_str(), &now), 0);
            // Old and new exist side by side until the rename, so their inode numbers must differ;
            // the same number would mean that the old file was written in place.
            EXPECT_NE(now.st_ino, old.st_ino) << "a new file took its place";
            EXPECT_EQ(now.st_uid, owner);
            EXPECT_EQ(now.st_gid, group);
            // The mask keeps the permission, set-user-ID, set-group-ID and sticky bits and drops
            // the file type, which st_mode also carries.
            EXPECT_EQ(now.st_mode & 07777, mode);
            EXPECT_EQ(testing::ReadFileBytes(f.rom), operation.after(f.data));
        }
    }
}

// Where the system would not let the new file have the old one's owner (a
// file of another user in this user's folder), none is made.
TEST(AddHeader, MakesNoFileThatWouldNotKeepTheOwner) {
    // The system's files, but a new file beside the ROM would get another owner.
    class NewOwner final : public ForwardingFile {
      public:
        using ForwardingFile::ForwardingFile;
        // Reports the real status with the owner one higher, as if the system had given the new
        // file to another user. Nothing on disk changes, so the test needs neither root nor a
        // second account.
        FileStatus status() const override {
            FileStatus status = ForwardingFile::status();
            status.owner += 1;
            return status;
        }
    };
    // Passes calls on to the system's files and wraps only what CreateBeside returns. The old ROM
    // therefore still shows its true owner, and the two files disagree.
    class Files final : public FileSystem {
      public:
        std::unique_ptr<OpenFile> Open(const std::string& path, FileAccess access) override {
            return SystemFiles().Open(path, access);
        }
        std::unique_ptr<OpenFile> OpenIfExists(const std::string& path,
                                               FileAccess access) override {
            return SystemFiles().OpenIfExists(path, access);
        }
        bool Exists(const std::string& path) override { return SystemFiles().Exists(path); }
        std::string FinalPath(const std::string& path) override {
            return SystemFiles().FinalPath(path);
        }
        int List(const std::string& folder,
                 const std::function<void(std::string_view, bool)>& each) override {
            return SystemFiles().List(folder, each);
        }
        std::unique_ptr<OpenFile> CreateBeside(const std::string& path) override {
            return std::make_unique<NewOwner>(SystemFiles().CreateBeside(path));
        }
        void Rename(const std::string& from, const std::string& to) override {
            SystemFiles().Rename(from, to);
        }
        void Move(const std::string& from, const std::string& to) override {
            SystemFiles().Move(from, to);
        }
        bool MakeFolder(const std::string& path) override { return SystemFiles().MakeFolder(path); }
        bool RemoveEmptyFolder(const std::string& path) override {
            return SystemFiles().RemoveEmptyFolder(path);
        }
        void Remove(const std::string& path) override { SystemFiles().Remove(path); }
        void SyncFolderOf(const std::string& path) override { SystemFiles().SyncFolderOf(path); }
        NameLimits LimitsIn(const std::string& folder) override {
            return SystemFiles().LimitsIn(folder);
        }
    } files;
    Fixture f;
    auto before = testing::Snapshot(f.dir.path());
    FieldPanel panel;
    FillPanel(panel);
    try {
        AddHeader(panel, f.rom, files);
        ADD_FAILURE() << "not refused";
    } catch (const FileError& error) {
        // The owner named is the old file's. This process created that file, so it is the
        // effective user.
        EXPECT_NE(
            error.text().find("A new file here cannot keep owner " + std::to_string(::geteuid())),
            std::string::npos)
            << error.text();
    }
    // The new file had already been made when its owner was found to be wrong, so an equal
    // snapshot also shows that it was removed again.
    EXPECT_EQ(testing::Snapshot(f.dir.path()), before);
}

// Crosses each operation with a failure at the write, the sync, the close and the rename.
// Whichever step fails, the error must give the system's reason and say that the old file is kept,
// and the folder must look as before, with no new file left in it.
TEST(AddHeader, AFailureLeavesTheOldFileByteForByte) {
    struct Case {
        const char* name;
        // How many bytes can be written before writing fails. UINT64_MAX is no limit in practice,
        // and UINT64_MAX - 1 is a mark that the loop below replaces with a real number.
        std::uint64_t writeLimit;  // counted back from the new file's end when above it
        int refusal;
        // The call that fails with `refusal`; empty where the write limit causes the failure.
        const char* refused;
    };
    // The limit part way through the data, 1,048,676 bytes, is below the smallest new file, TRIM's
    // with 1,048,925, so it strikes inside the data for all the operations.
    const Case cases[] = {
        {"a full disk at once", 0, ENOSPC, ""},
        {"a full disk within the first 16 bytes", 10, ENOSPC, ""},
        {"a full disk part way through the data", 1024 * 1024 + 100, ENOSPC, ""},
        {"a file size limit at the last byte", UINT64_MAX - 1, EFBIG, ""},
        {"a sync that fails", UINT64_MAX, EIO, "Sync"},
        {"a close that fails", UINT64_MAX, EDQUOT, "Close"},
        {"a rename that fails", UINT64_MAX, EIO, "Rename"},
    };
    for (const Operation& operation : operations) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(operation.name) + ": " + c.name);
            Fixture f;
            testing::WriteFileBytes(f.rom, operation.before(f.data));
            auto before = testing::Snapshot(f.dir.path());
            TestFiles files;
            // Worked out here because the new file's size differs between operations. ADDHEADER
            // makes 1,597,456 bytes, so its limit is 1,597,455 and only the very last byte is
            // refused.
            files.writeLimit =
                c.writeLimit == UINT64_MAX - 1 ? operation.after(f.data).size() - 1 : c.writeLimit;
            files.refusal = c.refusal;
            if (*c.refused != '\0') {
                files.refused = {c.refused};
            }
            FieldPanel panel;
            FillPanel(panel);
            try {
                operation.run(panel, f.rom, files);
                ADD_FAILURE() << "not refused";
            } catch (const FileError& error) {
                EXPECT_NE(error.text().find(std::strerror(c.refusal)), std::string::npos)
                    << error.text();
                EXPECT_NE(error.text().find("the old file is kept as it was"), std::string::npos)
                    << error.text();
            }
            EXPECT_EQ(testing::Snapshot(f.dir.path()), before);
            // The other operations ignore the panel, so this tells something for ADDHEADER alone,
            // which may reset it only after a success.
            EXPECT_EQ(panel.prg(), "8");
        }
    }
}

// The copy is made from the file that was read; a file put in its place
// meanwhile is not replaced by it.
TEST(AddHeader, ReplacesNoFileThatTookTheNameWhileItCopied) {
    Fixture f;
    // Puts another file under the ROM's name when the new file is made, after the old one was
    // opened and before the rename. From then on the open file and the name stand for two
    // different files.
    struct Swapping final : FileSystem {
        Fixture& f;
        bool swapped = false;
        explicit Swapping(Fixture& fixture) : f(fixture) {}
        std::unique_ptr<OpenFile> Open(const std::string& path, FileAccess access) override {
            return SystemFiles().Open(path, access);
        }
        std::unique_ptr<OpenFile> OpenIfExists(const std::string& path,
                                               FileAccess access) override {
            return SystemFiles().OpenIfExists(path, access);
        }
        bool Exists(const std::string& path) override { return SystemFiles().Exists(path); }
        std::string FinalPath(const std::string& path) override {
            return SystemFiles().FinalPath(path);
        }
        int List(const std::string& folder,
                 const std::function<void(std::string_view, bool)>& each) override {
            return SystemFiles().List(folder, each);
        }
        std::unique_ptr<OpenFile> CreateBeside(const std::string& path) override {
            // Another program puts its own file in the ROM's place.
            testing::WriteFileBytes(f.dir.File("Other.bin"), "another file");
            // Renaming puts a different file under the name, where writing into the ROM would have
            // kept the same one. It also uses up Other.bin, so the folder is back to one entry.
            fs::rename(f.dir.File("Other.bin"), f.rom);
            swapped = true;
            return SystemFiles().CreateBeside(path);
        }
        void Rename(const std::string& from, const std::string& to) override {
            SystemFiles().Rename(from, to);
        }
        void Move(const std::string& from, const std::string& to) override {
            SystemFiles().Move(from, to);
        }
        bool MakeFolder(const std::string& path) override { return SystemFiles().MakeFolder(path); }
        bool RemoveEmptyFolder(const std::string& path) override {
            return SystemFiles().RemoveEmptyFolder(path);
        }
        void Remove(const std::string& path) override { SystemFiles().Remove(path); }
        void SyncFolderOf(const std::string& path) override { SystemFiles().SyncFolderOf(path); }
        NameLimits LimitsIn(const std::string& folder) override {
            return SystemFiles().LimitsIn(folder);
        }
    } files(f);
    FieldPanel panel;
    FillPanel(panel);
    EXPECT_THROW(AddHeader(panel, f.rom, files), FileError);
    // Shows that the swap took place; a FileError thrown before CreateBeside would satisfy the
    // check above and prove nothing about it.
    ASSERT_TRUE(files.swapped);
    EXPECT_EQ(testing::ReadFileBytes(f.rom), "another file");
    EXPECT_EQ(std::distance(fs::directory_iterator(f.dir.path()), fs::directory_iterator()), 1);
}

// The result is compared with the file's own text from offset 16 on, so what follows the header
// counts as content whatever the header says about it.
TEST(RemoveHeader, TakesOffTheSixteenBytesAndKeepsEverythingAfterThem) {
    // Byte 6 bit 2: a trainer of 512 bytes follows the header; it is part of
    // the content and stays. An NES 2.0 header, a header alone before one
    // byte, and a link, whose file is the one replaced.
    const std::string trainer(512, '\x77');
    const std::string trainerHeader("NES\x1a\x01\x01\x04\x00\0\0\0\0\0\0\0\0", 16);
    // Bits 2 and 3 of byte 7 (0x08) mark NES 2.0. Some of the last eight bytes are set too, so a
    // returned header that lost its tail would show.
    const std::string nes20Header("NES\x1a\x02\x01\x41\x08\x10\0\x07\0\x01\0\0\x01", 16);
    struct Case {
        const char* name;
        std::string file;
        bool throughLink;
    };
    const std::string data = Headerless();
    const Case cases[] = {
        {"an iNES header", inesHeader + data, false},
        {"a trainer after the header", trainerHeader + trainer + data, false},
        {"an NES 2.0 header", nes20Header + data, false},
        {"one byte after the header", inesHeader + "x", false},
        {"a link to the ROM", inesHeader + data, true},
    };
    for (const Case& c : cases) {
        for (bool dry : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (dry ? ", dry run" : ""));
            TempDir dir;
            std::string rom = dir.File("Game.nes");
            testing::WriteFileBytes(rom, c.file);
            std::string named = rom;
            // Only the path given to RemoveHeader changes; the checks go on reading `rom`, the
            // real file.
            if (c.throughLink) {
                named = dir.File("Link.nes");
                fs::create_symlink("Game.nes", named);
            }
            DryRun dryRun;
            HeaderRewrite removed =
                RemoveHeader(named, dry ? static_cast<FileSystem&>(dryRun) : SystemFiles());
            EXPECT_EQ(removed.finalPath, fs::canonical(rom).string());
            EXPECT_EQ(Text(removed.header), c.file.substr(0, 16));
            EXPECT_EQ(removed.sizeBefore, c.file.size());
            // For the case with one byte after the header this is 17 before and 1 after, the least
            // that may be left.
            EXPECT_EQ(removed.sizeAfter, c.file.size() - 16);
            // The dry run returns the same path, header and sizes as the real one; only the file
            // on disk tells them apart.
            if (dry) {
                EXPECT_EQ(testing::ReadFileBytes(rom), c.file) << "the dry run wrote";
            } else {
                EXPECT_EQ(testing::ReadFileBytes(rom), c.file.substr(16));
            }
            if (c.throughLink) {
                EXPECT_TRUE(fs::is_symlink(named));
            }
            // The link lies in the ROM's own folder here, so it counts as a second entry.
            EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()),
                      c.throughLink ? 2 : 1)
                << "nothing is left beside it";
        }
    }
}

// The fixture starts without a header, so the first case changes nothing, while the hard link case
// has to write one first, or the missing signature could be the reason given.
TEST(RemoveHeader, RefusesWhatItMustNotReplaceAndChangesNothing) {
    struct Case {
        const char* name;
        std::function<void(Fixture&)> make;
        std::string reason;
    };
    const Case cases[] = {
        {"a headerless file", [](Fixture&) {}, "Does not start with the iNES signature"},
        {"a damaged signature",
         [](Fixture& f) {
             // Only the fourth byte changes, from 0x1a to 0, and the file's length stays the same.
             // The length 4 is given because the string would otherwise end before that zero.
             testing::WriteFileBytes(f.rom,
                                     std::string("NES\0", 4) + inesHeader.substr(4) + f.data);
         },
         "Does not start with the iNES signature"},
        {"an empty file", [](Fixture& f) { testing::WriteFileBytes(f.rom, ""); },
         "Does not start with the iNES signature"},
        {"a header and nothing after it",
         [](Fixture& f) { testing::WriteFileBytes(f.rom, inesHeader); },
         "Holds nothing after its header"},
        {"a second hard link",
         [](Fixture& f) {
             testing::WriteFileBytes(f.rom, inesHeader + f.data);
             fs::create_hard_link(f.rom, f.dir.File("Copy.nes"));
         },
         "Has 2 hard links"},
        {"a missing file", [](Fixture& f) { fs::remove(f.rom); }, "No such file or directory"},
        {"a folder",
         [](Fixture& f) {
             fs::remove(f.rom);
             fs::create_directory(f.rom);
         },
         "Is a directory"},
    };
    for (const Case& c : cases) {
        for (bool dry : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (dry ? ", dry run" : ""));
            Fixture f;
            c.make(f);
            auto before = testing::Snapshot(f.dir.path());
            DryRun dryRun;
            try {
                RemoveHeader(f.rom, dry ? static_cast<FileSystem&>(dryRun) : SystemFiles());
                ADD_FAILURE() << "not refused";
            } catch (const FileError& error) {
                EXPECT_NE(error.text().find(c.reason), std::string::npos) << error.text();
            }
            EXPECT_EQ(testing::Snapshot(f.dir.path()), before);
        }
    }
}

// The system's files, but `change` runs as the new file is made: after the
// old one is open and found where it was, before its content is copied.
class ChangedWhileCopied final : public FileSystem {
  public:
    // `change` must hold something callable, since an empty std::function throws when it is
    // called, and whatever it captures by reference must live as long as this object is used.
    explicit ChangedWhileCopied(std::function<void()> change) : change_(std::move(change)) {}

    std::unique_ptr<OpenFile> Open(const std::string& path, FileAccess access) override {
        return SystemFiles().Open(path, access);
    }
    std::unique_ptr<OpenFile> OpenIfExists(const std::string& path, FileAccess access) override {
        return SystemFiles().OpenIfExists(path, access);
    }
    bool Exists(const std::string& path) override { return SystemFiles().Exists(path); }
    std::string FinalPath(const std::string& path) override {
        return SystemFiles().FinalPath(path);
    }
    int List(const std::string& folder,
             const std::function<void(std::string_view name, bool folder)>& each) override {
        return SystemFiles().List(folder, each);
    }
    std::unique_ptr<OpenFile> CreateBeside(const std::string& path) override {
        change_();
        return SystemFiles().CreateBeside(path);
    }
    void Rename(const std::string& from, const std::string& to) override {
        SystemFiles().Rename(from, to);
    }
    void Move(const std::string& from, const std::string& to) override {
        SystemFiles().Move(from, to);
    }
    bool MakeFolder(const std::string& path) override { return SystemFiles().MakeFolder(path); }
    bool RemoveEmptyFolder(const std::string& path) override {
        return SystemFiles().RemoveEmptyFolder(path);
    }
    void Remove(const std::string& path) override { SystemFiles().Remove(path); }
    void SyncFolderOf(const std::string& path) override { SystemFiles().SyncFolderOf(path); }
    NameLimits LimitsIn(const std::string& folder) override {
        return SystemFiles().LimitsIn(folder);
    }

  private:
    std::function<void()> change_;
};

// What EXPECT checked binds the copy: a ROM truncated, rewritten or grown in
// place while it is copied keeps its name, and nothing takes its place.
TEST(AddHeader, RefusesACopyOfOtherContentThanTheCheckedOne) {
    // Its bytes after the first 16 have the standard check value CBF43926 as CRC-32.
    const std::string data = "no header, data:123456789";
    // Differs in the last byte alone, so the size stays 25 and only the CRC-32 can tell.
    const std::string rewritten = "no header, data:123456780";
    struct Case {
        std::string name;
        std::string changedTo;  // "" when nothing changes
        std::string refusal;    // "" when the header is given
    };
    // The sizes in these messages count the whole file, while the CRC-32 leaves out the first 16
    // bytes: for the file truncated to 20 bytes it is the CRC-32 of "1234".
    for (const Case& c : {
             Case{"unchanged", "", ""},
             Case{"truncated", data.substr(0, 20),
                  "changed while it was copied: 20 bytes, CRC-32 9BE3E0A3 after the first 16"},
             Case{"rewritten, the same size", rewritten,
                  "changed while it was copied: 25 bytes, CRC-32 B2288182 after the first 16"},
             Case{"grown", data + "0",
                  "changed while it was copied: 26 bytes, CRC-32 261DAEE5 after the first 16"},
         }) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string rom = dir.File("Game.bin");
        testing::WriteFileBytes(rom, data);
        // `c` and `rom` are captured by reference, which holds because `files` ends with the same
        // turn of the loop.
        ChangedWhileCopied files([&] {
            if (!c.changedTo.empty()) {
                testing::WriteFileBytes(rom, c.changedTo);  // in place: the same file
            }
        });
        FieldPanel panel;
        FillPanel(panel);
        // The size is that of the whole file, 16 + 9 = 25, though the CRC-32 covers only
        // "123456789".
        const CheckedContent checked{data.size(), 0xCBF43926};
        if (c.refusal.empty()) {
            // With nothing changed the copy must go through; otherwise a check that refused
            // everything would pass the other cases.
            AddHeader(panel, rom, files, checked);
            EXPECT_EQ(testing::ReadFileBytes(rom), inesHeader + data);
            continue;
        }
        try {
            AddHeader(panel, rom, files, checked);
            ADD_FAILURE() << "a copy of other content took the ROM's place";
        } catch (const FileError& error) {
            EXPECT_NE(error.text().find(c.refusal), std::string::npos) << error.text();
            EXPECT_NE(error.text().find("where EXPECT checked 25 bytes, CRC-32 CBF43926"),
                      std::string::npos)
                << error.text();
        }
        // The ROM holds what the change wrote, not the first content: a refusal does not undo what
        // another writer did.
        EXPECT_EQ(testing::ReadFileBytes(rom), c.changedTo) << "the ROM keeps its name and bytes";
        EXPECT_EQ(testing::Snapshot(dir.path()).size(), 1u) << "no new file is left";
    }
}

// A trim reads what it cuts off too: EXPECT binds the whole file, and the
// cut bytes are the ones its undo puts back.
TEST(TrimRom, RefusesACopyOfOtherContentThanTheCheckedOne) {
    const std::string data = "no header, data:123456789";  // CRC-32 CBF43926 after 16 bytes
    struct Case {
        std::string name;
        std::string changedTo;  // "" when nothing changes
    };
    // Trimming to 20 keeps the first 16 bytes and "1234" and cuts "56789". The last case leaves
    // exactly the bytes to be kept, so a check of the kept part alone would find nothing wrong; it
    // must be refused because the five cut bytes are gone.
    for (const Case& c :
         {Case{"unchanged", ""}, Case{"a cut byte rewritten", data.substr(0, 24) + "0"},
          Case{"a kept byte rewritten", "no header, data:023456789"},
          Case{"truncated to what it keeps", data.substr(0, 20)}}) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string rom = dir.File("Game.nes");
        testing::WriteFileBytes(rom, data);
        ChangedWhileCopied files([&] {
            if (!c.changedTo.empty()) {
                testing::WriteFileBytes(rom, c.changedTo);
            }
        });
        const CheckedContent checked{data.size(), 0xCBF43926};
        if (c.changedTo.empty()) {
            TrimRom(rom, 20, files, checked);
            EXPECT_EQ(testing::ReadFileBytes(rom), data.substr(0, 20));
            continue;
        }
        try {
            TrimRom(rom, 20, files, checked);
            ADD_FAILURE() << "a copy of other content took the ROM's place";
        } catch (const FileError& error) {
            EXPECT_NE(error.text().find("changed while it was copied"), std::string::npos)
                << error.text();
        }
        EXPECT_EQ(testing::ReadFileBytes(rom), c.changedTo) << "the ROM keeps its name and bytes";
        EXPECT_EQ(testing::Snapshot(dir.path()).size(), 1u) << "no new file is left";
    }
}

}  // namespace
}  // namespace ombrix
