// A file ombrix-run writes whole is on the disk before it takes the name, and
// the name is on the disk after: what the system calls of a real run show,
// seen under strace, not what a stand-in above the files was asked. A sync
// the system fails is the run's error, told with what became of the file.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/ombrix_run_program.h"
#include "tests/support/gamedb_fixture.h"
#include "tests/support/temp_dir.h"

namespace ombrix {
namespace {

using testing::Quoted;
using testing::RunOutput;
using testing::TempDir;

// One system call of interest, in the order the run made it: a sync of the
// file or folder `path`, or a rename of `path` to `to`.
struct Call {
    bool sync;
    std::string path;
    std::string to;
};

// What a sync of a file made without a name (O_TMPFILE) in `folder` names.
std::string UnnamedIn(const std::string& folder) {
    return "(a file without a name in " + folder + ")";
}

// The syncs and renames that succeeded, from a log of strace -y.
std::vector<Call> CallsIn(const std::string& log) {
    static const std::regex sync(R"re(\bfsync\(\d+<([^>]*)>(\(deleted\))?\) += 0$)re");
    static const std::regex rename(R"re(\brename\w*\(.*"([^"]*)",.*"([^"]*)".*\) += 0$)re");
    std::vector<Call> calls;
    std::istringstream lines(log);
    std::string line;
    std::smatch match;
    while (std::getline(lines, line)) {
        if (std::regex_search(line, match, sync)) {
            std::filesystem::path path = std::string(match[1]);
            bool unnamed = match[2].matched && path.filename().string().starts_with("#");
            calls.push_back({true, unnamed ? UnnamedIn(path.parent_path()) : path.string(), ""});
        } else if (std::regex_search(line, match, rename)) {
            calls.push_back({false, match[1], match[2]});
        }
    }
    return calls;
}

bool StraceRuns() {
    return std::system("strace -o /dev/null true >/dev/null 2>&1") == 0;
}

// Runs ombrix-run in `dir` under strace with `options`, its log in "strace.log".
RunOutput Traced(const TempDir& dir, const std::string& options,
                 const std::vector<std::string>& arguments) {
    // LeakSanitizer cannot work under ptrace and would fail the run.
    std::string command = "cd " + Quoted(dir.path()) +
                          " && ASAN_OPTIONS=detect_leaks=0 strace -f -y -o strace.log " + options +
                          " " + Quoted(OMBRIX_RUN_PATH);
    for (const std::string& argument : arguments) {
        command += " " + Quoted(argument);
    }
    command += " >stdout 2>stderr </dev/null";
    int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1,
            testing::ReadFileBytes(dir.File("stdout")), testing::ReadFileBytes(dir.File("stderr"))};
}

std::set<std::string> Names(const TempDir& dir) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// A check's fix script names the check by an id it draws anew.
std::string Same(std::string file) {
    const std::string check = "fix script: check ";
    if (std::size_t at = file.find(check); at != std::string::npos) {
        file.replace(at + check.size(), 16, 16, '#');
    }
    return file;
}

// A run that replaces `target` in its folder with a file written whole.
struct WriteCase {
    const char* name;
    std::function<void(const TempDir&)> prepare;  // the files the run reads
    std::vector<std::string> arguments;           // names in the folder the run starts in
    std::string target;
    std::string old;  // what the target holds before the run
    int failed;       // the exit status when a sync fails
    // What the run says when the new file's sync fails, before the rename,
    // and when the folder's fails, after it; DIR for the run's folder.
    std::string notSynced;
    std::string inPlace;
};

std::vector<WriteCase> WriteCases() {
    return {
        {"an infosheet",
         [](const TempDir& dir) {
             testing::WriteFileBytes(dir.File("is.crs"), "IS S sheet.txt\r\n");
         },
         {"is.crs"},
         "SHEET.TXT",
         std::string(4000, 'o'),
         1,
         "ombrix-run: entry 1, IS S sheet.txt: ./SHEET.TXT: Input/output error; the old file is "
         "kept as it was\n",
         "ombrix-run: entry 1, IS S sheet.txt: ./SHEET.TXT: Input/output error; the new file is "
         "in place whole\n"},
        {"a fix script",
         [](const TempDir& dir) {
             std::filesystem::create_directories(dir.File("roms"));
             testing::WriteFileBytes(
                 dir.File("roms/B.nes"),
                 testing::RomFile(testing::InesHeader(8, 16, 1, 1), testing::FixtureRomData('B')));
         },
         {"--check", "--db", testing::GameDatabaseFixturePath(), "--fix-script", "fix.crs", "roms"},
         "fix.crs",
         "REM an older fix script\r\n",
         3,
         "ombrix-run: the fix script was not written: fix.crs: Input/output error; the old file "
         "is kept as it was\n",
         "ombrix-run: the fix script may not outlast a crash: fix.crs: Input/output error; the "
         "new file is in place whole\n"},
        {"a header given to a headerless ROM",
         [](const TempDir& dir) {
             testing::WriteFileBytes(dir.File("add.crs"),
                                     "SET MAP 4\r\nSET PRG 2\r\nADDHEADER rom.bin\r\n");
         },
         {"add.crs"},
         "rom.bin",
         testing::PatternBytes(0x5EED, 32768),
         1,
         "ombrix-run: entry 3, ADDHEADER rom.bin: DIR/rom.bin: Input/output error; the old file "
         "is kept as it was\n",
         "ombrix-run: entry 3, ADDHEADER rom.bin: DIR/rom.bin: Input/output error; the new file "
         "is in place whole\n"},
    };
}

// Where in `calls` the new file took the target's name.
std::optional<std::size_t> RenameTo(const std::vector<Call>& calls, const std::string& target) {
    for (std::size_t i = 0; i < calls.size(); ++i) {
        if (!calls[i].sync && std::filesystem::path(calls[i].to).filename() == target) {
            return i;
        }
    }
    return std::nullopt;
}

// The count, from 1, of the sync of `path` among the run's syncs, for
// strace's inject "when".
std::size_t SyncNumber(const std::vector<Call>& calls, std::size_t at) {
    std::size_t number = 0;
    for (std::size_t i = 0; i <= at; ++i) {
        if (calls[i].sync) {
            ++number;
        }
    }
    return number;
}

// A run of `c` in `dir` that nothing fails, its syncs and renames traced.
struct TracedRun {
    RunOutput output;
    std::vector<Call> calls;
    std::optional<std::size_t> rename;  // where the new file took the target's name
};

TracedRun RunTraced(const TempDir& dir, const WriteCase& c) {
    c.prepare(dir);
    testing::WriteFileBytes(dir.File(c.target), c.old);
    TracedRun run;
    run.output = Traced(dir, "-e trace=fsync,rename,renameat,renameat2", c.arguments);
    run.calls = CallsIn(testing::ReadFileBytes(dir.File("strace.log")));
    run.rename = RenameTo(run.calls, c.target);
    return run;
}

TEST(SyncedWrite, TheNewFileIsSyncedBeforeTheRenameAndItsFolderAfter) {
    if (!StraceRuns()) {
        GTEST_SKIP() << "strace cannot trace a program here";
    }
    for (const WriteCase& c : WriteCases()) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        auto [output, calls, rename] = RunTraced(dir, c);
        ASSERT_TRUE(rename) << "no rename to " << c.target;
        std::string folder = std::filesystem::canonical(dir.path()).string();
        std::string written =
            folder + "/" + std::filesystem::path(calls[*rename].path).filename().string();
        auto synced = [&](std::size_t from, std::size_t to, const std::string& path) {
            for (std::size_t i = from; i < to; ++i) {
                if (calls[i].sync && calls[i].path == path) {
                    return true;
                }
            }
            return false;
        };
        // The new file gets its name only when it is whole, where it can.
        EXPECT_TRUE(synced(0, *rename, written) || synced(0, *rename, UnnamedIn(folder)))
            << written << " is not synced before its rename";
        EXPECT_TRUE(synced(*rename + 1, calls.size(), folder))
            << folder << " is not synced after the rename";
    }
}

