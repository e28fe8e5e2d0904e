/*
 * Runs CheckRoms over small sets of files and looks at the records it returns, the callbacks it
 * makes on the way, and what a cancel does. ROM files are put together from a header and a game's
 * data, written to a folder of the test's own, and checked against one shared database. The
 * records then go on to Summarize, which counts them, or to AimFix, which must give the same fix
 * as a new check would.
 */
#include "check/check_roms.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "gamedb/read_game_database.h"
#include "tests/support/gamedb_fixture.h"
#include "tests/support/temp_dir.h"

namespace ombrix {
namespace {

using testing::FixtureRomData;
using testing::InesHeader;
using testing::RomFile;
using testing::TempDir;

// Read once, on the first call, and kept for all the tests, since a check's result points at the
// entry it found.
const GameDatabase& Fixture() {
    static const GameDatabase database = ReadGameDatabase(testing::GameDatabaseFixturePath());
    return database;
}

TEST(CheckRoms, GivesEachFileItsVerdictInOrderOnTheCallersThread) {
    TempDir dir;
    struct Case {
        std::string name;
        std::string bytes;
        Verdict verdict;
        bool toFix;
    };
    // The unknown ROM is well formed: its 40960 bytes are 2 x 16384 of PRG and 1 x 8192 of CHR, as
    // its header says, so only the content is new to the database. The one that differs holds a
    // known game's data, so its fault lies in the header alone.
    const std::vector<Case> cases{
        {"match.nes", RomFile(InesHeader(2, 1, 0, 1), FixtureRomData('A')), Verdict::match, false},
        {"differs.nes", RomFile(InesHeader(8, 16, 1, 1), FixtureRomData('B')), Verdict::differs,
         true},
        {"unknown.nes", RomFile(InesHeader(2, 1, 0, 1), testing::PatternBytes(0x1234, 40960)),
         Verdict::unknown, false},
        {"text.nes", "This is no ROM.\n", Verdict::error, false},
    };
    std::vector<RomPath> paths;
    for (const Case& c : cases) {
        testing::WriteFileBytes(dir.File(c.name), c.bytes);
        paths.push_back({dir.File(c.name), std::nullopt});
    }
    // No such file is written: a path that comes with an error keeps its place in the list, and
    // the error's text becomes its remark.
    paths.push_back({dir.File("closed"), "Permission denied"});

    std::thread::id caller = std::this_thread::get_id();
    std::vector<std::string> told;
    std::size_t lastDone = 0;
    CheckRun run = CheckRoms(Fixture(), paths,
                             {.checked =
                                  [&](const CheckedRom& rom) {
                                      EXPECT_EQ(std::this_thread::get_id(), caller);
                                      told.push_back(rom.path);
                                  },
                              .progress =
                                  [&](std::size_t done, std::size_t total) {
                                      EXPECT_EQ(std::this_thread::get_id(), caller);
                                      EXPECT_EQ(total, paths.size());
                                      // Progress may repeat a number but not go back, and the last
                                      // number told must be the total.
                                      EXPECT_GE(done, lastDone);
                                      lastDone = done;
                                  }});
    EXPECT_FALSE(run.cancelled);
    ASSERT_EQ(run.roms.size(), paths.size());
    // Covers the four written files; the path that came with an error is checked after the loop.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(run.roms[i].path, paths[i].path);
        EXPECT_EQ(run.roms[i].result.verdict, cases[i].verdict);
        EXPECT_EQ(run.roms[i].toFix, cases[i].toFix);
    }
    EXPECT_EQ(run.roms.back().result.verdict, Verdict::error);
    EXPECT_EQ(run.roms.back().result.remarks, std::vector<std::string>{"Permission denied"});
    // The callback has to follow the order of the paths, whatever order the files were finished
    // in.
    EXPECT_EQ(told, (std::vector<std::string>{paths[0].path, paths[1].path, paths[2].path,
                                              paths[3].path, paths[4].path}));
    EXPECT_EQ(lastDone, paths.size());

