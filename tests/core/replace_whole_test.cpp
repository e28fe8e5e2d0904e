#include "core/replace_whole.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/dry_run.h"
#include "core/failure.h"
#include "core/file_handle.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

namespace ombrix {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::TestFiles;

const std::string oldText = "REM an older file\r\n" + std::string(900, 'o') + "\r\n";
const std::string newText = "REM the new file\r\n" + std::string(500, 'n') + "\r\n";

// What a failure at one step leaves: the old file byte for byte, or the new
// one whole, and nothing else beside it.
struct FaultCase {
    const char* name;
    std::uint64_t writeLimit;  // bytes the disk takes
    int refusal;
    const char* refused;  // a kind of call that fails, or ""
    bool newInPlace;      // the failure came after the rename
};

const FaultCase faultCases[] = {
    {"a full disk at once", 0, ENOSPC, "", false},
    {"a full disk part way", 100, ENOSPC, "", false},
    {"a file size limit part way", 300, EFBIG, "", false},
    {"a sync that fails", UINT64_MAX, EIO, "Sync", false},
    {"a close that fails", UINT64_MAX, EDQUOT, "Close", false},
    {"a rename that fails", UINT64_MAX, EIO, "Rename", false},
    {"a folder sync that fails", UINT64_MAX, EIO, "SyncFolderOf", true},
};

TEST(ReplaceWhole, AFailureLeavesTheOldFileOrTheNewWholeAndSaysWhich) {
    for (const FaultCase& c : faultCases) {
        for (bool hadFile : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (hadFile ? ", over an old file" : ", a new file"));
            TempDir dir;
            std::string path = dir.File("fix.crs");
            if (hadFile) {
                testing::WriteFileBytes(path, oldText);
            }
            auto before = testing::Snapshot(dir.path());
            TestFiles files;
            files.writeLimit = c.writeLimit;
            files.refusal = c.refusal;
            if (*c.refused != '\0') {
                files.refused.insert(c.refused);
            }
            std::string said;
            try {
                ReplaceWhole(files, path, newText);
                ADD_FAILURE() << "no failure reached the caller";
            } catch (const FileError& error) {
                EXPECT_EQ(error.path(), path);
                EXPECT_EQ(error.errorNumber(), c.refusal);
                said = error.reason();
            }
            std::string reason = std::strerror(c.refusal);
            if (c.newInPlace) {
                EXPECT_EQ(said, reason + "; the new file is in place whole");
                EXPECT_EQ(testing::Snapshot(dir.path()),
                          (std::map<std::string, std::string>{{path, newText}}));
            } else {
                EXPECT_EQ(said, hadFile ? reason + "; the old file is kept as it was" : reason);
                EXPECT_EQ(testing::Snapshot(dir.path()), before);
            }
        }
    }
}

// The new file's bytes are on the disk before it takes the name, and the
// name is on the disk before the caller hears of success: a crash in between
// leaves one whole file.
TEST(ReplaceWhole, SyncsTheFileBeforeTheRenameAndTheFolderAfter) {
    TempDir dir;
    std::string path = dir.File("sheet.txt");
    testing::WriteFileBytes(path, oldText);
    TestFiles files;
    ReplaceWhole(files, path, newText);
    EXPECT_EQ(testing::ReadFileBytes(path), newText);
    std::vector<std::string> kinds;
    for (const std::string& call : files.calls) {
        kinds.push_back(call.substr(0, call.find(' ')));
    }
    EXPECT_EQ(kinds, (std::vector<std::string>{"Exists", "CreateBeside", "WriteAt", "Sync", "Close",
                                               "Rename", "SyncFolderOf"}));
    EXPECT_EQ(files.Calls("Rename").front().find("Rename " + dir.File(".sheet.txt.")), 0u)
        << "the new file is made in the same folder";
}

