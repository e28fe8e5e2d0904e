// Runs the real ombrix-run executable on real script files.
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "core/field_reader.h"
#include "core/settings.h"
#include "tests/support/temp_dir.h"

namespace ombrix {
namespace {

using testing::TempDir;

// What one run left behind. `status` is the exit status, or -1 when the command did not end by
// exiting, so a crash cannot pass for one of the statuses 0, 1 and 2 that the tests expect.
struct RunResult {
    int status;
    std::string out;
    std::string err;
};

// Runs `program` through the shell and reads its two outputs back from the files "stdout" and
// "stderr" in `dir`, which the next run in the same `dir` overwrites. `arguments` goes into the
// command as it stands, so one string can hold several arguments ("- -" is two), and the caller
// must quote a path itself. Standard input is /dev/null, so a program that reads it meets the end
// at once and cannot wait for a terminal.
RunResult RunProgram(const TempDir& dir, const std::string& program, const std::string& arguments) {
    std::string command = "'" + program + "' " + arguments + " >'" + dir.File("stdout") + "' 2>'" +
                          dir.File("stderr") + "' </dev/null";
    // std::system gives a wait status, not an exit status: the macros must take it apart before it
    // can be compared with 0, 1 or 2.
    int status = std::system(command.c_str());
    RunResult result{WIFEXITED(status) ? WEXITSTATUS(status) : -1,
                     testing::ReadFileBytes(dir.File("stdout")),
                     testing::ReadFileBytes(dir.File("stderr"))};
    return result;
}

RunResult RunProgram(const TempDir& dir, const std::string& arguments) {
    return RunProgram(dir, OMBRIX_RUN_PATH, arguments);
}

// `text` written `count` times in a row; a count of zero gives an empty string.
std::string Repeated(const std::string& text, int count) {
    std::string repeated;
    for (int i = 0; i < count; ++i) {
        repeated += text;
    }
    return repeated;
}

// `text` with every $ replaced by `directory`.
std::string WithDirectory(std::string text, const std::string& directory) {
    // The search goes on behind the text just put in. Were it to start at the same place again, a
    // directory with a $ in its own name would be replaced without end.
    for (std::size_t at = text.find('$'); at != std::string::npos; at = text.find('$', at)) {
        text.replace(at, 1, directory);
        at += directory.size();
    }
    return text;
}

// A 16-byte iNES header: the signature, 2 PRG units, 1 CHR unit, then 0x41, whose high four bits
// give mapper 4 and whose lowest bit gives the mirroring. The length 8 is passed because the first
// part ends in a zero byte, which a plain literal would lose. "DiskDude" fills the last eight
// bytes, so a test can see whether a run cleared them or left them alone.
const std::string header = std::string("NES\x1a\x02\x01\x41\x00", 8) + "DiskDude";
// The content after the header. It is one repeated byte, and the tests compare it only to see that
// a run left it as it was.
const std::string data(40000, '\x5a');

// Goes through one whole script: open, change, write an infosheet, save, clean. The script spells
// its paths in lower case while the folder and the ROM on disk are "Roms/Game.nes", so the run
// must find them whatever their letter case.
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
    // SET B TRUE turns 0x41 into 0x43, the battery bit 0x02 added and mapper 4 kept, and CLEAN
    // turns the eight bytes of "DiskDude" into zeros. The content behind the header must come
    // through unchanged.
    EXPECT_EQ(testing::ReadFileBytes(dir.File("Roms/Game.nes")),
              std::string("NES\x1a\x02\x01\x43\x00", 8) + std::string(8, '\0') + data);
    // The script asks for roms/game.txt. The sheet goes into the folder as it is spelled on disk,
    // but its own new name is written in upper case.
    std::string sheet = testing::ReadFileBytes(dir.File("Roms/GAME.TXT"));
    EXPECT_NE(sheet.find("\r\nMapper: #4, MMC3\r\n"), std::string::npos) << sheet;
    EXPECT_NE(sheet.find("\r\nBattery ON\r\n"), std::string::npos) << sheet;
}

// The messages stay as the window words them; one line after them says why.
TEST(OmbrixRun, PrintsEveryMessageAsTitleAndTextThenTheReasonAndFailsTheRun) {
    struct Case {
        std::string name;
        std::string script;
        std::string err;  // $ stands for the fixture directory
    };
    // Two kinds of failure are told apart by their first line. An entry that fails while it is
    // carried out gives "execution halted" and the line it stands on; a script that cannot be
    // split into proper entries gives "commands aborted" with no line. The counts that do not fit
    // a header byte show that SET accepts them and that the SAVE after it fails: with SET PRG 300
    // as entry 2, the message names entry 3.
    for (const Case& c : {
             // Some cases sit right at a limit: 1001 entries where 1000 are allowed, and a field
             // one byte longer than the longest allowed. The script with the NUL byte is given its
             // length, 20, since a string made from the bare literal would end at the NUL and the
             // case would test another path.
             Case{"a missing ROM", "SET PRG 1\r\nSET PRG 2\r\nOPEN roms/game.nes\r\n",
                  "Script Error: Script error, execution halted.\nLine  3\n"
                  "ombrix-run: entry 3, OPEN roms/game.nes: $/ROMS/GAME.NES: "
                  "No such file or directory\n"},
             Case{"a named pipe", "OPEN pipe.nes",
                  "Script Error: Script error, execution halted.\nLine  1\n"
                  "ombrix-run: entry 1, OPEN pipe.nes: $/pipe.nes: Not a regular file\n"},
             Case{"a device", "CLEAN null.nes",
                  "Script Error: Script error, execution halted.\nLine  1\n"
                  "ombrix-run: entry 1, CLEAN null.nes: $/null.nes: Not a regular file\n"},
             Case{"an infosheet over a ROM", "IS GAME game.nes",
                  "Script Error: Script error, execution halted.\nLine  1\n"
                  "ombrix-run: entry 1, IS GAME game.nes: $/game.nes: "
                  "Is an iNES ROM, which an infosheet never replaces\n"},
             Case{"an infosheet over a ROM spelled in other letter case", "IS GAME GAME.NES",
                  "Script Error: Script error, execution halted.\nLine  1\n"
                  "ombrix-run: entry 1, IS GAME GAME.NES: $/game.nes: "
                  "Is an iNES ROM, which an infosheet never replaces\n"},
             Case{"a NUL byte in a path", std::string("\"SAVE game.nes\0.bak\"", 20),
                  "Script Error: Script error, execution halted.\nLine  1\n"
                  "ombrix-run: entry 1, SAVE game.nes\\x00.bak: $/game.nes\\x00.bak: "
                  "A file name cannot hold a NUL byte\n"},
             Case{"a fix made for a ROM that has gone, a case twin in its place",
                  "EXPECT Game.nes 4E45531A020141000000000000000000 12345678\r\nOPEN "
                  "Game.nes\r\nSET MAP 4\r\nSAVE Game.nes\r\n",
                  "Script Error: Script error, execution halted.\nLine  1\n"
                  "ombrix-run: entry 1, EXPECT Game.nes 4E45531A020141000000000000000000 "
                  "12345678: $/game.nes: not the ROM this entry was made for: its header is 4E 45 "
                  "53 1A 02 01 41 00 44 69 73 6B 44 75 64 65, not 4E 45 53 1A 02 01 41 00 00 00 00 "
                  "00 00 00 00 00\n"},
             Case{"a PRG count too large for its byte",
                  "OPEN game.nes\r\nSET PRG 300\r\nSAVE game.nes\r\n",
                  "Script Error: Script error, execution halted.\nLine  3\n"
                  "ombrix-run: entry 3, SAVE game.nes: PRG count 300 does not fit in a header "
                  "byte (0 to 255)\n"},
             Case{"a negative CHR count", "SET PRG 1\r\nSET CHR -1\r\nSAVE game.nes\r\n",
                  "Script Error: Script error, execution halted.\nLine  3\n"
                  "ombrix-run: entry 3, SAVE game.nes: CHR count -1 does not fit in a header "
                  "byte (0 to 255)\n"},
             Case{"a PRG count in exponent form", "SET PRG 1e3\r\nSAVE game.nes\r\n",
                  "Script Error: Script error, execution halted.\nLine  2\n"
                  "ombrix-run: entry 2, SAVE game.nes: PRG count 1E3 does not fit in a header "
                  "byte (0 to 255)\n"},
             Case{"a word alone", "SET PRG 1\r\nSAVE\r\n",
                  "Error: Script error, commands aborted.\n"
                  "ombrix-run: entry 2, SAVE: a command word needs a blank and an argument "
                  "after it\n"},
             Case{"an empty entry", "SET PRG 1,,SET PRG 2",
                  "Error: Script error, commands aborted.\n"
                  "ombrix-run: entry 2: an empty entry (a blank line, or nothing between two "
                  "commas)\n"},
             Case{"too many entries", Repeated("SET PRG 1\r\n", 1001),
                  "Error: Script error, commands aborted.\n"
                  "ombrix-run: $/s.crs: more than 1000 entries\n"},
             Case{"an endless entry",
                  "SET PRG 1\r\n" + std::string(FieldReader::maxFieldLength + 1, 'x'),
                  "Error: Script error, commands aborted.\n"
                  "ombrix-run: $/s.crs: entry 2: a field longer than 1048576 bytes\n"},
         }) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        testing::WriteFileBytes(dir.File("game.nes"), header + data);
        // Opening a pipe that has no writer blocks a plain reader, so a run that did not look at
        // the file type first would hang here and not merely fail.
        ASSERT_EQ(::mkfifo(dir.File("pipe.nes").c_str(), 0666), 0);
        // A private node with the null device's numbers, so that no regression reaches the
        // machine's own; only root may make one.
        if (::mknod(dir.File("null.nes").c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0 &&
            c.name == "a device") {
            std::cout << "a device node cannot be made here: not tried\n";
            continue;
        }
        testing::WriteFileBytes(dir.File("s.crs"), c.script);
        RunResult result = RunProgram(dir, "'" + dir.File("s.crs") + "'");
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, "");
        // The expected text holds $ where a path begins, since the directory differs from run to
        // run.
        EXPECT_EQ(result.err, WithDirectory(c.err, dir.path()));
        // A failed run must leave the ROM byte for byte as it was, also where the script had
        // changed settings and reached its SAVE.
        EXPECT_EQ(testing::ReadFileBytes(dir.File("game.nes")), header + data);
    }
    // A script that does not exist is tried apart from the table, because the loop writes its
    // script before each run.
    TempDir dir;
    RunResult missing = RunProgram(dir, "'" + dir.File("missing.crs") + "'");
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "Error: Script error, commands aborted.\nombrix-run: " +
                               dir.File("missing.crs") + ": No such file or directory\n");
}

