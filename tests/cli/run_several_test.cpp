// Several scripts in one call of the real ombrix-run, and the command the
// real check prints for a fix script of several parts, run as printed.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/gamedb_fixture.h"
#include "tests/support/temp_dir.h"

namespace ombrix {
namespace {

using testing::FixtureRomData;
using testing::InesHeader;
using testing::RomFile;
using testing::TempDir;

// What one command run through bash leaves behind. The two streams are kept apart because the
// tests compare them separately: a dry run reports on standard output, while failures and the undo
// line of a real run go to standard error. A status of -1 means that the shell did not exit by
// itself.
struct Shell {
    int status;
    std::string out;
    std::string err;
};

// `command` run by bash in `dir`, "ombrix-run" standing for the program built.
Shell RunInFolder(const TempDir& dir, const std::string& command) {
    // The command runs from the script's own folder, so its relative paths are looked up there. A
    // bash function gives the built program its short name, and "$@" hands the arguments on word
    // by word, so 'two words/map2.crs' stays one argument. The redirections are appended to the
    // command and apply to its last part, and the empty input keeps the program from waiting on a
    // terminal. Both paths stand in single quotes, so they may hold blanks but no single quote.
    testing::WriteFileBytes(dir.File(".run.sh"), "cd \"$(dirname \"$0\")\"\nombrix-run() { '" +
                                                     std::string(OMBRIX_RUN_PATH) +
                                                     "' \"$@\"; }\n" + command +
                                                     " >.stdout 2>.stderr </dev/null\n");
    int status = std::system(("bash --norc '" + dir.File(".run.sh") + "'").c_str());
    // The script ends with the command, so bash exits with the command's status. The cases expect
    // 0 or 1, so the -1 for a shell that was killed or could not be started fails the comparison.
    // Both streams must be read here, before the loop below deletes their files.
    Shell shell{WIFEXITED(status) ? WEXITSTATUS(status) : -1,
                testing::ReadFileBytes(dir.File(".stdout")),
                testing::ReadFileBytes(dir.File(".stderr"))};
    // The helper files go after each run, so the folder holds again just what the test and the
    // program put there, and a later run in the same folder cannot pick up old output.
    for (const char* name : {".run.sh", ".stdout", ".stderr"}) {
        std::filesystem::remove(dir.File(name));
    }
    return shell;
}

// `text` with every $ replaced by `directory`.
std::string InFolder(std::string text, const std::string& directory) {
    // The search goes on after the inserted text, so a $ within the directory's own name is not
    // replaced again, which would never end. With "/t" as directory, "$/a $" becomes "/t/a $" with
    // the search resuming at 2, and the next hit is at 5.
    for (std::size_t at = text.find('$'); at != std::string::npos; at = text.find('$', at)) {
        text.replace(at, 1, directory);
        at += directory.size();
    }
    return text;
}

// The filler after the header. The test compares whole files, so a run that changed, lost or added
// a data byte would fail even with the right header.
const std::string data(8192, '\x5a');
std::string Rom(char byte6) {
    // The header is 16 bytes: six fixed ones, byte 6, and nine zeros. In the iNES format the high
    // half of byte 6 holds the low four bits of the mapper number and bit 1 tells of a battery, so
    // SET MAP 4 gives 0x40 and SET B TRUE adds 0x02.
    return std::string("NES\x1a\x01\x01", 6) + byte6 + std::string(9, '\0') + data;
}

// The head line is an ordinary remark in form, but the runner takes the check's id, the part
// number and the number of parts from it to decide whether the scripts given belong together. It
// counts as entry 1, so it moves the number of each entry after it up by one.
std::string Head(const std::string& checkId, int part, int parts) {
    return "REM Corvalen Ombrix fix script: check " + checkId + " part " + std::to_string(part) +
           " of " + std::to_string(parts) + " (needs ombrix-run 1.1.0 or later): db.xml\r\n";
}

// Both folders hold a game.nes, and the scripts in them name it without a folder, so the byte that
// changes shows which folder a script was resolved against. Each case compares the exit status,
// both streams and the full contents of both ROMs.
TEST(OmbrixRunSeveral, RunsTheScriptsInOrderEachInItsFolderAsOneRun) {
    // In halts.crs the remark comes first so that the failing OPEN is entry 2, the number the
    // expected message gives. The two part scripts carry different check ids, and their mappers 7
    // and 9 would leave 0x70 or 0x90 in byte 6 if either ran.
    const std::map<std::string, std::string> scripts{
        {"one/map4.crs", "OPEN game.nes\r\nSET MAP 4\r\nSAVE game.nes\r\n"},
        {"one/battery.crs",
         "REM then the battery\r\nOPEN game.nes\r\nSET B TRUE\r\n"
         "SAVE game.nes\r\n"},
        {"two words/map2.crs", "OPEN game.nes\r\nSET MAP 2\r\nSAVE game.nes\r\n"},
        {"halts.crs", "REM a ROM that is not there\r\nOPEN missing.nes\r\n"},
        {"partA.crs", Head("5F0C2A9E71B3D846", 1, 2) + "OPEN one/game.nes\r\nSET MAP 7\r\n"
                                                       "SAVE one/game.nes\r\n"},
        {"partB.crs", Head("0123456789ABCDEF", 2, 2) + "OPEN one/game.nes\r\nSET MAP 9\r\n"
                                                       "SAVE one/game.nes\r\n"},
    };
    struct Case {
        std::string name;
        std::string command;
        int status;
        std::string out, err;  // $ stands for the folder
        char one, two;         // byte 6 of each ROM afterwards
    };
    // In the second case battery.crs opens what map4.crs saved, so 0x40 becomes 0x42. A halt
    // undoes nothing: the first ROM keeps its 0x40 while the script after the halt leaves the
    // second at 0. Parts of two checks are refused before the start, so even the plain script
    // between them does not run. The dry run carries its pretended writes along: battery.crs is
    // shown a header with 40 in byte 6, although the file on disk still has 0 there.
    for (const Case& c : {
             Case{"two folders", "ombrix-run one/map4.crs 'two words/map2.crs'", 0, "", "", '\x40',
                  '\x20'},
             Case{"in order", "ombrix-run one/map4.crs one/battery.crs", 0, "", "", '\x42', 0},
             Case{"a halt stops the run; the scripts after it do not run",
                  "ombrix-run one/map4.crs halts.crs 'two words/map2.crs'", 1, "",
                  "Script Error: Script error, execution halted.\nLine  2\n"
                  "ombrix-run: halts.crs: entry 2, OPEN missing.nes: ./MISSING.NES: No such file "
                  "or directory\n",
                  '\x40', 0},
             Case{"parts of two checks: nothing runs",
                  "ombrix-run partA.crs 'two words/map2.crs' partB.crs", 1, "",
                  "Error: Script error, commands aborted.\n"
                  "ombrix-run: partA.crs is part 1 of 2 of check 5F0C2A9E71B3D846, partB.crs part "
                  "2 of 2 of check 0123456789ABCDEF: the parts of two checks do not run together; "
                  "check again for one fix script\n",
                  0, 0},
             Case{"one dry-run view across the scripts",
                  "ombrix-run --dry-run one/map4.crs one/battery.crs", 0,
                  "one/map4.crs: entry 1, OPEN game.nes: reads one/game.nes\n"
                  "one/map4.crs: entry 2, SET MAP 4: sets MAP to \"4\"\n"
                  "one/map4.crs: entry 3, SAVE game.nes: writes one/game.nes: header 4E 45 53 1A "
                  "01 01 00 00 00 00 00 00 00 00 00 00 -> 4E 45 53 1A 01 01 40 00 00 00 00 00 00 "
                  "00 00 00\n"
                  "one/battery.crs: entry 1, REM then the battery: remark\n"
                  "one/battery.crs: entry 2, OPEN game.nes: reads one/game.nes\n"
                  "one/battery.crs: entry 3, SET B TRUE: sets B to TRUE\n"
                  "one/battery.crs: entry 4, SAVE game.nes: writes one/game.nes: header 4E 45 53 "
                  "1A 01 01 40 00 00 00 00 00 00 00 00 00 -> 4E 45 53 1A 01 01 42 00 00 00 00 00 "
                  "00 00 00 00\n",
                  "", 0, 0},
             Case{"a dry run ends as the real run would",
                  "ombrix-run --dry-run one/map4.crs halts.crs", 1,
                  "one/map4.crs: entry 1, OPEN game.nes: reads one/game.nes\n"
                  "one/map4.crs: entry 2, SET MAP 4: sets MAP to \"4\"\n"
                  "one/map4.crs: entry 3, SAVE game.nes: writes one/game.nes: header 4E 45 53 1A "
                  "01 01 00 00 00 00 00 00 00 00 00 00 -> 4E 45 53 1A 01 01 40 00 00 00 00 00 00 "
                  "00 00 00\n"
                  "halts.crs: entry 1, REM a ROM that is not there: remark\n",
                  "Script Error: Script error, execution halted.\nLine  2\n"
                  "ombrix-run: halts.crs: entry 2, OPEN missing.nes: ./MISSING.NES: No such file "
                  "or directory\n",
                  0, 0},
         }) {
        SCOPED_TRACE(c.name);
        // The folder is made anew for each case, because the cases write to the ROMs and expect
        // byte 6 to start at 0.
        TempDir dir;
        std::filesystem::create_directories(dir.File("one"));
        std::filesystem::create_directories(dir.File("two words"));
        testing::WriteFileBytes(dir.File("one/game.nes"), Rom(0));
        testing::WriteFileBytes(dir.File("two words/game.nes"), Rom(0));
        for (const auto& [name, text] : scripts) {
            testing::WriteFileBytes(dir.File(name), text);
        }
        Shell run = RunInFolder(dir, c.command);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, InFolder(c.out, dir.path()));
        EXPECT_EQ(run.err, InFolder(c.err, dir.path()));
        EXPECT_EQ(testing::ReadFileBytes(dir.File("one/game.nes")), Rom(c.one));
        EXPECT_EQ(testing::ReadFileBytes(dir.File("two words/game.nes")), Rom(c.two));
    }
}

// A small ROM whose data has a known CRC-32 (CBF43926), so that a test
// writes EXPECT entries by hand; byte 6 is what a block's SET MAP writes.
std::string SmallRom(char byte6) {
    // These nine digits are the customary check input for CRC-32. The sum in an EXPECT entry
    // covers the data after the 16 header bytes, so byte 6 can vary without changing it.
    return std::string("NES\x1a\x01\x01", 6) + byte6 + std::string(9, '\0') + "123456789";
}

// One ROM's block as the check writes it: bound to the file, then fixed.
std::string Block(const std::string& rom) {
    // One line is one entry, so a block is five entries with EXPECT as the second. In a script of
    // such blocks the EXPECT of block n is entry 5(n-1)+2, one more after a head line: for b.nes 7
    // in plain.crs and 8 in fix.crs. EXPECT stands before OPEN and SAVE so that a ROM that does
    // not match is left unwritten.
    return "REM " + rom + "\r\nEXPECT " + rom + " 4E45531A010100000000000000000000 CBF43926\r\n" +
           "OPEN " + rom + "\r\nSET MAP 4\r\nSAVE " + rom + "\r\n";
}

// A fix script's blocks are independent: a block that fails is told and the
// next one runs, and the run ends with the counts; its parts run all together
// or not at all. A script without the head line still stops at the first failure.
TEST(OmbrixRunSeveral, AFixScriptsBlocksRunPastAFailureAndItsPartsRunWhole) {
    const std::string id = "5F0C2A9E71B3D846";
    // The same text goes into fix.crs and plain.crs, so the head line is the sole difference
    // between a run that goes on after a failure and one that stops.
    const std::string blocks = Block("a.nes") + Block("b.nes") + Block("c.nes");
    // In broken.crs a bare SAVE takes the place of the block for b.nes: after the head and five
    // entries it is entry 7. The last of the four parts has a head but no block, and it still
    // counts as a part that the call must name.
    const std::map<std::string, std::string> scripts{
        {"fix.crs", Head(id, 1, 1) + blocks},
        {"plain.crs", blocks},
        {"broken.crs", Head(id, 1, 1) + Block("a.nes") + "SAVE\r\n" + Block("c.nes")},
        {"fix4.crs", Head(id, 1, 4) + Block("a.nes")},
        {"fix4-2.crs", Head(id, 2, 4) + Block("b.nes")},
        {"fix4-3.crs", Head(id, 3, 4) + Block("c.nes")},
        {"fix4-4.crs", Head(id, 4, 4)},
    };
    // Entry 8 is b.nes's EXPECT in fix.crs, entry 7 in plain.crs.
    const std::string changedB =
        ": ./b.nes: not the ROM this entry was made for: the CRC-32 of its data is 261DAEE5, not "
        "CBF43926";
    // Standard error is compared in full. Standard output has no field, since the test asks only
    // whether there was any.
    struct Case {
        std::string name;
        std::string command;
        bool changeB;  // b.nes changed after its block was written
        int status;
        std::string err;    // $ stands for the folder
        std::string after;  // byte 6 of a.nes, b.nes and c.nes afterwards: '4' mapper 4, '0' as was
        // b.nes's new name after the script was written; "" when it keeps its name.
        std::string renameB = "";
    };
    // A failed block costs its own ROM alone, so a changed b.nes gives "404" with 2 fixed and 1
    // not. A malformed entry is graver: the run ends there with "400", keeping the fix to a.nes
    // and still naming its undo. The entries without a head line also give "400", but name no
    // undo. An incomplete set of parts is refused before the first write, hence "000". Undo names
    // take ".undo" before the part number, as in fix4.undo-2.crs, one for each part given.
    for (const Case& c : {
             Case{"every block fixes its ROM", "ombrix-run fix.crs", false, 0,
                  "Undo it: " + std::string(OMBRIX_RUN_PATH) + " fix.undo.crs\n", "444"},
             Case{"a changed ROM is not fixed; the blocks after it run", "ombrix-run fix.crs", true,
                  1,
                  "ombrix-run: entry 8, EXPECT b.nes 4E45531A010100000000000000000000 CBF43926" +
                      changedB +
                      "\nScript Error: Script error, some fixes failed.\n2 fixed, 1 not fixed\n"
                      "Line  8\nombrix-run: 2 fixed, 1 not fixed\nUndo it: " +
                      std::string(OMBRIX_RUN_PATH) + " fix.undo.crs\n",
                  "404"},
             Case{"a dry run counts what the run would do", "ombrix-run --dry-run fix.crs", true, 1,
                  "ombrix-run: entry 8, EXPECT b.nes 4E45531A010100000000000000000000 CBF43926" +
                      changedB +
                      "\nScript Error: Script error, some fixes failed.\n2 would be fixed, 1 "
                      "would not\nLine  8\nombrix-run: 2 would be fixed, 1 would not\n",
                  "000"},
             Case{"the same entries without the head line stop at the failure",
                  "ombrix-run plain.crs", true, 1,
                  "Script Error: Script error, execution halted.\nLine  7\n"
                  "ombrix-run: entry 7, EXPECT b.nes 4E45531A010100000000000000000000 CBF43926" +
                      changedB + "\n",
                  "400"},
             Case{"a malformed entry still aborts a fix script", "ombrix-run broken.crs", false, 1,
                  "Error: Script error, commands aborted.\n"
                  "ombrix-run: entry 7, SAVE: a command word needs a blank and an argument after "
                  "it\nUndo it: " +
                      std::string(OMBRIX_RUN_PATH) + " broken.undo.crs\n",
                  "400"},
             Case{"the failures of all parts are counted together",
                  "ombrix-run fix4.crs fix4-2.crs fix4-3.crs fix4-4.crs", true, 1,
                  "ombrix-run: fix4-2.crs: entry 3, EXPECT b.nes 4E45531A010100000000000000000000 "
                  "CBF43926" +
                      changedB +
                      "\nScript Error: Script error, some fixes failed.\n2 fixed, 1 not fixed\n"
                      "Line  3\nombrix-run: 2 fixed, 1 not fixed\nUndo it: " +
                      std::string(OMBRIX_RUN_PATH) +
                      " fix4.undo.crs fix4.undo-2.crs fix4.undo-3.crs fix4.undo-4.crs\n",
                  "404"},
             Case{"a rename in letter case alone keeps the same file", "ombrix-run fix.crs", false,
                  0, "Undo it: " + std::string(OMBRIX_RUN_PATH) + " fix.undo.crs\n", "444",
                  "B.NES"},
             Case{"another rename is another path: not fixed", "ombrix-run fix.crs", false, 1,
                  "ombrix-run: entry 8, EXPECT b.nes 4E45531A010100000000000000000000 CBF43926: "
                  "./B.NES: No such file or directory\nScript Error: Script error, some fixes "
                  "failed.\n2 fixed, 1 not fixed\nLine  8\nombrix-run: 2 fixed, 1 not fixed\n"
                  "Undo it: " +
                      std::string(OMBRIX_RUN_PATH) + " fix.undo.crs\n",
                  "404", "b2.nes"},
             Case{"the first part alone runs nothing", "ombrix-run fix4.crs", false, 1,
                  "Error: Script error, commands aborted.\nombrix-run: fix4.crs is part 1 of 4 of "
                  "check " +
                      id +
                      ": parts 2, 3 and 4 of 4 are missing; all the parts of a fix "
                      "script run in one call\n",
                  "000"},
             Case{"the last part alone", "ombrix-run fix4-4.crs", false, 1,
                  "Error: Script error, commands aborted.\nombrix-run: fix4-4.crs is part 4 of 4 "
                  "of check " +
                      id +
                      ": parts 1, 2 and 3 of 4 are missing; all the parts of a "
                      "fix script run in one call\n",
                  "000"},
             Case{"three parts of four", "ombrix-run fix4.crs fix4-2.crs fix4-4.crs", false, 1,
                  "Error: Script error, commands aborted.\nombrix-run: fix4.crs is part 1 of 4 of "
                  "check " +
                      id +
                      ": part 3 of 4 is missing; all the parts of a fix script run "
                      "in one call\n",
                  "000"},
         }) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        for (const char* rom : {"a.nes", "b.nes", "c.nes"}) {
            testing::WriteFileBytes(dir.File(rom), SmallRom(0));
        }
        if (c.changeB) {
            // The extra digit changes the data but not the header, so the CRC-32 alone tells the
            // ROM apart: 261DAEE5 for "1234567890". Byte 6 stays 0, which the check at the end
            // reads as not fixed.
            testing::WriteFileBytes(dir.File("b.nes"), SmallRom(0) + "0");
        }
        for (const auto& [name, text] : scripts) {
            testing::WriteFileBytes(dir.File(name), text);
        }
        // The scripts go on naming b.nes whatever the file is called now. Without a new name the
        // file is renamed to itself, which has no effect. The new name is kept for reading the ROM
        // back below.
        const std::string b = c.renameB.empty() ? "b.nes" : c.renameB;
        std::filesystem::rename(dir.File("b.nes"), dir.File(b));
        Shell run = RunInFolder(dir, c.command);
        EXPECT_EQ(run.status, c.status);
        // A dry run must print its view on standard output, and a real run or a refusal must print
        // nothing there.
        EXPECT_EQ(run.out.empty(), !c.command.starts_with("ombrix-run --dry-run"));
        EXPECT_EQ(run.err, InFolder(c.err, dir.path()));
        std::string bytes6;
        for (const std::string& rom : {std::string("a.nes"), b, std::string("c.nes")}) {
            // Exactly 0x40 counts as fixed and any other value gives '0'. A file of fewer than
            // seven bytes makes at() throw, so a ROM cut short cannot pass as unfixed.
            bytes6 += testing::ReadFileBytes(dir.File(rom)).at(6) == '\x40' ? '4' : '0';
        }
        EXPECT_EQ(bytes6, c.after);
    }
}

