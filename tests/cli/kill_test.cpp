// ombrix-run killed with SIGKILL at random moments while it replaces a file
// it writes whole: the file is always one of the wholes it may hold, never a
// mix of two or a cut one.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/gamedb_fixture.h"
#include "tests/support/temp_dir.h"

namespace ombrix {
namespace {

using testing::TempDir;

extern "C" char** environ;

// Starts ombrix-run with `arguments`, its output thrown away.
pid_t Start(const std::vector<std::string>& arguments) {
    std::vector<std::string> words{OMBRIX_RUN_PATH};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = -1;
    int error = ::posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? child : -1;
}

void Wait(pid_t child) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

struct Outcomes {
    int old = 0;
    int whole = 0;      // one of the new wholes
    int other = 0;      // cut, mixed, or gone
    int leftovers = 0;  // rounds that left a file beside the target
    int kept = 0;       // of those, rounds whose leftover the next run did not remove
};

// A run that replaces `target` in `dir`: before each round the target holds
// `old`; a killed run must leave `old` or one of `wholes`.
struct KillCase {
    std::string name;
    std::vector<std::string> arguments;
    std::string target;
    std::string old;
    std::set<std::string> wholes;  // as `Same` gives them
};

// A file as two runs that wrote the same would both leave it: a fix script's
// check id, which each check draws anew, is masked.
std::string Same(std::string file) {
    const std::string check = "fix script: check ";
    std::size_t at = file.find(check);
    if (at != std::string::npos && at < file.find('\n')) {
        file.replace(at + check.size(), 16, 16, '#');
    }
    return file;
}

std::set<std::string> Names(const TempDir& dir) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        names.insert(entry.path().string());
    }
    return names;
}

// Counts what a killed run left, and removes the files it left beside the
// target; with `runAgain`, first runs `c` once more, not killed, which must
// remove what the killed run left. Returns false for anything but the old
// file or a new whole.
bool Count(const std::set<std::string>& before, const TempDir& dir, const KillCase& c,
           Outcomes& outcomes, bool runAgain = false) {
    std::string now = testing::FileExists(c.target) ? testing::ReadFileBytes(c.target) : "(gone)";
    bool whole = true;
    if (now == c.old) {
        ++outcomes.old;
    } else if (c.wholes.count(Same(now)) != 0) {
        ++outcomes.whole;
    } else {
        ++outcomes.other;
        whole = false;
    }
    auto left = [&] {
        std::vector<std::string> names;
        for (const std::string& name : Names(dir)) {
            if (before.count(name) == 0) {
                names.push_back(name);
            }
        }
        return names;
    };
    bool leftover = !left().empty();
    if (leftover && runAgain) {
        Wait(Start(c.arguments));
    }
    std::vector<std::string> kept = left();
    for (const std::string& name : kept) {
        std::filesystem::remove(name);
    }
    outcomes.leftovers += leftover ? 1 : 0;
    outcomes.kept += runAgain && !kept.empty() ? 1 : 0;
    return whole;
}

std::ostream& operator<<(std::ostream& out, const Outcomes& outcomes) {
    return out << "old " << outcomes.old << ", new " << outcomes.whole << ", anything else "
               << outcomes.other << "; rounds that left a file beside it " << outcomes.leftovers
               << ", of which the next run left " << outcomes.kept;
}

Outcomes KillAtRandom(const TempDir& dir, const KillCase& c, int rounds,
                      std::chrono::microseconds longest) {
    std::set<std::string> before = Names(dir);
    std::random_device seed;
    unsigned seedValue = seed();
    std::mt19937 random(seedValue);
    std::uniform_int_distribution<long> delay(0, longest.count());
    Outcomes outcomes;
    for (int round = 0; round < rounds; ++round) {
        testing::WriteFileBytes(c.target, c.old);
        pid_t child = Start(c.arguments);
        EXPECT_GT(child, 0);
        if (child <= 0) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        ::kill(child, SIGKILL);
        Wait(child);
        Count(before, dir, c, outcomes);
    }
    std::cout << c.name << ", seed " << seedValue << ", " << rounds
              << " kills at random: " << outcomes << "\n";
    return outcomes;
}

// The system calls between which a file written whole could be caught half
// done: the run is killed on entering the first, second, ... call of each.
const char* const writeCalls[] = {"pwrite64",  "write",  "ftruncate", "fsync",
                                  "fdatasync", "linkat", "rename",    "renameat",
                                  "renameat2", "unlink", "fchmod"};