// A usage error is one line and where the help is, on standard error, as GNU
// tools print it; the help itself goes to standard output when asked for.
TEST(OmbrixRun, UsageErrorsAndInformation) {
    // The hint depends on the mode: once --check is given, an error points to the help of the
    // check and not to that of the script runner.
    const std::string runHelp = "Try 'ombrix-run --help' for more information.\n";
    const std::string checkHelp = "Try 'ombrix-run --check --help' for more information.\n";
    struct Case {
        std::string arguments;
        std::string err;
    };
    // These strings are split by the shell, so the empty one means no argument at all and "- -"
    // means standard input named twice. An option alone, such as --dry-run, does not stand in for
    // the missing script.
    for (const Case& c : {
             Case{"", "ombrix-run: no SCRIPT to run\n" + runHelp},
             Case{"--dry-run", "ombrix-run: no SCRIPT to run\n" + runHelp},
             Case{"- -", "ombrix-run: standard input (\"-\") can be one SCRIPT only\n" + runHelp},
             Case{"--bogus s.crs", "ombrix-run: unexpected argument '--bogus'\n" + runHelp},
             Case{"--dry-run=yes s.crs", "ombrix-run: --dry-run takes no value\n" + runHelp},
             Case{"--check --db", "ombrix-run: --db needs a file name\n" + checkHelp},
             Case{"--check --target=nes20 roms",
                  "ombrix-run: --target needs keep, nes2, ines, headerless or ntmini, not "
                  "'nes20'\n" +
                      checkHelp},
         }) {
        SCOPED_TRACE(c.arguments);
        TempDir dir;
        RunResult result = RunProgram(dir, c.arguments);
        // Status 2 marks a command line that was wrong, as against 1 for a script that failed.
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, c.err);
    }
    TempDir dir;
    RunResult help = RunProgram(dir, "--help");
    EXPECT_EQ(help.status, 0);
    // Only the start of the help is compared, so the text after it can change without breaking
    // this test.
    EXPECT_TRUE(help.out.starts_with("Usage: ombrix-run [OPTION]... SCRIPT")) << help.out;
    EXPECT_EQ(help.err, "");

    // The version, then the copyright and licence of LICENSE.
    RunResult version = RunProgram(dir, "--version");
    EXPECT_EQ(version.status, 0);
    std::string licence = testing::ReadFileBytes(OMBRIX_LICENSE);
    std::size_t copyright = licence.find("\nCopyright ");
    ASSERT_NE(copyright, std::string::npos);
    std::string copyrightLine =
        licence.substr(copyright + 1, licence.find('\n', copyright + 1) - copyright - 1);
    // The version text names the MIT licence in fixed words, so the licence file must still be
    // that one for the comparison below to mean anything.
    ASSERT_TRUE(licence.starts_with("MIT License\n"));
    EXPECT_EQ(version.out, std::string("ombrix-run (Corvalen Ombrix) ") + settings::productVersion +
                               "\n" + copyrightLine +
                               "\n"
                               "License MIT: <https://opensource.org/licenses/MIT>.\n"
                               "This is free software: you are free to change and redistribute "
                               "it.\n"
                               "There is NO WARRANTY, to the extent permitted by law.\n");
    // A script whose name starts with a dash, after "--".
    testing::WriteFileBytes(dir.File("-x.crs"), "SET PRG 1\r\n");
    // Without the "--" before it, a name such as -x.crs could be taken for an option.
    EXPECT_EQ(RunProgram(dir, "-- '" + dir.File("-x.crs") + "'").status, 0);
}