// The system fails the sync of the new file, then in another run the sync of
// the folder: before the rename the old file stays; after it the new one is
// there whole, and either way the run fails and says so.
TEST(SyncedWrite, ASyncTheSystemFailsIsTheRunsError) {
    if (!StraceRuns()) {
        GTEST_SKIP() << "strace cannot trace a program here";
    }
    for (const WriteCase& c : WriteCases()) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        auto [clean, calls, rename] = RunTraced(dir, c);
        std::string whole = Same(testing::ReadFileBytes(dir.File(c.target)));
        std::set<std::string> names = Names(dir);
        ASSERT_TRUE(rename && *rename > 0 && *rename + 1 < calls.size());
        ASSERT_TRUE(calls[*rename - 1].sync && calls[*rename + 1].sync);
        struct Failure {
            const char* which;
            std::size_t sync;
            bool renamed;
        };
        for (Failure failure : {Failure{"the new file's sync", *rename - 1, false},
                                Failure{"the folder's sync", *rename + 1, true}}) {
            SCOPED_TRACE(failure.which);
            testing::WriteFileBytes(dir.File(c.target), c.old);
            RunOutput run = Traced(dir,
                                   "-e trace=fsync -e inject=fsync:error=EIO:when=" +
                                       std::to_string(SyncNumber(calls, failure.sync)),
                                   c.arguments);
            EXPECT_EQ(run.status, c.failed) << run.err;
            EXPECT_NE(run.status, clean.status);
            std::string said = failure.renamed ? c.inPlace : c.notSynced;
            if (std::size_t at = said.find("DIR"); at != std::string::npos) {
                said.replace(at, 3, dir.path());
            }
            EXPECT_NE(run.err.find(said), std::string::npos) << run.err;
            std::string now = testing::ReadFileBytes(dir.File(c.target));
            EXPECT_EQ(failure.renamed ? Same(now) : now, failure.renamed ? whole : c.old);
            EXPECT_EQ(Names(dir), names) << "a file is left beside " << c.target;
        }
    }
}

}  // namespace
}  // namespace ombrix