// Kills the run of `c` under strace at each of the first few calls of each
// kind of writeCalls; nothing when strace cannot trace here.
std::optional<Outcomes> KillAtEachCall(const TempDir& dir, const KillCase& c) {
    if (std::system("strace -o /dev/null true >/dev/null 2>&1") != 0) {
        return std::nullopt;
    }
    std::set<std::string> before = Names(dir);
    Outcomes outcomes;
    for (const char* call : writeCalls) {
        for (int when = 1; when <= 3; ++when) {
            testing::WriteFileBytes(c.target, c.old);
            std::string command =
                std::string("strace -f -o /dev/null -e trace=") + call + " -e inject=" + call +
                ":signal=SIGKILL:when=" + std::to_string(when) + " '" + OMBRIX_RUN_PATH + "'";
            for (const std::string& argument : c.arguments) {
                command += " '" + argument + "'";
            }
            EXPECT_NE(std::system((command + " >/dev/null 2>&1 </dev/null").c_str()), -1);
            EXPECT_TRUE(Count(before, dir, c, outcomes, true))
                << c.name << ": killed at " << call << " #" << when;
        }
    }
    std::cout << c.name << ", killed at each write call: " << outcomes << "\n";
    // A file the killed run left beside the target is its own, and no running
    // program holds it: the next run in that folder removes it.
    EXPECT_EQ(outcomes.kept, 0);
    return outcomes;
}

// How long a run takes that is not killed.
std::chrono::microseconds RunTime(const std::vector<std::string>& arguments) {
    auto start = std::chrono::steady_clock::now();
    pid_t child = Start(arguments);
    if (child > 0) {
        Wait(child);
    }
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                 start);
}

// A script of IS entries over one sheet, titles long and short in turn, so
// that a longer old text cut short or left behind a shorter new one shows.
TEST(KilledRun, AnInfosheetIsAlwaysTheOldOrANewWhole) {
    TempDir dir;
    const std::string longTitle(300, 'L');
    std::string script;
    for (int entry = 0; entry < 998; ++entry) {
        script += "IS " + (entry % 2 == 0 ? longTitle : std::string("S")) + " sheet.txt\r\n";
    }
    testing::WriteFileBytes(dir.File("kill.crs"), script);
    KillCase c{"IS over an older sheet", {dir.File("kill.crs")}, dir.File("SHEET.TXT"), "", {}};
    for (const std::string& title : {longTitle, std::string("S")}) {
        testing::WriteFileBytes(dir.File("one.crs"), "IS " + title + " sheet.txt\r\n");
        ASSERT_GT(RunTime({dir.File("one.crs")}).count(), 0);
        c.wholes.insert(testing::ReadFileBytes(dir.File("SHEET.TXT")));
    }
    std::filesystem::remove(dir.File("one.crs"));
    c.old = std::string(4000, 'o') + "\r\n";
    Outcomes outcomes = KillAtRandom(dir, c, 80, std::chrono::milliseconds(120));
    EXPECT_EQ(outcomes.other, 0);
    EXPECT_GT(outcomes.whole, 0) << "no kill came after a sheet was written";
}

// One sheet over an older, longer one, killed at each call that writes.
TEST(KilledRun, AnInfosheetKilledAtAnyWriteCallIsTheOldOrTheNewWhole) {
    TempDir dir;
    testing::WriteFileBytes(dir.File("one.crs"), "IS S sheet.txt\r\n");
    KillCase c{"IS over an older sheet", {dir.File("one.crs")}, dir.File("SHEET.TXT"), "", {}};
    ASSERT_GT(RunTime(c.arguments).count(), 0);
    c.wholes.insert(testing::ReadFileBytes(c.target));
    c.old = std::string(4000, 'o') + "\r\n";
    if (!KillAtEachCall(dir, c)) {
        GTEST_SKIP() << "strace cannot trace a program here";
    }
}

// A check that writes a fix script over an older one, killed at random and
// at each call that writes.
TEST(KilledRun, AFixScriptIsAlwaysTheOldOrTheNewWhole) {
    TempDir dir;
    std::filesystem::create_directories(dir.File("roms"));
    testing::WriteFileBytes(
        dir.File("roms/B.nes"),
        testing::RomFile(testing::InesHeader(8, 16, 1, 1), testing::FixtureRomData('B')));
    KillCase c{"--fix-script over an older script",
               {"--check", "--db", testing::GameDatabaseFixturePath(), "--fix-script",
                dir.File("fix.crs"), dir.File("roms")},
               dir.File("fix.crs"),
               "",
               {}};
    std::chrono::microseconds full = RunTime(c.arguments);
    c.wholes.insert(Same(testing::ReadFileBytes(c.target)));
    c.old = "REM an older fix script\r\n" + std::string(8000, 'o') + "\r\n";
    Outcomes outcomes = KillAtRandom(dir, c, 80, full + full / 5);
    EXPECT_EQ(outcomes.other, 0);
    EXPECT_GT(outcomes.whole, 0) << "no kill came after the script was written";
    if (!KillAtEachCall(dir, c)) {
        GTEST_SKIP() << "strace cannot trace a program here";
    }
}