// `command` run by the shell in `dir`, "ombrix-run" standing for the program.
RunResult RunShell(const TempDir& dir, const std::string& command) {
    // The script first changes to its own folder, so `command` can use bare file names and the
    // captures land in `dir`. In `command` the program is called as `run`, a shell function that
    // passes its arguments on unchanged. The redirections are added at the end and so belong to
    // the last command of a pipeline, which should be `run`; the exit status is that command's
    // too.
    testing::WriteFileBytes(dir.File("run.sh"), "cd \"$(dirname \"$0\")\"\nrun() { '" +
                                                    std::string(OMBRIX_RUN_PATH) + "' \"$@\"; }\n" +
                                                    command + " >stdout 2>stderr\n");
    // It must be bash and not the plain shell of std::system: one test uses <(...), which a POSIX
    // shell need not know.
    int status = std::system(("bash '" + dir.File("run.sh") + "'").c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1,
            testing::ReadFileBytes(dir.File("stdout")), testing::ReadFileBytes(dir.File("stderr"))};
}

// The scripts in the other tests lie in a folder of their own, from which relative paths are
// taken. A pipe or standard input has no such folder, so the current directory, which RunShell
// sets to `dir`, must serve for both the ROM that is opened and the sheet that is written.
TEST(OmbrixRun, AScriptThatIsNoRegularFileTakesPathsInTheCurrentDirectory) {
    for (const std::string& how :
         {std::string("printf 'OPEN game.nes,IS GAME sheet.txt' | run -"),
          std::string("run /dev/stdin <script.crs"), std::string("cat script.crs | run /dev/stdin"),
          std::string("run <(cat script.crs)")}) {
        SCOPED_TRACE(how);
        TempDir dir;
        testing::WriteFileBytes(dir.File("game.nes"), header + data);
        testing::WriteFileBytes(dir.File("script.crs"), "OPEN game.nes,IS GAME sheet.txt");
        RunResult result = RunShell(dir, how);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.err, "");
        // The title given to IS is the first line of the sheet: "GAME" and its line end are the
        // six bytes compared.
        EXPECT_EQ(testing::ReadFileBytes(dir.File("SHEET.TXT")).substr(0, 6), "GAME\r\n");
    }
}

