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
#include "panel/field_panel.h"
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
    std::string data;
    for (std::size_t i = 0; i < 1536 * 1024 + 24 * 1024; ++i) {
        data += static_cast<char>((i * 7 + i / 251) % 256);
    }
    data[0] = 'N';  // close to the signature, but not it
    data[1] = 'E';
    data[2] = 'S';
    data[3] = '\0';
    return data;
}

std::string Text(const HeaderBytes& header) {
    return {header.begin(), header.end()};
}

// Mapper 4, PRG 8, CHR 16, vertical mirroring and a battery: an iNES panel.
void FillPanel(FieldPanel& panel) {
    panel.SetMapper("4");
    panel.SetPrg("8");
    panel.SetChrs("16");
    panel.SetVm(true);
    panel.SetBat(true);
}
const std::string inesHeader("NES\x1a\x08\x10\x43\x00\0\0\0\0\0\0\0\0", 16);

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
             panel.SetMapper("268");
             panel.SetNes20(Nes20Field::submapper, "1");
             panel.SetNes20(Nes20Field::prgNvram, "8192");
             panel.SetNes20(Nes20Field::timing, "1");
         },
         std::string("NES\x1a\x08\x10\xC3\x08\x11\0\x70\0\x01\0\0\0", 16)},
        {"a mapper iNES cannot hold",
         [](FieldPanel& panel) {
             FillPanel(panel);
             panel.SetMapper("268");
         },
         ""},
        {"an NES 2.0 field on an iNES panel",
         [](FieldPanel& panel) {
             FillPanel(panel);
             panel.SetNes20(Nes20Field::submapper, "1");
         },
         ""},
        {"a PRG count no header byte holds",
         [](FieldPanel& panel) {
             FillPanel(panel);
             panel.SetPrg("300");
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FieldPanel panel;
        c.fill(panel);
        if (c.header.empty()) {
            EXPECT_THROW(FreshHeader(panel), Overflow);
        } else {
            EXPECT_EQ(Text(FreshHeader(panel)), c.header);
        }
    }
}

struct Fixture {
    TempDir dir;
    std::string rom = dir.File("Game.bin");
    std::string data = Headerless();

    Fixture() { testing::WriteFileBytes(rom, data); }
};

TEST(AddHeader, PutsTheHeaderInFrontOfTheOldContentAndResetsThePanel) {
    Fixture f;
    FieldPanel panel;
    FillPanel(panel);
    AddedHeader added = AddHeader(panel, f.rom);
    EXPECT_EQ(testing::ReadFileBytes(f.rom), inesHeader + f.data);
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
    fs::create_symlink("../Game.bin", link);
    FieldPanel panel;
    FillPanel(panel);
    AddedHeader added = AddHeader(panel, link);
    EXPECT_EQ(added.finalPath, fs::canonical(f.rom).string());
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), "../Game.bin");
    EXPECT_EQ(testing::ReadFileBytes(f.rom), inesHeader + f.data);
    // The new file was made beside the real one, not beside the link.
    EXPECT_EQ(std::distance(fs::directory_iterator(f.dir.File("links")), fs::directory_iterator()),
              1);
}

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
            auto before = testing::Snapshot(f.dir.path());
            FieldPanel panel;
            FillPanel(panel);
            DryRun dryRun;
            try {
                AddHeader(panel, f.rom, dry ? static_cast<FileSystem&>(dryRun) : SystemFiles());
                ADD_FAILURE() << "not refused";
            } catch (const FileError& error) {
                EXPECT_NE(error.text().find(c.reason), std::string::npos) << error.text();
            }
            EXPECT_EQ(testing::Snapshot(f.dir.path()), before);
            EXPECT_EQ(panel.prg(), "8") << "a refused write keeps the panel";
        }
    }
}

TEST(AddHeader, KeepsTheOwnerGroupAndPermissions) {
    for (mode_t mode : {0600u, 0640u, 0444u, 0755u}) {
        SCOPED_TRACE(mode);
        Fixture f;
        ASSERT_EQ(::chmod(f.rom.c_str(), mode), 0);
        // Root may give the file away; anyone else keeps their own.
        uid_t owner = ::geteuid() == 0 ? 4321 : ::geteuid();
        gid_t group = ::geteuid() == 0 ? 8765 : ::getegid();
        ASSERT_EQ(::chown(f.rom.c_str(), owner, group), 0);
        struct stat old {};
        ASSERT_EQ(::stat(f.rom.c_str(), &old), 0);
        FieldPanel panel;
        FillPanel(panel);
        AddHeader(panel, f.rom);
        struct stat now {};
        ASSERT_EQ(::stat(f.rom.c_str(), &now), 0);
        EXPECT_NE(now.st_ino, old.st_ino) << "a new file took its place";
        EXPECT_EQ(now.st_uid, owner);
        EXPECT_EQ(now.st_gid, group);
        EXPECT_EQ(now.st_mode & 07777, mode);
        EXPECT_EQ(testing::ReadFileBytes(f.rom), inesHeader + f.data);
    }
}