TEST(ReplaceWhole, KeepsTheOldFilesPermissions) {
    TempDir dir;
    struct Case {
        const char* name;
        bool hadFile;
        mode_t mode;
    };
    mode_t mask = ::umask(022);
    ::umask(mask);
    for (const Case& c : {Case{"private", true, 0600}, Case{"read-only for others", true, 0644},
                          Case{"group-writable", true, 0664}, Case{"executable", true, 0750},
                          Case{"none before: as any new file", false, 0666 & ~mask}}) {
        SCOPED_TRACE(c.name);
        std::string path = dir.File("sheet.txt");
        fs::remove(path);
        if (c.hadFile) {
            testing::WriteFileBytes(path, oldText);
            ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
        }
        ReplaceWhole(SystemFiles(), path, newText);
        struct stat status {};
        ASSERT_EQ(::stat(path.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, c.mode);
        EXPECT_EQ(testing::ReadFileBytes(path), newText);
    }
}

// A symbolic link that someone planted where the file goes is replaced
// itself: what it leads to, even a file only root may write, is never
// written, and nothing is made where a dangling one points. Holds for root.
TEST(ReplaceWhole, ReplacesASymbolicLinkAndNeverWhatItLeadsTo) {
    struct Case {
        const char* name;
        bool targetExists;
    };
    for (const Case& c : {Case{"a link to a file", true}, Case{"a dangling link", false}}) {
        SCOPED_TRACE(c.name);
        TempDir dir, elsewhere;
        std::string target = elsewhere.File("precious");
        if (c.targetExists) {
            testing::WriteFileBytes(target, oldText);
        }
        std::string path = dir.File("fix.crs");
        fs::create_symlink(target, path);
        ReplaceWhole(SystemFiles(), path, newText);
        EXPECT_FALSE(fs::is_symlink(path));
        EXPECT_EQ(testing::ReadFileBytes(path), newText);
        std::map<std::string, std::string> untouched;
        if (c.targetExists) {
            untouched[target] = oldText;
        }
        EXPECT_EQ(testing::Snapshot(elsewhere.path()), untouched);
    }
}

// The new file's name is made from the old one's; the longest name a folder
// holds still leaves room for it.
TEST(ReplaceWhole, ANameAsLongAsAFolderHoldsIsReplacedToo) {
    TempDir dir;
    std::string path = dir.File(std::string(251, 'n') + ".txt");
    testing::WriteFileBytes(path, oldText);
    ReplaceWhole(SystemFiles(), path, newText);
    EXPECT_EQ(testing::Snapshot(dir.path()), (std::map<std::string, std::string>{{path, newText}}));
}

// The name gets a new file; another name of the old one keeps the old bytes.
TEST(ReplaceWhole, LeavesAHardLinkWithTheOldFile) {
    TempDir dir;
    std::string path = dir.File("sheet.txt");
    testing::WriteFileBytes(path, oldText);
    fs::create_hard_link(path, dir.File("other name.txt"));
    ReplaceWhole(SystemFiles(), path, newText);
    EXPECT_EQ(testing::ReadFileBytes(path), newText);
    EXPECT_EQ(testing::ReadFileBytes(dir.File("other name.txt")), oldText);
}

// The system's own refusals: a file size limit (EFBIG, as for root too), a
// missing folder, a folder where the new file would go.
TEST(ReplaceWhole, TheSystemsRefusalsLeaveTheOldFileAndNothingBesideIt) {
    TempDir dir;
    std::string path = dir.File("fix.crs");
    testing::WriteFileBytes(path, oldText);
    auto before = testing::Snapshot(dir.path());
    std::string big(8192, 'b');
    int status = testing::RunWithFileSizeLimit(4096, [&] {
        try {
            ReplaceWhole(SystemFiles(), path, big);
            return 1;
        } catch (const FileError& error) {
            return error.errorNumber() == EFBIG &&
                           error.reason() == std::string(std::strerror(EFBIG)) +
                                                 "; the old file is kept as it was"
                       ? 0
                       : 2;
        }
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(testing::Snapshot(dir.path()), before);

    for (const std::string& unusable : {dir.File("none/fix.crs"), dir.File("fix.crs/inside")}) {
        SCOPED_TRACE(unusable);
        EXPECT_THROW(ReplaceWhole(SystemFiles(), unusable, newText), FileError);
        EXPECT_EQ(testing::Snapshot(dir.path()), before);
    }
    fs::create_directory(dir.File("folder"));
    try {
        ReplaceWhole(SystemFiles(), dir.File("folder"), newText);
        ADD_FAILURE() << "a folder was replaced";
    } catch (const FileError& error) {
        EXPECT_EQ(error.errorNumber(), EISDIR);
    }
    EXPECT_TRUE(fs::is_directory(dir.File("folder")));
    EXPECT_TRUE(fs::is_empty(dir.File("folder")));
}

// A named pipe, a device node (root may make a private one) or a folder at
// the name is refused before anything is made, and also when it appears there
// while the new file is written: it stays itself and nothing is left beside it.
TEST(ReplaceWhole, NeverReplacesWhatIsNoRegularFile) {
    struct Kind {
        const char* name;
        std::function<bool(const std::string&)> make;
        std::string reason;
    };
    const std::vector<Kind> kinds{
        {"a named pipe", [](const std::string& path) { return ::mkfifo(path.c_str(), 0666) == 0; },
         "Not a regular file"},
        {"a device node",
         [](const std::string& path) {
             return ::mknod(path.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0;
         },
         "Not a regular file"},
        {"a folder", [](const std::string& path) { return ::mkdir(path.c_str(), 0777) == 0; },
         std::strerror(EISDIR)},
    };
    for (const Kind& kind : kinds) {
        for (bool meanwhile : {false, true}) {
            for (bool dry : {false, true}) {
                SCOPED_TRACE(std::string(kind.name) + (meanwhile ? ", made meanwhile" : "") +
                             (dry ? ", dry run" : ""));
                if (meanwhile && dry) {
                    continue;  // a dry run writes nothing that could race
                }
                TempDir dir;
                std::string path = dir.File("sheet.txt");
                if (!meanwhile && !kind.make(path)) {
                    std::cout << kind.name << " cannot be made here: not tried\n";
                    continue;
                }
                DryRun run;
                FileSystem& files = dry ? static_cast<FileSystem&>(run) : SystemFiles();
                bool made = !meanwhile;
                try {
                    ReplaceWhole(files, path, [&](OpenFile& file) {
                        file.WriteAt(0, {reinterpret_cast<const std::uint8_t*>(newText.data()),
                                         newText.size()});
                        made = made || kind.make(path);
                    });
                    ADD_FAILURE() << "replaced";
                } catch (const FileError& error) {
                    EXPECT_EQ(error.path(), path);
                    EXPECT_EQ(error.reason().substr(0, kind.reason.size()), kind.reason);
                }
                if (!made) {
                    continue;
                }
                struct stat status {};
                ASSERT_EQ(::lstat(path.c_str(), &status), 0);
                EXPECT_FALSE(S_ISREG(status.st_mode));
                EXPECT_EQ(testing::Snapshot(dir.path()).size(), 1u) << "a file left beside it";
            }
        }
    }
}

// What a run killed before its rename left beside a file is removed by the
// next replacement of that file, unless a running program holds it (locks
// it) or it is not one of the program's new files.
TEST(ReplaceWhole, RemovesWhatAKilledRunLeftBesideTheFile) {
    struct Case {
        const char* name;
        std::string leftover;
        bool removed;
    };
    for (const Case& c : {
             Case{"a killed run's new file", ".sheet.txt.Ab3dE5gH", true},
             Case{"one a running program holds", ".sheet.txt.Ab3dE5gH", false},
             Case{"one beside another file", ".other.txt.Ab3dE5gH", false},
             Case{"a name with a shorter tail", ".sheet.txt.notes", false},
             Case{"a folder", ".sheet.txt.Ab3dE5gH", false},
         }) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string path = dir.File("sheet.txt");
        testing::WriteFileBytes(path, oldText);
        std::string leftover = dir.File(c.leftover);
        int held = -1;
        if (std::string(c.name) == "a folder") {
            fs::create_directory(leftover);
        } else {
            testing::WriteFileBytes(leftover, newText);
        }
        if (std::string(c.name) == "one a running program holds") {
            held = ::open(leftover.c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_EQ(::flock(held, LOCK_EX), 0);
        }
        ReplaceWhole(SystemFiles(), path, newText);
        if (held >= 0) {
            ::close(held);
        }
        EXPECT_EQ(testing::ReadFileBytes(path), newText);
        EXPECT_EQ(fs::exists(leftover), !c.removed);
        EXPECT_EQ(testing::Snapshot(dir.path()).size(), c.removed ? 1u : 2u);
    }
}

// A dry run tells what the run would leave and writes nothing.
TEST(ReplaceWhole, ADryRunKeepsTheNewFileAndWritesNothing) {
    TempDir dir;
    std::string path = dir.File("sheet.txt");
    testing::WriteFileBytes(path, oldText);
    auto before = testing::Snapshot(dir.path());
    DryRun run;
    ReplaceWhole(run, path, newText);
    ReplaceWhole(run, dir.File("new.txt"), "short");
    EXPECT_EQ(testing::Snapshot(dir.path()), before);
    for (const auto& [name, bytes] :
         std::map<std::string, std::string>{{path, newText}, {dir.File("new.txt"), "short"}}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(run.Exists(name));
        FileHandle file = FileHandle::OpenForReading(name, run);
        std::string read(file.size(), '\0');
        file.ReadAt(0, {reinterpret_cast<std::uint8_t*>(read.data()), read.size()});
        EXPECT_EQ(read, bytes);
    }
    EXPECT_THROW(ReplaceWhole(run, dir.File("none/sheet.txt"), newText), FileError);
    fs::create_directory(dir.File("folder"));
    EXPECT_THROW(ReplaceWhole(run, dir.File("folder"), newText), FileError);
}

}  // namespace
}  // namespace ombrix