    // The five are one match, one that differs, one unknown and two errors: the text file and the
    // closed path. Only the one that differs is to be fixed.
    CheckSummary summary = Summarize(run.roms);
    EXPECT_EQ(summary.roms, 5u);
    EXPECT_EQ(summary.toFix, 1u);
    EXPECT_EQ(summary.Count(Verdict::match), 1u);
    EXPECT_EQ(summary.Count(Verdict::error), 2u);
    EXPECT_TRUE(summary.Any(VerdictClass::toFix));
    EXPECT_TRUE(summary.Any(VerdictClass::unplaced));
    EXPECT_FALSE(Summarize({run.roms[0]}).Any(VerdictClass::toFix));
}

// A cancel begins no further file: the run ends with the ROMs told so far, and
// each of those is told once.
TEST(CheckRoms, StopsSoonAfterACancel) {
    TempDir dir;
    testing::WriteFileBytes(dir.File("A.nes"),
                            RomFile(InesHeader(2, 1, 0, 1), FixtureRomData('A')));
    // The same small file 5000 times, so that the run still has files to begin when the cancel
    // comes.
    std::vector<RomPath> paths(5000, RomPath{dir.File("A.nes"), std::nullopt});
    std::size_t told = 0;
    std::size_t asked = 0;
    CheckRun run = CheckRoms(
        Fixture(), paths,
        {.checked = [&](const CheckedRom&) { ++told; }, .cancel = [&] { return ++asked == 1; }});
    EXPECT_TRUE(run.cancelled);
    EXPECT_EQ(asked, 1u);
    // How many files were done before the cancel is not fixed, so the records are compared with
    // the calls and not with a number.
    EXPECT_EQ(run.roms.size(), told);
    EXPECT_LT(run.roms.size(), paths.size());
    for (const CheckedRom& rom : run.roms) {
        EXPECT_EQ(rom.result.verdict, Verdict::match);
    }
}

// A new target is a new fix from what the check saw: the same as a check to
// that target, and for the matching iNES ROM, a fix only where the target
// asks for NES 2.0.
TEST(CheckRoms, AimingAtAnotherTargetGivesThatChecksFix) {
    TempDir dir;
    testing::WriteFileBytes(dir.File("match.nes"),
                            RomFile(InesHeader(2, 1, 0, 1), FixtureRomData('A')));
    testing::WriteFileBytes(dir.File("differs.nes"),
                            RomFile(InesHeader(8, 16, 1, 1), FixtureRomData('B')));
    testing::WriteFileBytes(dir.File("headerless.nes"), FixtureRomData('A'));
    const std::vector<RomPath> paths{{dir.File("match.nes"), std::nullopt},
                                     {dir.File("differs.nes"), std::nullopt},
                                     {dir.File("headerless.nes"), std::nullopt}};
    // Checked once with the default target; the loop below aims copies of these records and
    // compares them with a fresh check for each target.
    const std::vector<CheckedRom> kept = CheckRoms(Fixture(), paths).roms;
    ASSERT_EQ(kept.size(), paths.size());
    struct Case {
        HeaderTarget target;
        bool matchToFix;
    };
    for (Case c : {Case{HeaderTarget::nes2, true}, Case{HeaderTarget::ines, false},
                   Case{HeaderTarget::keep, false}}) {
        SCOPED_TRACE(static_cast<int>(c.target));
        const std::vector<CheckedRom> checked = CheckRoms(Fixture(), paths, {}, c.target).roms;
        for (std::size_t i = 0; i < kept.size(); ++i) {
            SCOPED_TRACE(paths[i].path);
            // A copy, so each target starts from what the check saw and not from the fix of the
            // target before.
            CheckedRom aimed = kept[i];
            AimFix(aimed, c.target);
            EXPECT_EQ(aimed.fix, checked[i].fix);
            EXPECT_EQ(aimed.toFix, checked[i].toFix);
        }
        CheckedRom match = kept[0];
        AimFix(match, c.target);
        EXPECT_EQ(match.toFix, c.matchToFix);
    }
}

TEST(CheckRoms, ChecksNothingWhenGivenNothing) {
    // The cancel would say yes, yet a run without files counts as complete and not as cancelled.
    CheckRun run = CheckRoms(Fixture(), {}, {.cancel = [] { return true; }});
    EXPECT_TRUE(run.roms.empty());
    EXPECT_FALSE(run.cancelled);
}

}  // namespace
}  // namespace ombrix
