// Runs the real ombrix-run executable on real script files.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/settings.h"
#include "tests/support/temp_dir.h"

namespace ombrix {
namespace {

using testing::TempDir;

struct RunResult {
    int status;
    std::string out;
    std::string err;
};

RunResult RunProgram(const TempDir& dir, const std::string& program, const std::string& arguments) {
    std::string command = "'" + program + "' " + arguments + " >'" + dir.File("stdout") + "' 2>'" +
                          dir.File("stderr") + "' </dev/null";
    int status = std::system(command.c_str());
    RunResult result{WIFEXITED(status) ? WEXITSTATUS(status) : -1,
                     testing::ReadFileBytes(dir.File("stdout")),
                     testing::ReadFileBytes(dir.File("stderr"))};
    return result;
}

RunResult RunProgram(const TempDir& dir, const std::string& arguments) {
    return RunProgram(dir, OMBRIX_RUN_PATH, arguments);
}

const std::string header = std::string("NES\x1a\x02\x01\x41\x00", 8) + "DiskDude";
const std::string data(40000, '\x5a');

TEST(OmbrixRun, RunsAScriptSilentlyAndEditsTheRom) {
    TempDir dir;
    std::filesystem::create_directories(dir.File("Roms"));
    testing::WriteFileBytes(dir.File("Roms/Game.nes"), header + data);
    testing::WriteFileBytes(
        dir.File("fix.crs"),
        "open roms/game.nes\r\nset map 4\r\nset b true\r\n"
        "is Game roms/game.txt\r\nsave roms/game.nes\r\nclean roms/game.nes\r\n");
    RunResult result = RunProgram(dir, "'" + dir.File("fix.crs") + "'");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(testing::ReadFileBytes(dir.File("Roms/Game.nes")),
              std::string("NES\x1a\x02\x01\x43\x00", 8) + std::string(8, '\0') + data);
    std::string sheet = testing::ReadFileBytes(dir.File("Roms/GAME.TXT"));
    EXPECT_NE(sheet.find("\r\nMapper: #4, MMC3\r\n"), std::string::npos) << sheet;
    EXPECT_NE(sheet.find("\r\nBattery ON\r\n"), std::string::npos) << sheet;
}

TEST(OmbrixRun, PrintsEveryMessageAsTitleAndTextAndFailsTheRun) {
    struct Case {
        std::string script;
        std::string err;
    };
    for (const Case& c :
         {Case{"SET PRG 1\r\nSET PRG 2\r\nSET HM\r\n",
               "Script Error: Script error, execution halted.\nLine  3\n"},
          Case{"SET PRG 1\r\nSAVE\r\n", "Error: Script error, commands aborted.\n"},
          Case{"OPEN missing.nes", "Script Error: Script error, execution halted.\nLine  1\n"}}) {
        SCOPED_TRACE(c.script);
        TempDir dir;
        testing::WriteFileBytes(dir.File("s.crs"), c.script);
        RunResult result = RunProgram(dir, "'" + dir.File("s.crs") + "'");
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, c.err);
    }
    TempDir dir;
    RunResult missing = RunProgram(dir, "'" + dir.File("missing.crs") + "'");
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "Error: Script error, commands aborted.\n");
}

TEST(OmbrixRun, UsageErrorsAndInformation) {
    struct Case {
        std::string arguments;
        int status;
        bool usageOnOut, usageOnErr;
    };
    for (const Case& c : {Case{"--help", 0, true, false}, Case{"", 2, false, true},
                          Case{"a.crs b.crs", 2, false, true}, Case{"--bogus", 2, false, true}}) {
        SCOPED_TRACE(c.arguments);
        TempDir dir;
        RunResult result = RunProgram(dir, c.arguments);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.out.find("Usage: ombrix-run SCRIPT") == 0, c.usageOnOut) << result.out;
        EXPECT_EQ(result.err.find("Usage: ombrix-run SCRIPT") != std::string::npos, c.usageOnErr)
            << result.err;
    }
    TempDir dir;
    RunResult version = RunProgram(dir, "--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out,
              std::string("ombrix-run (Corvalen Ombrix) ") + settings::productVersion + "\n");
    // A script whose name starts with a dash, after "--".
    testing::WriteFileBytes(dir.File("-x.crs"), "SET PRG 1\r\n");
    EXPECT_EQ(RunProgram(dir, "-- '" + dir.File("-x.crs") + "'").status, 0);
}

TEST(OmbrixRun, WithoutItsMapperTableItSaysSoAndStillRuns) {
    TempDir dir;
    std::string program = dir.File("ombrix-run");
    std::filesystem::copy_file(OMBRIX_RUN_PATH, program);
    testing::WriteFileBytes(dir.File("g.nes"), header);
    testing::WriteFileBytes(dir.File("s.crs"), "OPEN g.nes\r\nIS G g.txt\r\n");
    RunResult result = RunProgram(dir, program, "'" + dir.File("s.crs") + "'");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "Error: mappers.dat not found\n");
    std::string sheet = testing::ReadFileBytes(dir.File("G.TXT"));
    EXPECT_NE(sheet.find("\r\nMapper: #4\r\n"), std::string::npos) << sheet;
}

}  // namespace
}  // namespace ombrix