// Output can fail in two ways here: /dev/full opens but refuses the bytes with "no space left",
// and >&- starts the program with standard output closed. The dry run is among the cases because
// it reports on standard output, where a lost report must not look like success.
TEST(OmbrixRun, AWriteErrorOnStandardOutputIsExitStatusTwo) {
    for (const std::string& how :
         {std::string("run --version >/dev/full"), std::string("run --help >/dev/full"),
          std::string("run --help >&-"), std::string("run --dry-run s.crs >/dev/full")}) {
        SCOPED_TRACE(how);
        TempDir dir;
        testing::WriteFileBytes(dir.File("s.crs"), "SET PRG 1");
        // The redirection of `how` comes last and wins over the capture of stdout.
        RunResult result = RunShell(dir, "{ " + how + "; }");
        EXPECT_EQ(result.status, 2);
        // rfind with position 0 can match only at the very start, so this tests a prefix. The
        // reason after the colon is left open, as it differs between a full device and a closed
        // output.
        EXPECT_EQ(result.err.rfind("ombrix-run: write error on standard output: ", 0), 0u)
            << result.err;
    }
}

// /dev/zero never ends and holds no separator, so the reader must give up at the field limit and
// not wait for the end of the file. The other two cases must run: a byte-order mark is not part of
// the first command word, and a comma after the last entry does not begin an empty one, unlike the
// two commas in a row that fail in the test of the messages.
TEST(OmbrixRun, AScriptIsReadWithinBounds) {
    struct Case {
        std::string name;
        std::string script;  // the script's contents, or the path it links to
        bool link;
        int status;
        std::string err;
    };
    const std::string limit = std::to_string(FieldReader::maxFieldLength);
    for (const Case& c : {
             Case{"/dev/zero", "/dev/zero", true, 1,
                  "Error: Script error, commands aborted.\nombrix-run: s.crs: entry 1: a field "
                  "longer than " +
                      limit + " bytes\n"},
             Case{"a byte-order mark",
                  "\xEF\xBB\xBFOPEN game.nes\r\nSET PRG 3\r\nSAVE game.nes\r\n", false, 0, ""},
             Case{"a comma at the end", "OPEN game.nes,SET PRG 3,SAVE game.nes,", false, 0, ""},
         }) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        testing::WriteFileBytes(dir.File("game.nes"), header + data);
        if (c.link) {
            std::filesystem::create_symlink(c.script, dir.File("s.crs"));
        } else {
            testing::WriteFileBytes(dir.File("s.crs"), c.script);
        }
        // The script is named without a folder, which is why the expected message says just
        // "s.crs:".
        RunResult result = RunShell(dir, "run s.crs");
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.err, c.err);
        if (c.status == 0) {
            // SET PRG 3 changes the one byte 0x02 to 0x03. "DiskDude" stays, since no CLEAN was
            // asked for.
            EXPECT_EQ(testing::ReadFileBytes(dir.File("game.nes")),
                      std::string("NES\x1a\x03\x01\x41\x00", 8) + "DiskDude" + data);
        }
    }
}

