// Named pipes and device nodes where a ROM, a sheet or a fix script should
// be: ombrix-run tells them by their names alone, refuses them, and never
// opens or replaces them; the same for what takes a fix script's lock name. An open is seen through
// inotify, which reports every open of a file in the watched folder, whatever its kind.
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/cli/ombrix_run_program.h"
#include "tests/support/gamedb_fixture.h"
#include "tests/support/temp_dir.h"

namespace ombrix {
namespace {

using testing::TempDir;

// The names of the files in one folder that anything opened while it watched.
class OpenWatch {
  public:
    explicit OpenWatch(const std::string& folder)
        : descriptor_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        EXPECT_GE(descriptor_, 0);
        EXPECT_GE(::inotify_add_watch(descriptor_, folder.c_str(), IN_OPEN), 0) << folder;
    }
    ~OpenWatch() { ::close(descriptor_); }
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;

    std::vector<std::string> Opened() {
        std::vector<std::string> names;
        alignas(inotify_event) std::array<char, 4096> buffer;
        for (ssize_t count; (count = ::read(descriptor_, buffer.data(), buffer.size())) > 0;) {
            for (ssize_t at = 0; at < count;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
                if (event->len > 0) {
                    names.emplace_back(event->name);
                }
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return names;
    }

  private:
    int descriptor_;
};

struct Special {
    std::string kind;
    // Makes the file at the path; false where the system does not let it.
    std::function<bool(const std::string&)> make;
};

struct Command {
    std::string name;
    std::string script;  // run from the fixture folder, or empty for `arguments`
    std::vector<std::string> arguments;
};

std::vector<Command> Commands(const TempDir& dir) {
    std::string db = testing::GameDatabaseFixturePath();
    return {
        {"a check of its folder", "", {"--check", "--db", db, dir.File("roms")}},
        {"a fix script written to it",
         "",
         {"--check", "--db", db, "--fix-script", dir.File("roms/odd.nes"), dir.File("roms/B.nes")}},
        {"an infosheet", "IS GAME roms/odd.nes", {}},
        {"a save", "SET PRG 1\r\nSAVE roms/odd.nes", {}},
        {"a clean", "CLEAN roms/odd.nes", {}},
        {"a load", "OPEN roms/odd.nes", {}},
        {"an expect", "EXPECT roms/odd.nes 4E45531A010000000000000000000000 00000000", {}},
        {"a header given", "SET PRG 1\r\nADDHEADER roms/odd.nes", {}},
    };
}

// Each command refused, the special file not opened and still itself, and
// nothing else made beside it.
void RefusedEverywhere(const Special& special) {
    for (std::size_t at = 0;; ++at) {
        TempDir dir;
        std::vector<Command> commands = Commands(dir);
        if (at == commands.size()) {
            break;
        }
        const Command& c = commands[at];
        SCOPED_TRACE(c.name + " at " + special.kind);
        ASSERT_EQ(::mkdir(dir.File("roms").c_str(), 0777), 0);
        testing::WriteFileBytes(
            dir.File("roms/B.nes"),
            testing::RomFile(testing::InesHeader(8, 16, 1, 1), testing::FixtureRomData('B')));
        if (!special.make(dir.File("roms/odd.nes"))) {
            GTEST_SKIP() << special.kind << " cannot be made here";
        }
        struct stat before {};
        ASSERT_EQ(::lstat(dir.File("roms/odd.nes").c_str(), &before), 0);
        auto names = testing::Snapshot(dir.File("roms"));
        std::vector<std::string> arguments = c.arguments;
        if (!c.script.empty()) {
            testing::WriteFileBytes(dir.File("odd.crs"), c.script);
            arguments = {dir.File("odd.crs")};
        }

        OpenWatch watch(dir.File("roms"));
        // Bounded: an open of the pipe would wait for a writer.
        testing::RunOutput run = testing::OmbrixRun(dir, arguments, "timeout 20");
        std::vector<std::string> opened = watch.Opened();

        EXPECT_NE(run.status, 0);
        EXPECT_NE(run.status, 124) << "waited on the file";
        EXPECT_NE((run.out + run.err).find("odd.nes: Not a regular file"), std::string::npos)
            << run.out << run.err;
        EXPECT_EQ(std::count(opened.begin(), opened.end(), "odd.nes"), 0) << "opened it";
        struct stat after {};
        ASSERT_EQ(::lstat(dir.File("roms/odd.nes").c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino) << "replaced it";
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(testing::Snapshot(dir.File("roms")), names);
    }
}

TEST(SpecialFiles, ANamedPipeIsRefusedByItsNameAndNeverOpened) {
    RefusedEverywhere({"a named pipe",
                       [](const std::string& path) { return ::mkfifo(path.c_str(), 0666) == 0; }});
}

// A private node with the numbers of the null device: were it opened or
// written, no real device would be touched.
TEST(SpecialFiles, ADeviceNodeIsRefusedByItsNameAndNeverOpened) {
    RefusedEverywhere({"a device node", [](const std::string& path) {
                           return ::mknod(path.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0;
                       }});
}

// A fix script's lock name taken by a user's file, a pipe or a folder: the
// check says so, naming the lock file, writes no script and keeps the thing.
TEST(SpecialFiles, ALockNameTakenBySomethingElseIsNamedAndKept) {
    const std::vector<std::pair<Special, std::string>> cases{
        {{"notes",
          [](const std::string& path) {
              testing::WriteFileBytes(path, "my notes\n");
              return true;
          }},
         "Holds 9 bytes"},
        {{"a named pipe",
          [](const std::string& path) { return ::mkfifo(path.c_str(), 0666) == 0; }},
         "Not a regular file"},
        {{"a folder", [](const std::string& path) { return ::mkdir(path.c_str(), 0777) == 0; }},
         "Is a directory"},
    };
    for (const auto& [special, reason] : cases) {
        SCOPED_TRACE(special.kind);
        TempDir dir;
        ASSERT_EQ(::mkdir(dir.File("roms").c_str(), 0777), 0);
        testing::WriteFileBytes(
            dir.File("roms/B.nes"),
            testing::RomFile(testing::InesHeader(8, 16, 1, 1), testing::FixtureRomData('B')));
        std::string lock = dir.File("fix.crs.lock");
        ASSERT_TRUE(special.make(lock));
        struct stat before {};
        ASSERT_EQ(::lstat(lock.c_str(), &before), 0);

        testing::RunOutput run =
            testing::OmbrixRun(dir,
                               {"--check", "--db", testing::GameDatabaseFixturePath(),
                                "--fix-script", dir.File("fix.crs"), dir.File("roms")},
                               "timeout 20");

        EXPECT_NE(run.status, 0);
        EXPECT_NE(run.status, 124) << "waited on the lock";
        EXPECT_NE(run.err.find(lock + ": " + reason + ", so it is not this program's lock"),
                  std::string::npos)
            << run.err;
        EXPECT_FALSE(testing::FileExists(dir.File("fix.crs")));
        struct stat after {};
        ASSERT_EQ(::lstat(lock.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        if (S_ISREG(after.st_mode)) {
            EXPECT_EQ(testing::ReadFileBytes(lock), "my notes\n");
        }
    }
}

}  // namespace
}  // namespace ombrix