// A header given to a ROM of a few megabytes, killed at random and at each
// call that writes: the ROM is the old file or the header and the old content.
TEST(KilledRun, AHeaderGivenIsTheOldRomOrTheNewWhole) {
    TempDir dir;
    testing::WriteFileBytes(dir.File("add.crs"),
                            "SET MAP 4\r\nSET PRG 128\r\nSET VM TRUE\r\nADDHEADER rom.bin\r\n");
    std::string rom = testing::PatternBytes(0x5EED, 2 * 1024 * 1024 + 8192);
    KillCase c{"ADDHEADER", {dir.File("add.crs")}, dir.File("rom.bin"), rom, {}};
    testing::WriteFileBytes(c.target, rom);
    std::chrono::microseconds full = RunTime(c.arguments);
    std::string added = testing::ReadFileBytes(c.target);
    ASSERT_EQ(added.substr(16), rom);
    c.wholes.insert(added);
    Outcomes outcomes = KillAtRandom(dir, c, 60, full + full / 5);
    EXPECT_EQ(outcomes.other, 0);
    EXPECT_GT(outcomes.whole, 0) << "no kill came after the header was given";
    if (!KillAtEachCall(dir, c)) {
        GTEST_SKIP() << "strace cannot trace a program here";
    }
}

// A header taken off a ROM of a few megabytes, killed at random and at each
// call that writes: the ROM is the old file or the old content alone.
TEST(KilledRun, AHeaderTakenOffIsTheOldRomOrTheNewWhole) {
    TempDir dir;
    testing::WriteFileBytes(dir.File("remove.crs"), "REMOVEHEADER rom.nes\r\n");
    std::string data = testing::PatternBytes(0x5EED, 2 * 1024 * 1024 + 8192);
    std::string rom = testing::RomFile(testing::InesHeader(128, 1, 4, 1), data);
    KillCase c{"REMOVEHEADER", {dir.File("remove.crs")}, dir.File("rom.nes"), rom, {data}};
    testing::WriteFileBytes(c.target, rom);
    std::chrono::microseconds full = RunTime(c.arguments);
    ASSERT_EQ(testing::ReadFileBytes(c.target), data);
    Outcomes outcomes = KillAtRandom(dir, c, 60, full + full / 5);
    EXPECT_EQ(outcomes.other, 0);
    EXPECT_GT(outcomes.whole, 0) << "no kill came after the header was taken off";
    if (!KillAtEachCall(dir, c)) {
        GTEST_SKIP() << "strace cannot trace a program here";
    }
}

// A ROM of a few megabytes cut short, and its undo putting the cut bytes
// back, killed at random and at each call that writes: the ROM is the old
// file or the new whole, never one cut or grown part way.
TEST(KilledRun, ATrimAndItsUndoLeaveTheOldRomOrTheNewWhole) {
    TempDir dir;
    const std::string rom = testing::PatternBytes(0x7A1D, 2 * 1024 * 1024 + 16);
    const std::size_t kept = 1024 * 1024 + 16;
    testing::WriteFileBytes(dir.File("trim.crs"), "TRIM rom.nes " + std::to_string(kept) + "\r\n");
    // The undo a trim leaves and the file of the bytes it cut; its EXPECT and
    // APPEND alone, as a plain script, which leaves no undo of its own.
    testing::WriteFileBytes(dir.File("rom.nes"), rom);
    ASSERT_GT(RunTime({"--undo", dir.File("undo.crs"), dir.File("trim.crs")}).count(), 0);
    ASSERT_EQ(testing::ReadFileBytes(dir.File("undo.cut-1.bin")), rom.substr(kept));
    std::string undo = testing::ReadFileBytes(dir.File("undo.crs"));
    std::string append = undo.substr(undo.find("\nEXPECT ") + 1);
    ASSERT_NE(append.find("\nAPPEND "), std::string::npos) << undo;
    testing::WriteFileBytes(dir.File("append.crs"), append);
    const KillCase cases[] = {
        {"TRIM", {dir.File("trim.crs")}, dir.File("rom.nes"), rom, {rom.substr(0, kept)}},
        {"APPEND of the cut bytes, as the trim's undo does it",
         {dir.File("append.crs")},
         dir.File("rom.nes"),
         rom.substr(0, kept),
         {rom}},
    };
    for (const KillCase& c : cases) {
        SCOPED_TRACE(c.name);
        testing::WriteFileBytes(c.target, c.old);
        std::chrono::microseconds full = RunTime(c.arguments);
        ASSERT_EQ(c.wholes.count(testing::ReadFileBytes(c.target)), 1u)
            << "the run did not go through";
        Outcomes outcomes = KillAtRandom(dir, c, 60, full + full / 5);
        EXPECT_EQ(outcomes.other, 0);
        EXPECT_GT(outcomes.whole, 0) << "no kill came after the new file took the name";
        if (!KillAtEachCall(dir, c)) {
            GTEST_SKIP() << "strace cannot trace a program here";
        }
    }
}