// Each table here is present but unusable: opening a pipe could block, /dev/zero has no end, the
// third file has a field one byte too long, and the last has too few names. All must come out like
// a missing table, with a message and a run that still succeeds.
TEST(OmbrixRun, AMapperTableThatCannotBeReadIsNotFoundAtOnce) {
    struct Case {
        std::string name;
        std::function<void(const std::string& path)> make;
    };
    const std::size_t limit = FieldReader::maxFieldLength;
    for (const Case& c : {
             Case{"a named pipe", [](const std::string& p) { ::mkfifo(p.c_str(), 0666); }},
             Case{"/dev/zero",
                  [](const std::string& p) { std::filesystem::create_symlink("/dev/zero", p); }},
             Case{"a long file without a separator",
                  [&](const std::string& p) {
                      testing::WriteFileBytes(p, std::string(limit + 1, 'M'));
                  }},
             Case{"255 names and a comma",
                  [](const std::string& p) {
                      // 254 lines and one more name make 255, one short of the 256 that
                      // MapperTableNaming4 writes. The comma at the end must not count as the last
                      // name.
                      testing::WriteFileBytes(p, Repeated("M\r\n", 254) + "M,");
                  }},
         }) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // The program looks for its table beside itself, so a copy in `dir` meets the bad table
        // made there and the one of the build stays untouched.
        std::filesystem::copy_file(OMBRIX_RUN_PATH, dir.File("ombrix-run"));
        c.make(dir.File("mappers.dat"));
        testing::WriteFileBytes(dir.File("s.crs"), "SET MAP 4,IS G g.txt");
        RunResult result = RunProgram(dir, dir.File("ombrix-run"), "'" + dir.File("s.crs") + "'");
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, "Error: mappers.dat not found\n");
        std::string sheet = testing::ReadFileBytes(dir.File("G.TXT"));
        // With no table the sheet gives the mapper's number alone; with one, a comma and the name
        // follow, as in "Mapper: #4, MMC3".
        EXPECT_NE(sheet.find("\r\nMapper: #4\r\n"), std::string::npos) << sheet;
    }
}