// The line that starts with `start`, without it; "" when there is none.
std::string LineAfter(const std::string& text, const std::string& start) {
    // The newline in front ties the match to the start of a line, so a match on the very first
    // line of the text is missed; a caller that needs that line puts a newline before the text. In
    // "x\nTry it: run\n" the match is at 1, the rest starts at 1 + 1 + 8 = 10 and ends at 13,
    // giving "run".
    std::size_t at = text.find("\n" + start);
    if (at == std::string::npos) {
        return "";
    }
    at += 1 + start.size();
    // When the last line has no newline, find returns npos and the length becomes huge; substr
    // then stops at the end of the text.
    return text.substr(at, text.find('\n', at) - at);
}

// A collection whose fix script needs three parts, written under a name that
// a shell must be given in quotes: the two commands the check prints run as
// printed, the first changing nothing, the second fixing every ROM.
TEST(OmbrixRunCheck, PrintsTheCommandsThatTryAndRunEveryPartOfTheFixScript) {
    TempDir dir;
    std::filesystem::create_directories(dir.File("roms"));
    std::filesystem::create_directories(dir.File("out, 'new'"));
    // Each ROM's block is five entries (REM, EXPECT, OPEN, SET VM TRUE, SAVE).
    const int roms = 420;
    // All the ROMs are copies of one file under different names, so they need the same fix. 420 of
    // them at five entries each make 2100 entries, which the check spreads over three parts;
    // another number of ROMs may change the file names and commands expected below.
    const std::string wrong = RomFile(InesHeader(2, 1, 0, 0), FixtureRomData('A'));
    for (int i = 0; i < roms; ++i) {
        testing::WriteFileBytes(dir.File("roms/A " + std::to_string(i) + ".nes"), wrong);
    }
    // Kept without --fix-script so that the same check can run again after the fix and merely
    // report.
    const std::string check =
        "ombrix-run --check --db '" + testing::GameDatabaseFixturePath() + "' roms";
    // Within double quotes bash turns \" and \$ into plain characters and leaves single quotes
    // alone, so the program receives the name as part1 spells it. Without the backslash, $1 would
    // expand to nothing.
    Shell checked =
        RunInFolder(dir, check + " --fix-script \"out, 'new'/Ann's \\\"fix\\\" \\$1.crs\"");
    // Status 1 is the expected result here: the check found ROMs that do not match the database.
    // The same check must give 0 once they are fixed.
    EXPECT_EQ(checked.status, 1) << checked.err;
    const std::string part1 = "out, 'new'/Ann's \"fix\" $1.crs";
    const std::string part2 = "out, 'new'/Ann's \"fix\" $1-2.crs";
    const std::string part3 = "out, 'new'/Ann's \"fix\" $1-3.crs";
    for (const std::string& part : {part1, part2, part3}) {
        EXPECT_TRUE(testing::FileExists(dir.File(part))) << part;
    }
    // The same three names as a shell must be given them. Within single quotes $ and " mean
    // themselves, and each single quote is written by closing the quotes, adding \' and opening
    // them again: Ann's becomes 'Ann'\''s'. Each name starts with a blank so that the string can
    // follow the program directly.
    const std::string parts =
        " 'out, '\\''new'\\''/Ann'\\''s \"fix\" $1.crs'"
        " 'out, '\\''new'\\''/Ann'\\''s \"fix\" $1-2.crs'"
        " 'out, '\\''new'\\''/Ann'\\''s \"fix\" $1-3.crs'";
    // The printed commands name the program by its full path, so they run without the bash
    // function. The path is expected unquoted, so the build must lie in a folder whose name a
    // shell reads as it stands.
    std::string program = OMBRIX_RUN_PATH;
    std::string tryIt = LineAfter(checked.out, "Try it: ");
    std::string runIt = LineAfter(checked.out, "Run it: ");
    EXPECT_EQ(tryIt, program + " --dry-run" + parts) << checked.out;
    EXPECT_EQ(runIt, program + parts) << checked.out;
    // The undo is named by the check, before anything has run. The line is kept to be compared
    // with what the real run prints, and then to be run itself.
    std::string undoIt = LineAfter(checked.out, "Undo it: ");
    EXPECT_EQ(undoIt, program +
                          " 'out, '\\''new'\\''/Ann'\\''s \"fix\" $1.undo.crs'"
                          " 'out, '\\''new'\\''/Ann'\\''s \"fix\" $1.undo-2.crs'"
                          " 'out, '\\''new'\\''/Ann'\\''s \"fix\" $1.undo-3.crs'")
        << checked.out;

    // The state that the dry run and the refused call must leave as it is, and that the undo must
    // bring back.
    std::map<std::string, std::string> before = testing::Snapshot(dir.File("roms"));
    Shell tried = RunInFolder(dir, tryIt);
    EXPECT_EQ(tried.status, 0) << tried.err;
    EXPECT_EQ(testing::Snapshot(dir.File("roms")), before);
    std::size_t writes = 0;
    // Moving one place on after a hit keeps find from returning the same one again. The dry run
    // tells one write for each ROM, so the count must be 420.
    for (std::size_t at = 0; (at = tried.out.find(": writes ", at)) != std::string::npos; ++at) {
        ++writes;
    }
    EXPECT_EQ(writes, static_cast<std::size_t>(roms));
    // The head line of the third part shows up in the view as its entry 1, which proves that the
    // dry run reached the last part. The name appears here as it is on disk, without shell
    // quoting.
    EXPECT_NE(tried.out.find("\n" + part3 + ": entry 1, REM Corvalen Ombrix fix script"),
              std::string::npos);

    // Some of the parts alone would end as if the collection were fixed: refused.
    const std::string firstAndLast = program + " 'out, '\\''new'\\''/Ann'\\''s \"fix\" $1.crs'" +
                                     " 'out, '\\''new'\\''/Ann'\\''s \"fix\" $1-3.crs'";
    Shell partly = RunInFolder(dir, firstAndLast);
    EXPECT_EQ(partly.status, 1);
    EXPECT_NE(partly.err.find(": part 2 of 3 is missing; "), std::string::npos) << partly.err;
    EXPECT_EQ(testing::Snapshot(dir.File("roms")), before);

    // The real run comes after the dry run and the refused call, and both must have left the ROMs
    // alone, for each block is bound to the bytes its ROM had at the check.
    Shell ran = RunInFolder(dir, runIt);
    EXPECT_EQ(ran.status, 0) << ran.err;
    // The run ends with the line the check printed: the undo has the parts it named.
    EXPECT_EQ(ran.out + ran.err, "Undo it: " + undoIt + "\n");
    std::map<std::string, std::string> fixed = testing::Snapshot(dir.File("roms"));
    Shell again = RunInFolder(dir, check);
    EXPECT_EQ(again.status, 0) << again.out;
    EXPECT_NE(again.out.find(std::to_string(roms) + " ROMs: " + std::to_string(roms) + " match"),
              std::string::npos)
        << again.out;

    // The undo, run as printed, puts every ROM back byte for byte, and its own undo redoes the fix.
    Shell undone = RunInFolder(dir, undoIt);
    EXPECT_EQ(undone.status, 0) << undone.err;
    EXPECT_EQ(testing::Snapshot(dir.File("roms")), before);
    // The undo line can be the first one on standard error, so a newline is put before the text
    // for LineAfter to find it.
    std::string redoIt = LineAfter("\n" + undone.err, "Undo it: ");
    // Undoing an undo adds a second ".undo" before the part number. Finding the third part here
    // shows that the redo, too, consists of all three scripts.
    EXPECT_NE(redoIt.find("$1.undo.undo-3.crs"), std::string::npos) << undone.err;
    Shell redone = RunInFolder(dir, redoIt);
    EXPECT_EQ(redone.status, 0) << redone.err;
    EXPECT_EQ(testing::Snapshot(dir.File("roms")), fixed);
}

}  // namespace
}  // namespace ombrix