// Where the system would not let the new file have the old one's owner (a
// file of another user in this user's folder), none is made.
TEST(AddHeader, MakesNoFileThatWouldNotKeepTheOwner) {
    // The system's files, but a new file beside the ROM would get another owner.
    class NewOwner final : public OpenFile {
      public:
        explicit NewOwner(std::unique_ptr<OpenFile> file)
            : OpenFile(file->path()), file_(std::move(file)) {}
        std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> bytes) override {
            return file_->ReadAt(offset, bytes);
        }
        std::size_t ReadNext(std::span<char> bytes) override { return file_->ReadNext(bytes); }
        void WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
            file_->WriteAt(offset, bytes);
        }
        void Truncate(std::uint64_t length) override { file_->Truncate(length); }
        void Sync() override { file_->Sync(); }
        void Close() override { file_->Close(); }
        std::uint64_t size() const override { return file_->size(); }
        bool regular() const override { return file_->regular(); }
        FileIdentity identity() const override { return file_->identity(); }
        FileStamp stamp() const override { return file_->stamp(); }
        FileStatus status() const override {
            FileStatus status = file_->status();
            status.owner += 1;
            return status;
        }

      private:
        std::unique_ptr<OpenFile> file_;
    };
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
        void Remove(const std::string& path) override { SystemFiles().Remove(path); }
        void SyncFolderOf(const std::string& path) override { SystemFiles().SyncFolderOf(path); }
    } files;
    Fixture f;
    auto before = testing::Snapshot(f.dir.path());
    FieldPanel panel;
    FillPanel(panel);
    try {
        AddHeader(panel, f.rom, files);
        ADD_FAILURE() << "not refused";
    } catch (const FileError& error) {
        EXPECT_NE(
            error.text().find("A new file here cannot keep owner " + std::to_string(::geteuid())),
            std::string::npos)
            << error.text();
    }
    EXPECT_EQ(testing::Snapshot(f.dir.path()), before);
}

TEST(AddHeader, AFailureLeavesTheOldFileByteForByte) {
    struct Case {
        const char* name;
        std::uint64_t writeLimit;
        int refusal;
        const char* refused;
    };
    const Case cases[] = {
        {"a full disk at once", 0, ENOSPC, ""},
        {"a full disk within the header", 10, ENOSPC, ""},
        {"a full disk part way through the data", 1024 * 1024 + 100, ENOSPC, ""},
        {"a file size limit at the last byte", 1536 * 1024 + 24 * 1024 + 15, EFBIG, ""},
        {"a sync that fails", UINT64_MAX, EIO, "Sync"},
        {"a close that fails", UINT64_MAX, EDQUOT, "Close"},
        {"a rename that fails", UINT64_MAX, EIO, "Rename"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        auto before = testing::Snapshot(f.dir.path());
        TestFiles files;
        files.writeLimit = c.writeLimit;
        files.refusal = c.refusal;
        if (*c.refused != '\0') {
            files.refused = {c.refused};
        }
        FieldPanel panel;
        FillPanel(panel);
        try {
            AddHeader(panel, f.rom, files);
            ADD_FAILURE() << "not refused";
        } catch (const FileError& error) {
            EXPECT_NE(error.text().find(std::strerror(c.refusal)), std::string::npos)
                << error.text();
            EXPECT_NE(error.text().find("the old file is kept as it was"), std::string::npos)
                << error.text();
        }
        EXPECT_EQ(testing::Snapshot(f.dir.path()), before);
        EXPECT_EQ(panel.prg(), "8");
    }
}

// The copy is made from the file that was read; a file put in its place
// meanwhile is not replaced by it.
TEST(AddHeader, ReplacesNoFileThatTookTheNameWhileItCopied) {
    Fixture f;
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
            fs::rename(f.dir.File("Other.bin"), f.rom);
            swapped = true;
            return SystemFiles().CreateBeside(path);
        }
        void Rename(const std::string& from, const std::string& to) override {
            SystemFiles().Rename(from, to);
        }
        void Remove(const std::string& path) override { SystemFiles().Remove(path); }
        void SyncFolderOf(const std::string& path) override { SystemFiles().SyncFolderOf(path); }
    } files(f);
    FieldPanel panel;
    FillPanel(panel);
    EXPECT_THROW(AddHeader(panel, f.rom, files), FileError);
    ASSERT_TRUE(files.swapped);
    EXPECT_EQ(testing::ReadFileBytes(f.rom), "another file");
    EXPECT_EQ(std::distance(fs::directory_iterator(f.dir.path()), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace ombrix