// Here there is no table at all beside the copied program. The mapper comes from the header of an
// opened ROM and not from SET MAP, and the ROM is a bare header, which is enough for OPEN and an
// infosheet.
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

// A mapper table that names mapper 4 `name` and every other mapper "M".
std::string MapperTableNaming4(const std::string& name) {
    // The line number counts from zero: four lines for mappers 0 to 3, then `name`, then 251 for 5
    // to 255, which makes 256 in all. A wrong count would either name another mapper or make the
    // table too short to be accepted.
    return Repeated("M\n", 4) + name + "\n" + Repeated("M\n", 251);
}

// Where the programs find their data and their check: beside themselves (a
// build tree, a copied folder), else where an installation under any prefix
// puts them, also when started through a link.
TEST(OmbrixRun, FindsItsDataAndItsCheckInEveryLayout) {
    // One arrangement of files to build under a temporary directory, with what the program should
    // find there. The paths are relative to that directory.
    struct Layout {
        std::string name;
        std::string program;
        std::string run;  // what is started: the program or a link to it
        std::vector<std::pair<std::string, std::string>> mapperTables;  // path, mapper 4's name
        std::string check;
        std::string mapperShown;  // "" when mappers.dat is not found
        bool checkFound;
    };
    const std::string copied = "ombrix-run";
    const std::string installed = "prefix/bin/ombrix-run";
    const std::string installedData = "prefix/share/corvalen-ombrix/mappers.dat";
    const std::string installedCheck = "prefix/libexec/corvalen-ombrix/ombrix-check";
    // When a table lies both beside the program and in the shared folder, the one beside it wins.
    // The last layout puts both files where neither is looked for, so the program must report each
    // as not found.
    for (const Layout& c : {
             Layout{"a build tree",
                    "build/bin/ombrix-run",
                    "build/bin/ombrix-run",
                    {{"build/bin/mappers.dat", "Own"}},
                    "build/bin/ombrix-check",
                    "Own",
                    true},
             Layout{"a copied folder",
                    copied,
                    copied,
                    {{"mappers.dat", "Own"}},
                    "ombrix-check",
                    "Own",
                    true},
             Layout{"an installed prefix",
                    installed,
                    installed,
                    {{installedData, "Shared"}},
                    installedCheck,
                    "Shared",
                    true},
             Layout{"an installed prefix, started through a link",
                    installed,
                    "links/ombrix-run",
                    {{installedData, "Shared"}},
                    installedCheck,
                    "Shared",
                    true},
             Layout{"a table beside the program and one installed",
                    installed,
                    installed,
                    {{"prefix/bin/mappers.dat", "Own"}, {installedData, "Shared"}},
                    installedCheck,
                    "Own",
                    true},
             Layout{"the data where the programs used to be installed",
                    installed,
                    installed,
                    {{"prefix/lib/corvalen-ombrix/mappers.dat", "Old"}},
                    "prefix/lib/corvalen-ombrix/ombrix-check",
                    "",
                    false},
         }) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // The folders must exist before the copy, which does not make them. copy_file also refuses
        // a target that is already there, so no layout may name the same place twice.
        auto place = [&](const std::filesystem::path& from, const std::string& to) {
            std::filesystem::create_directories(std::filesystem::path(dir.File(to)).parent_path());
            std::filesystem::copy_file(from, dir.File(to));
        };
        place(OMBRIX_RUN_PATH, c.program);
        // The check is taken from beside the built ombrix-run, so both programs have to be built
        // before this test runs.
        place(std::filesystem::path(OMBRIX_RUN_PATH).parent_path() / "ombrix-check", c.check);
        if (c.run != c.program) {
            std::filesystem::create_directories(dir.File("links"));
            // Only the link lies in "links", with no data beside it. The program must therefore
            // search from the file the link points to and not from the path it was started by.
            std::filesystem::create_symlink(dir.File(c.program), dir.File(c.run));
        }
        for (const auto& [path, name] : c.mapperTables) {
            // The table is written under a passing name first and then copied, so that `place`
            // makes the folders of its final path. The different names, "Own", "Shared" and "Old",
            // show in the sheet which table was read.
            testing::WriteFileBytes(dir.File("table"), MapperTableNaming4(name));
            place(dir.File("table"), path);
        }
        testing::WriteFileBytes(dir.File("s.crs"), "SET MAP 4,IS G g.txt");

        RunResult result = RunProgram(dir, dir.File(c.run), "'" + dir.File("s.crs") + "'");
        EXPECT_EQ(result.status, 0);
        std::string sheet = testing::ReadFileBytes(dir.File("G.TXT"));
        if (c.mapperShown.empty()) {
            EXPECT_EQ(result.err, "Error: mappers.dat not found\n");
            EXPECT_NE(sheet.find("\r\nMapper: #4\r\n"), std::string::npos) << sheet;
        } else {
            EXPECT_EQ(result.err, "");
            EXPECT_NE(sheet.find("\r\nMapper: #4, " + c.mapperShown + "\r\n"), std::string::npos)
                << sheet;
        }

        // The help of --check doubles as a test for the check program, since it cannot be given
        // when ombrix-check is not found. This run writes over the captured output of the first,
        // whose results have been compared by now.
        result = RunProgram(dir, dir.File(c.run), "--check --help");
        if (!c.checkFound) {
            EXPECT_EQ(result.status, 2) << result.out;
            // The message must name the installed place as worked out from where the program lies:
            // for prefix/bin/ombrix-run that is the libexec folder next to bin, under the same
            // prefix.
            EXPECT_NE(result.err.find("from the folder of ombrix-run or from " +
                                      dir.File("prefix/libexec/corvalen-ombrix") + ","),
                      std::string::npos)
                << result.err;
        } else {
            EXPECT_EQ(result.status, 0) << result.err;
            EXPECT_NE(result.out.find("--check"), std::string::npos) << result.out;
        }
    }
}

}  // namespace
}  // namespace ombrix
