// ombrix-run under a real file size limit (ulimit -f): a write past it fails
// with "File too large" instead of the signal killing the run; the message
// says what was kept, and no partial file or lock is left.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/cli/ombrix_run_program.h"
#include "tests/support/gamedb_fixture.h"
#include "tests/support/temp_dir.h"

namespace ombrix {
namespace {

using testing::TempDir;

std::set<std::string> Names(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// The shell limits its own output files too: so the report in `stdout` is
// limited as a user's redirect would be.
std::string Limited(int kibibytes) {
    return "bash -c 'ulimit -f " + std::to_string(kibibytes) + "; exec \"$0\" \"$@\"'";
}

struct LimitCase {
    std::string name;
    int kibibytes;
    std::string oldFile;  // in the fixture folder, kept as it was
    std::string oldText;
    std::vector<std::string> said;  // in the messages
};

TEST(FileSizeLimit, AWritePastItFailsAndSaysWhatWasKept) {
    const std::string rawRom = testing::PatternBytes(0x5EED, 200 * 1024);
    const std::string olderScript = "REM an older fix script\r\n";
    for (const LimitCase& c : {
             LimitCase{"a fix script and its report",
                       2,
                       "fix.crs",
                       olderScript,
                       {"fix.crs: File too large; the old file is kept as it was",
                        "write error on standard output: File too large"}},
             LimitCase{"a header given to a ROM",
                       100,
                       "raw.bin",
                       rawRom,
                       {"raw.bin: File too large; the old file is kept as it was"}},
         }) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::filesystem::create_directories(dir.File("roms"));
        // Enough ROMs to fix that their script outgrows the limit.
        for (char letter = 'A'; letter <= 'T'; ++letter) {
            testing::WriteFileBytes(
                dir.File(std::string("roms/") + letter + ".nes"),
                testing::RomFile(testing::InesHeader(1, 1, 0, 0), testing::FixtureRomData(letter)));
        }
        testing::WriteFileBytes(dir.File("raw.bin"), rawRom);
        testing::WriteFileBytes(dir.File("add.crs"),
                                "SET MAP 4\r\nSET PRG 8\r\nSET CHR 0\r\nADDHEADER raw.bin\r\n");
        testing::WriteFileBytes(dir.File("fix.crs"), olderScript);
        std::set<std::string> before = Names(dir.path());
        std::vector<std::string> arguments{dir.File("add.crs")};
        if (c.oldFile == "fix.crs") {
            arguments = {"--check",
                         "--db",
                         testing::GameDatabaseFixturePath(),
                         "--fix-script",
                         dir.File("fix.crs"),
                         dir.File("roms")};
        }

        testing::RunOutput run = testing::OmbrixRun(dir, arguments, Limited(c.kibibytes));

        EXPECT_NE(run.status, -1) << "killed by a signal";
        EXPECT_NE(run.status, 128 + 25) << "killed by SIGXFSZ";
        EXPECT_NE(run.status, 0);
        for (const std::string& said : c.said) {
            EXPECT_NE(run.err.find(said), std::string::npos) << run.err;
        }
        EXPECT_EQ(testing::ReadFileBytes(dir.File(c.oldFile)), c.oldText);
        std::set<std::string> after = Names(dir.path());
        after.erase("stdout");
        after.erase("stderr");
        EXPECT_EQ(after, before) << "a partial file or a lock was left";
    }
}

}  // namespace
}  // namespace ombrix