// Runs the fix script "fix.crs" in `dir` over `roms`, each `rom` before it,
// killed at random and at each call that writes, and counts what each kill
// left: unchanged, put back by the undo, or anything else (which fails).
void KillFixRun(const TempDir& dir, const std::string& name, const std::vector<std::string>& roms,
                const std::string& rom) {
    auto fresh = [&] {
        for (const std::string& path : roms) {
            testing::WriteFileBytes(path, rom);
        }
    };
    fresh();
    std::set<std::string> before = Names(dir);
    // What a run wrote beside the ROMs: its undo, with any bytes it cut off.
    auto removeUndo = [&] {
        for (const std::string& file : Names(dir)) {
            if (before.count(file) == 0) {
                std::filesystem::remove(file);
            }
        }
    };
    ASSERT_GT(RunTime({dir.File("fix.crs")}).count(), 0);
    ASSERT_NE(testing::ReadFileBytes(roms.back()), rom) << "the run changed nothing";
    removeUndo();

    struct {
        int unchanged = 0;
        int putBack = 0;
        int other = 0;
    } outcomes;
    // What a killed run left: as it was, or put back by its undo.
    auto count = [&](const std::string& how) {
        bool changed = false;
        for (const std::string& path : roms) {
            changed = changed || testing::ReadFileBytes(path) != rom;
        }
        if (changed && testing::FileExists(dir.File("fix.undo.crs"))) {
            std::system(("'" + std::string(OMBRIX_RUN_PATH) + "' '" + dir.File("fix.undo.crs") +
                         "' >/dev/null 2>&1 </dev/null")
                            .c_str());
        }
        bool back = true;
        for (const std::string& path : roms) {
            back = back && testing::ReadFileBytes(path) == rom;
        }
        (!changed ? outcomes.unchanged : back ? outcomes.putBack : outcomes.other) += 1;
        EXPECT_TRUE(back) << how << ": a ROM neither as it was nor put back";
        removeUndo();
        fresh();
    };
    std::chrono::microseconds full = RunTime({dir.File("fix.crs")});
    removeUndo();
    fresh();
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<long> delay(0, (full + full / 5).count());
    for (int round = 0; round < 40; ++round) {
        pid_t child = Start({dir.File("fix.crs")});
        ASSERT_GT(child, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        ::kill(child, SIGKILL);
        Wait(child);
        count("killed at random");
    }
    if (std::system("strace -o /dev/null true >/dev/null 2>&1") == 0) {
        for (const char* call : {"pwrite64", "fsync", "rename", "write"}) {
            // Past the first ROM's writes too: a trim's run writes the cut bytes of all first.
            for (int when : {1, 2, 3, 41, 45, 60, 85}) {
                std::string command =
                    std::string("strace -f -o /dev/null -e trace=") + call + " -e inject=" + call +
                    ":signal=SIGKILL:when=" + std::to_string(when) + " '" + OMBRIX_RUN_PATH +
                    "' '" + dir.File("fix.crs") + "' >/dev/null 2>&1 </dev/null";
                EXPECT_NE(std::system(command.c_str()), -1);
                count(std::string("killed at ") + call + " #" + std::to_string(when));
            }
        }
    }
    std::cout << name << ": a fix run with its undo, killed: unchanged " << outcomes.unchanged
              << ", put back by the undo " << outcomes.putBack << ", anything else "
              << outcomes.other << "\n";
    EXPECT_EQ(outcomes.other, 0);
    EXPECT_GT(outcomes.putBack, 0) << "no kill came after a ROM was written";
}

// A fix block that writes a header and then renames the ROM, with its undo,
// killed at each call that writes: the ROM is under its old name or its new
// one, whole, and never under both or neither; what it is under, its undo
// takes back to the name and bytes it had.
TEST(KilledRun, ARenamedRomIsUnderItsOldNameOrItsNewOne) {
    if (std::system("strace -o /dev/null true >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "strace cannot trace a program here";
    }
    TempDir dir;
    const std::string rom = std::string("NES\x1a\x01\x01\x01\x00\0\0\0\0\0\0\0\0", 16) +
                            "123456789";  // data CRC-32 CBF43926
    const std::string oldName = dir.File("game.nes");
    const std::string newName = dir.File("Game (Rev 1).nes");
    testing::WriteFileBytes(
        dir.File("fix.crs"),
        "REM Corvalen Ombrix fix script: check 5F0C2A9E71B3D846 part 1 of 1 (a kill test)\n"
        "EXPECT " +
            oldName + " 4E45531A010101000000000000000000 CBF43926\nOPEN " + oldName +
            "\nSET MAP 4\nSAVE " + oldName + "\nRENAME " + oldName + " -> " + newName + "\n");
    std::set<std::string> before = Names(dir);
    struct {
        int old = 0;
        int renamed = 0;
        int other = 0;
    } outcomes;
    for (const char* call : writeCalls) {
        for (int when = 1; when <= 3; ++when) {
            testing::WriteFileBytes(oldName, rom);
            std::string command =
                std::string("strace -f -o /dev/null -e trace=") + call + " -e inject=" + call +
                ":signal=SIGKILL:when=" + std::to_string(when) + " '" + OMBRIX_RUN_PATH + "' '" +
                dir.File("fix.crs") + "' >/dev/null 2>&1 </dev/null";
            EXPECT_NE(std::system(command.c_str()), -1);
            bool atOld = testing::FileExists(oldName);
            bool atNew = testing::FileExists(newName);
            std::string how = std::string("killed at ") + call + " #" + std::to_string(when);
            (atOld && !atNew   ? outcomes.old
             : atNew && !atOld ? outcomes.renamed
                               : outcomes.other) += 1;
            EXPECT_NE(atOld, atNew) << how << ": the ROM under both names or neither";
            if (testing::FileExists(dir.File("fix.undo.crs"))) {
                std::system(("'" + std::string(OMBRIX_RUN_PATH) + "' '" + dir.File("fix.undo.crs") +
                             "' >/dev/null 2>&1 </dev/null")
                                .c_str());
            }
            EXPECT_TRUE(testing::FileExists(oldName) && testing::ReadFileBytes(oldName) == rom)
                << how << ": the undo did not put the ROM back";
            for (const std::string& name : Names(dir)) {
                if (before.count(name) == 0) {
                    std::filesystem::remove(name);
                }
            }
        }
    }
    std::cout << "a header fix and a RENAME, killed at each write call: under the old name "
              << outcomes.old << ", under the new name " << outcomes.renamed << ", anything else "
              << outcomes.other << "\n";
    EXPECT_EQ(outcomes.other, 0);
    EXPECT_GT(outcomes.renamed, 0) << "no kill came after the rename";
}

// A fix run over ROMs that each get two writes (CLEAN, then SAVE), or a trim,
// killed at random and at each call that writes: every ROM is as it was, or
// the undo the run wrote first (with the bytes a trim cuts off) puts every
// one back byte for byte.
TEST(KilledRun, EveryRomAFixRunChangedIsPutBackByItsUndo) {
    const std::string header(
        "NES\x1a\x01\x01\x01\x00"
        "DiskDude",
        16);
    struct Case {
        const char* name;
        std::string rom;
        std::string (*block)(const std::string& path);
    };
    const Case cases[] = {
        {"CLEAN and SAVE", header + "123456789",  // data CRC-32 CBF43926
         [](const std::string& path) {
             return "EXPECT " + path + " 4E45531A010101004469736B44756465 CBF43926\nCLEAN " + path +
                    "\nOPEN " + path + "\nSET MAP 4\nSAVE " + path + "\n";
         }},
        {"TRIM", header + "123456789overdump",
         [](const std::string& path) {
             return "EXPECT " + path + " 4E45531A010101004469736B44756465 4C760285\nTRIM " + path +
                    " 25\n";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string& rom = c.rom;
        std::string script =
            "REM Corvalen Ombrix fix script: check 5F0C2A9E71B3D846 part 1 of 1 (a kill test)\n";
        std::vector<std::string> roms;
        for (int i = 0; i < 40; ++i) {
            roms.push_back(dir.File("rom " + std::to_string(i) + ".nes"));
            script += "REM rom " + std::to_string(i) + "\n" + c.block(roms.back());
        }
        testing::WriteFileBytes(dir.File("fix.crs"), script);
        KillFixRun(dir, c.name, roms, rom);
    }
}

}  // namespace
}  // namespace ombrix
