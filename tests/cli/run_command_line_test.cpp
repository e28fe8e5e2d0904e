// The commands the check prints must run as printed: each word reaches the
// program as the bytes it stands for, and the command stays one line.
#include "cli/run_command_line.h"

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace ombrix {
namespace {

using testing::TempDir;

// What bash makes of `words`, run in `dir`: each word it reads, followed by a NUL.
std::string WordsBashReads(const TempDir& dir, const std::string& words) {
    testing::WriteFileBytes(dir.File("words.sh"), "printf '%s\\0' " + words + "\n");
    int status =
        std::system(("cd '" + dir.path() + "' && bash --norc words.sh >out 2>/dev/null").c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << words;
    return testing::ReadFileBytes(dir.File("out"));
}

TEST(ShellWord, QuotesOnlyWhatAShellWouldReadOtherwiseAndKeepsToOneLine) {
    struct Case {
        std::string text;
        std::string word;
    };
    TempDir dir;
    // Three forms are expected: bare, single quotes, and $'...' once a control character is
    // present. Within single quotes a quote must close, escape and reopen, as '\''; within $'...'
    // it is \' and a backslash is doubled. The hex escapes have two digits, the most bash reads,
    // so the "a" after \x09 stays a letter.
    for (const Case& c : {
             Case{"fix-2.crs", "fix-2.crs"},
             Case{"/home/ann/roms,old/fix.crs", "/home/ann/roms,old/fix.crs"},
             Case{"my fix.crs", "'my fix.crs'"},
             Case{"Ann's fix.crs", "'Ann'\\''s fix.crs'"},
             Case{"\"fix\", again.crs", "'\"fix\", again.crs'"},
             Case{"$HOME/*.crs", "'$HOME/*.crs'"},
             Case{"`rm -rf ~`;|&<>(){}[]!#", "'`rm -rf ~`;|&<>(){}[]!#'"},
             Case{"~/fix.crs", "'~/fix.crs'"},
             Case{"%1", "'%1'"},
             Case{"a=b", "'a=b'"},
             Case{"Pokémon.crs", "'Pokémon.crs'"},
             Case{"back\\slash", "'back\\slash'"},
             Case{"line\nend's\\.crs", "$'line\\x0Aend\\'s\\\\.crs'"},
             Case{"tab\tand\x1b[31m", "$'tab\\x09and\\x1B[31m'"},
             Case{"", "''"},
         }) {
        SCOPED_TRACE(c.text);
        std::string word = ShellWord(c.text);
        EXPECT_EQ(word, c.word);
        // Checked apart from the expected word: a raw line break inside quotes would still reach
        // the program intact, but would spread the command over two lines.
        EXPECT_EQ(word.find_first_of("\r\n"), std::string::npos);
        EXPECT_EQ(WordsBashReads(dir, word), c.text + std::string(1, '\0'));
    }
}

// Each character a shell may read as more than itself, alone in a word:
// quoted, and read back as it was, also where bash would read it otherwise
// (the folder holds "ab" for the patterns to match).
TEST(ShellWord, QuotesEachCharacterAShellReadsOnItsOwn) {
    TempDir dir;
    testing::WriteFileBytes(dir.File("ab"), "");
    for (const std::string text : {
             "a b", "a$b", "a`b`", "a'b", "a\"b", "a\\b",  "a;b", "a|b", "a&b",  "a<b",
             "a>b", "a(b", "a)b",  "a{b", "a}b",  "{a,b}", "a[b", "a]b", "a[b]", "a*",
             "a?",  "#a",  "~",    "a!b", "%1",   "a=b",   "a^b", "é",
         }) {
        SCOPED_TRACE(text);
        std::string word = ShellWord(text);
        EXPECT_NE(word, text);
        EXPECT_EQ(WordsBashReads(dir, word), text + std::string(1, '\0'));
    }
}

TEST(RunCommandLines, NameEveryPartInOrderAsOperandsOfTheRunnerGiven) {
    struct Case {
        std::string runner;
        std::vector<std::string> scripts;
        std::string lines;
    };
    // The two lines differ only in --dry-run, which stands before the scripts. The runner's path
    // is quoted like any other word, and the scripts keep the order given, since later parts must
    // not run before earlier ones.
    for (const Case& c : {
             Case{"ombrix-run",
                  {"fix.crs"},
                  "Try it: ombrix-run --dry-run fix.crs\nRun it: ombrix-run fix.crs\n"},
             Case{"ombrix-run",
                  {"/roms/my fix.crs", "/roms/my fix-2.crs", "/roms/my fix-3.crs"},
                  "Try it: ombrix-run --dry-run '/roms/my fix.crs' '/roms/my fix-2.crs' "
                  "'/roms/my fix-3.crs'\n"
                  "Run it: ombrix-run '/roms/my fix.crs' '/roms/my fix-2.crs' "
                  "'/roms/my fix-3.crs'\n"},
             // A name that reads as an option, or as standard input, is spelled from here.
             Case{"ombrix-run",
                  {"-fix.crs", "-", "--dry-run"},
                  "Try it: ombrix-run --dry-run ./-fix.crs ./- ./--dry-run\n"
                  "Run it: ombrix-run ./-fix.crs ./- ./--dry-run\n"},
             Case{"/opt/my tools/ombrix-run",
                  {"fix.crs"},
                  "Try it: '/opt/my tools/ombrix-run' --dry-run fix.crs\n"
                  "Run it: '/opt/my tools/ombrix-run' fix.crs\n"},
         }) {
        SCOPED_TRACE(c.lines);
        EXPECT_EQ(RunCommandLines(c.runner, c.scripts), c.lines);
    }
}

}  // namespace
}  // namespace ombrix
