// The targets beyond a header's own format, through the real program: the
// check, its dry run, the run, the check again with nothing left to fix, and
// the undo, every file compared whole; and what a target's run would refuse,
// left out by the check with the reason.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "check/header_fix.h"
#include "core/header_bytes.h"
#include "tests/cli/ombrix_run_program.h"
#include "tests/support/gamedb_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text_pieces.h"

namespace ombrix {
namespace {

using testing::Bytes;
using testing::Count;
using testing::FixtureRomData;
using testing::InesHeader;
using testing::OmbrixRun;
using testing::RomFile;
using testing::RunOutput;
using testing::TempDir;

// The header of game M as a full NES 2.0 header has it: one misc ROM, standard controllers.
const std::string fullNes20M = Bytes({'N', 'E', 'S', 0x1A, 2, 1, 0, 8, 0, 0, 0, 0, 0, 0, 1, 1});

struct File {
    std::string before;
    std::string after;
};

TEST(HeaderTargets, CheckDryRunRunCheckAgainUndo) {
    const std::string a = FixtureRomData('A');
    const std::string b = FixtureRomData('B');
    const std::string gameC = FixtureRomData('C');
    const std::string m = FixtureRomData('M');
    const std::string inesA = RomFile(InesHeader(2, 1, 0, 1), a);
    struct Case {
        std::string target;
        std::map<std::string, File> files;
        std::size_t fixes;
        std::string word;  // the script entry of each fix
        std::string summaryAfter;
    };
    const Case cases[] = {
        {"headerless",
         {{"A.nes", {inesA, a}},
          // A wrong header comes off as a right one does.
          {"B.nes", {RomFile(InesHeader(8, 16, 1, 1), b), b}},
          {"C.unh", {gameC, gameC}},
          {"sub/D.UNH", {a, a}}},
         2,
         "REMOVEHEADER ",
         "4 ROMs: 4 match, 0 differ, 0 unknown, 0 errors"},
        {"ntmini",
         {{"A.nes", {inesA, Bytes({'N', 'E', 'S', 0x1A, 2, 1, 1, 8, 0, 0, 0, 0, 0, 0, 0, 0}) + a}},
          {"M.nes",
           {fullNes20M + m, Bytes({'N', 'E', 'S', 0x1A, 2, 1, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0}) + m}}},
         2,
         "SAVE ",
         "2 ROMs: 2 match, 0 differ, 0 unknown, 0 errors"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        TempDir dir;
        const std::string roms = dir.File("roms");
        std::filesystem::create_directories(roms + "/sub");
        for (const auto& [name, file] : c.files) {
            testing::WriteFileBytes(roms + "/" + name, file.before);
        }
        const std::vector<std::string> check{
            "--check",           "--db",   testing::GameDatabaseFixturePath(),
            "--target",          c.target, "--fix-script",
            dir.File("fix.crs"), roms};
        RunOutput first = OmbrixRun(dir, check);
        EXPECT_EQ(first.status, 1) << first.out << first.err;
        std::string script = testing::ReadFileBytes(dir.File("fix.crs"));
        EXPECT_EQ(Count(script, "\n" + c.word + roms + "/"), c.fixes) << script;
        EXPECT_EQ(Count(script, "REM left out"), 0u) << script;

        const auto before = testing::Snapshot(roms);
        RunOutput dryRun = OmbrixRun(dir, {"--dry-run", dir.File("fix.crs")});
        EXPECT_EQ(dryRun.status, 0) << dryRun.out << dryRun.err;
        EXPECT_TRUE(testing::Snapshot(roms) == before) << "the dry run wrote";

        RunOutput run = OmbrixRun(dir, {dir.File("fix.crs")});
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        for (const auto& [name, file] : c.files) {
            EXPECT_EQ(testing::ReadFileBytes(roms + "/" + name), file.after) << name;
        }

        RunOutput again = OmbrixRun(dir, check);
        EXPECT_EQ(again.status, 0) << again.out << again.err;
        EXPECT_NE(again.out.find(c.summaryAfter), std::string::npos) << again.out;
        EXPECT_NE(again.out.find(": 0 ROMs to fix, 0 left out"), std::string::npos) << again.out;

        RunOutput undo = OmbrixRun(dir, {dir.File("fix.undo.crs")});
        EXPECT_EQ(undo.status, 0) << undo.out << undo.err;
        EXPECT_TRUE(testing::Snapshot(roms) == before) << "the undo did not put every file back";
    }
}

// The report's line for a ROM says what its target's fix does: under
// headerless a header's fields are nothing to compare, as it comes off, and
// what NES 2.0 would add is said only where the target writes it.
TEST(HeaderTargets, TheReportLineSaysWhatTheTargetsFixDoes) {
    const std::string inesA = RomFile(InesHeader(2, 1, 0, 1), FixtureRomData('A'));
    const std::string wrongB = RomFile(InesHeader(8, 16, 1, 1), FixtureRomData('B'));
    const std::string inesM = RomFile(InesHeader(2, 1, 0, 0), FixtureRomData('M'));
    const std::string inesQ = RomFile(InesHeader(4, 4, 206, 1, 1), FixtureRomData('Q'));
    const std::string vsQ =
        "NES 2.0 would add: Vs. System (PPU RP2C04-0003, hardware Unisystem with Super Xevious "
        "protection), PRG-RAM 2 KiB";
    const std::string junk(400, 'j');
    struct Case {
        std::string target;
        bool trim;
        std::string bytes;
        std::string verdict;  // padded as the report pads it
        std::string said;     // after the path
        int status;
    };
    const Case cases[] = {
        {"headerless", false, wrongB, "match  ", "Fixture B - MMC3 battery: to fix: no header", 1},
        {"keep", false, wrongB, "differs",
         "Fixture B - MMC3 battery: mapper 1->4, mirroring V->H, battery no->yes", 1},
        {"headerless", false, inesQ, "match  ", "Fixture Q - Vs protection: to fix: no header", 1},
        // Bytes 14 and 15 stay 0: no expansion device, no misc ROM.
        {"ntmini", false, inesQ, "match  ",
         "Fixture Q - Vs protection: " + vsQ + "; to fix: NES 2.0", 1},
        {"nes2", false, inesQ, "match  ",
         "Fixture Q - Vs protection: " + vsQ +
             ", expansion device Vs. System, 1P via $4017; to fix: NES 2.0",
         1},
        {"ntmini", false, inesM, "match  ", "Fixture M - misc ROM: to fix: NES 2.0", 1},
        {"keep", false, inesM, "match  ", "Fixture M - misc ROM: NES 2.0 would add: misc ROM 8 KiB",
         0},
        {"headerless", true, inesA + junk, "match  ",
         "Fixture A - NROM vertical: 400 bytes follow the data the header declares; to fix: 400 "
         "bytes cut off, no header",
         1},
        {"headerless", false, inesA + junk, "match  ",
         "Fixture A - NROM vertical: 400 bytes follow the data the header declares; no fix script "
         "entry: 400 bytes follow the game's data, which a file without a header would keep as "
         "part of it",
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target + (c.trim ? " --trim" : ""));
        TempDir dir;
        const std::string rom = dir.File("game.nes");
        testing::WriteFileBytes(rom, c.bytes);
        std::vector<std::string> check{
            "--check",           "--db",   testing::GameDatabaseFixturePath(),
            "--target",          c.target, "--fix-script",
            dir.File("fix.crs"), rom};
        if (c.trim) {
            check.insert(check.begin() + 1, "--trim");
        }
        RunOutput report = OmbrixRun(dir, check);
        EXPECT_EQ(report.status, c.status) << report.err;
        EXPECT_NE(report.out.find("\n" + c.verdict + " " + rom + ": " + c.said + "\n"),
                  std::string::npos)
            << report.out;
    }
}

// The undo of a long script that takes headers off puts each back in two
// entries: it comes in as many parts as the fix script, the ones the
// check's "Undo it:" line names, and the run writes no other.
TEST(HeaderTargets, TheUndoOfALongHeaderlessRunHasThePartsTheCheckNames) {
    TempDir dir;
    std::filesystem::create_directories(dir.File("roms"));
    const std::string data = FixtureRomData('H');
    const std::string rom = RomFile(InesHeader(1, 0, 0, 0), data);
    // 300 blocks take 900 entries, one part; their undo takes 1200, two.
    constexpr int roms = 300;
    for (int i = 0; i < roms; ++i) {
        testing::WriteFileBytes(dir.File("roms/H " + std::to_string(1000 + i) + ".nes"), rom);
    }
    RunOutput check =
        OmbrixRun(dir, {"--check", "--db", testing::GameDatabaseFixturePath(), "--target",
                        "headerless", "--fix-script", dir.File("fix.crs"), dir.File("roms")});
    EXPECT_EQ(check.status, 1) << check.err;
    const std::string undoLine = "Undo it: " + std::string(OMBRIX_RUN_PATH) + " ";
    std::size_t at = check.out.find(undoLine);
    ASSERT_NE(at, std::string::npos) << check.out;
    std::string named = check.out.substr(at + undoLine.size());
    named = named.substr(0, named.find('\n'));
    // The script's parts in their order: fix.crs, fix-2.crs, ...
    std::vector<std::string> parts{dir.File("fix.crs")};
    while (testing::FileExists(dir.File("fix-" + std::to_string(parts.size() + 1) + ".crs"))) {
        parts.push_back(dir.File("fix-" + std::to_string(parts.size() + 1) + ".crs"));
    }
    RunOutput run = OmbrixRun(dir, parts);
    EXPECT_EQ(run.status, 0) << run.err;
    std::string written;
    for (std::size_t part = 0; part < parts.size(); ++part) {
        std::string name = part == 0 ? dir.File("fix.undo.crs")
                                     : dir.File("fix.undo-" + std::to_string(part + 1) + ".crs");
        EXPECT_TRUE(testing::FileExists(name)) << name;
        written += (part == 0 ? "" : " ") + name;
    }
    EXPECT_EQ(named, written);
    EXPECT_FALSE(
        testing::FileExists(dir.File("fix.undo-" + std::to_string(parts.size() + 1) + ".crs")));
    EXPECT_EQ(testing::ReadFileBytes(dir.File("roms/H 1000.nes")), data);
}

// Every target's check takes a folder's .unh files for ROMs, in any case, as
// it does .nes files, and passes over other names.
TEST(HeaderTargets, AFoldersUnhFilesAreCheckedUnderEveryTarget) {
    TempDir dir;
    std::filesystem::create_directories(dir.File("roms/sub"));
    testing::WriteFileBytes(dir.File("roms/C.unh"), FixtureRomData('C'));
    testing::WriteFileBytes(dir.File("roms/sub/A.UNH"), FixtureRomData('A'));
    testing::WriteFileBytes(dir.File("roms/A.unh.txt"), FixtureRomData('A'));
    for (const TargetProfile& profile : TargetProfiles()) {
        SCOPED_TRACE(profile.word);
        RunOutput check = OmbrixRun(dir, {"--check", "--db", testing::GameDatabaseFixturePath(),
                                          "--target", profile.word, dir.File("roms")});
        EXPECT_NE(check.out.find(" " + dir.File("roms/C.unh") + ": Fixture C"), std::string::npos)
            << check.out;
        EXPECT_NE(check.out.find(" " + dir.File("roms/sub/A.UNH") + ": Fixture A"),
                  std::string::npos)
            << check.out;
        EXPECT_NE(check.out.find("\n2 ROMs: "), std::string::npos) << check.out;
    }
}

// What REMOVEHEADER would refuse or what would leave no game the database
// knows, the headerless target's check leaves out with the reason; the run
// has nothing that fails and changes no byte.
TEST(HeaderTargets, TheHeaderlessTargetLeavesOutWhatItsRunCouldNotMakeAGame) {
    const std::string inesA = RomFile(InesHeader(2, 1, 0, 1), FixtureRomData('A'));
    std::string damaged = inesA;
    damaged[2] = 'X';
    struct Case {
        std::string name;
        std::string bytes;
        bool secondLink;
        std::string game;
        std::string reason;
    };
    for (const Case& c : {
             Case{"a second hard link", inesA, true, "Fixture A - NROM vertical",
                  "it has 2 hard links, and a file without its header in its place would leave "
                  "the other names with the old content"},
             Case{"a trainer", RomFile(InesHeader(1, 1, 0, 4), FixtureRomData('E')), false,
                  "Fixture E - trainer",
                  "its game has a trainer, and nothing tells where a file without a header holds "
                  "it"},
             Case{"bytes after the game", inesA + std::string(400, 'j'), false,
                  "Fixture A - NROM vertical",
                  "400 bytes follow the game's data, which a file without a header would keep "
                  "as part of it"},
             Case{"a damaged signature", damaged, false, "Fixture A - NROM vertical",
                  "its signature is damaged, so nothing says its first 16 bytes are a header"},
         }) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::filesystem::create_directories(dir.File("roms"));
        const std::string rom = dir.File("roms/game.nes");
        testing::WriteFileBytes(rom, c.bytes);
        if (c.secondLink) {
            std::filesystem::create_hard_link(rom, dir.File("game link.nes"));
        }
        RunOutput check =
            OmbrixRun(dir, {"--check", "--db", testing::GameDatabaseFixturePath(), "--target",
                            "headerless", "--fix-script", dir.File("fix.crs"), dir.File("roms")});
        EXPECT_NE(
            check.out.find("Fix script: " + dir.File("fix.crs") + ": 0 ROMs to fix, 1 left out"),
            std::string::npos)
            << check.out;
        std::string script = testing::ReadFileBytes(dir.File("fix.crs"));
        EXPECT_NE(script.find("\"REM left out: " + rom + " (" + c.game + "): " + c.reason + "\"\n"),
                  std::string::npos)
            << script;
        RunOutput run = OmbrixRun(dir, {dir.File("fix.crs")});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(testing::ReadFileBytes(rom), c.bytes);
    }
}

}  // namespace
}  // namespace ombrix
