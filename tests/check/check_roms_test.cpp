/*
 * Runs CheckRoms over folders of small made-up ROMs and holds what it returns against what its
 * callbacks were told on the way. Each test writes its files to a folder of its own, lists them as
 * RomPaths and expects the results in the order of that list, however many threads did the
 * reading. File access is replaced where a test has to hold files back or shorten the names a
 * folder takes. The tests share only the game database, which is read once and not changed.
 */
#include "check/check_roms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "gamedb/read_game_database.h"
#include "tests/support/gamedb_fixture.h"
#include "tests/support/gated_files.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

namespace ombrix {
namespace {

using testing::FixtureRomData;
using testing::InesHeader;
using testing::RomFile;
using testing::TempDir;

// The static is set up on the first call, which ends before CheckRoms begins, since the database
// is one of its arguments. Its threads therefore only ever see a finished database.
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
    // The unknown ROM has the same header and data size as the matching one, so it is the content
    // that decides whether a game is found. Only the ROM that differs is to be fixed: an unknown
    // one has no game to take the fields from.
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
    // No such file is written. A path that comes with a reason is to be given as an error with
    // that reason as its only remark, and still takes its place in the order and the counts.
    paths.push_back({dir.File("closed"), "Permission denied"});

    std::thread::id caller = std::this_thread::get_id();
    // Plain locals without a lock, which is sound only because both callbacks run on the calling
    // thread; the callbacks check that themselves.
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
                                      // The count may be told twice but must not go back, and it
                                      // has to reach the total of 5 by the end.
                                      EXPECT_GE(done, lastDone);
                                      lastDone = done;
                                  }});
    EXPECT_FALSE(run.cancelled);
    ASSERT_EQ(run.roms.size(), paths.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(run.roms[i].path, paths[i].path);
        EXPECT_EQ(run.roms[i].result.verdict, cases[i].verdict);
        EXPECT_EQ(run.roms[i].toFix, cases[i].toFix);
    }
    EXPECT_EQ(run.roms.back().result.verdict, Verdict::error);
    EXPECT_EQ(run.roms.back().result.remarks, std::vector<std::string>{"Permission denied"});
    EXPECT_EQ(told, (std::vector<std::string>{paths[0].path, paths[1].path, paths[2].path,
                                              paths[3].path, paths[4].path}));
    EXPECT_EQ(lastDone, paths.size());

    CheckSummary summary = Summarize(run.roms);
    EXPECT_EQ(summary.roms, 5u);
    EXPECT_EQ(summary.toFix, 1u);
    EXPECT_EQ(summary.Count(Verdict::match), 1u);
    // The text file and the path that came with a reason.
    EXPECT_EQ(summary.Count(Verdict::error), 2u);
    EXPECT_TRUE(summary.Any(VerdictClass::toFix));
    EXPECT_TRUE(summary.Any(VerdictClass::unplaced));
    // With the match alone nothing is left to fix, so the class must come from the ROMs given and
    // not merely be one that is always reported.
    EXPECT_FALSE(Summarize({run.roms[0]}).Any(VerdictClass::toFix));
}

// A cancel begins no further file: held at every file from the eleventh on,
// one in each of its threads, the check is cancelled once the ten before are
// told; it ends with those and the files in hand, each told once, in order.
TEST(CheckRoms, ACancelBeginsNoFurtherFile) {
    TempDir dir;
    const std::size_t files = 300;
    const std::size_t before = 10;
    std::vector<RomPath> paths;
    for (std::size_t i = 0; i < files; ++i) {
        char name[32];
        // Padded to five digits, so that the order of the names is the order of the numbers: 00000
        // to 00009 pass freely and 00010 is the first one held.
        std::snprintf(name, sizeof name, "%05zu.nes", i);
        paths.push_back({dir.File(name), std::nullopt});
        testing::WriteFileBytes(paths.back().path, "This is no ROM.\n");
    }
    testing::GatedFiles held(testing::NumberedRomsFrom(static_cast<int>(before)));
    // Atomic because the checked callback sets it on this thread while files held on other threads
    // may be waiting for it.
    std::atomic<bool> cancelled{false};
    // Lets the held files go once the cancel is set. Without it the threads that wait at the gate
    // would have nothing to release them, and the check could not end.
    held.ReleaseWhen([&] { return cancelled.load(); });
    std::vector<std::string> told;
    CheckRun run = CheckRoms(Fixture(), paths,
                             {.checked =
                                  [&](const CheckedRom& rom) {
                                      told.push_back(rom.path);
                                      cancelled = told.size() >= before;
                                  },
                              .cancel = [&] { return cancelled.load(); }},
                             HeaderTarget::keep, held);
    EXPECT_TRUE(run.cancelled);
    // hardware_concurrency may return 0 when the number is not known, hence the least of 1. With 8
    // threads at most 10 + 8 = 18 of the 300 files may be in the result.
    const std::size_t threads = std::max(1u, std::thread::hardware_concurrency());
    EXPECT_GE(run.roms.size(), before);
    EXPECT_LE(run.roms.size(), before + threads);
    ASSERT_EQ(told.size(), run.roms.size());
    for (std::size_t i = 0; i < told.size(); ++i) {
        EXPECT_EQ(told[i], paths[i].path);
        EXPECT_EQ(run.roms[i].path, paths[i].path);
        EXPECT_EQ(run.roms[i].result.verdict, Verdict::error);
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
    // Checked once and then aimed at each target in turn, to be compared with a full check made
    // for that target.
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
            // A copy, so that each target starts from what the check saw and not from a record
            // already aimed at another one.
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

// The limits come from the files the check reads, a folder of short names
// here: a headerless ROM is left out where the name its new file first has
// beside it would be longer than the folder takes, which is 10 bytes more
// than the ROM's own.
TEST(CheckRoms, AHeaderlessRomIsLeftOutWhereItsNewFilesNameWouldNotFit) {
    TempDir dir;
    testing::TestFiles files;
    // The first limit is the longest file name. The new file's first name adds a dot in front, a
    // dot behind and eight more characters, so 133 + 10 = 143 just fits and 134 + 10 = 144 does
    // not.
    files.limits = NameLimits{143, 4095};
    struct Case {
        std::size_t nameLength;
        bool fits;
    };
    for (Case c : {Case{133, true}, Case{134, false}}) {
        SCOPED_TRACE(c.nameLength);
        // The four characters of ".nes" count towards the length. The extension does not make the
        // file a ROM with a header: its content is the bare data.
        const std::string name = std::string(c.nameLength - 4, 'n') + ".nes";
        testing::WriteFileBytes(dir.File(name), FixtureRomData('A'));
        const std::vector<CheckedRom> roms =
            CheckRoms(Fixture(), {{dir.File(name), std::nullopt}}, {}, HeaderTarget::keep, files)
                .roms;
        ASSERT_EQ(roms.size(), 1u);
        EXPECT_EQ(roms[0].result.verdict, Verdict::headerless);
        ASSERT_TRUE(roms[0].fix.addHeader);
        // Still marked as to be fixed when the name is too long; leftOut alone says that it will
        // not be, and why.
        EXPECT_TRUE(roms[0].toFix);
        EXPECT_EQ(roms[0].fix.leftOut,
                  c.fits ? ""
                         : "the name a new file in its place has beside it first, ." + name +
                               ".XXXXXXXX, is 144 bytes long, longer than its folder takes (143 "
                               "bytes)");
        // Only the headerless ROM's fix makes a new file: a header to fix at the same name is
        // fixed.
        testing::WriteFileBytes(dir.File(name),
                                RomFile(InesHeader(2, 1, 1, 1), FixtureRomData('A')));
        // Checked again under the same name and the same limits, so at 134 characters the empty
        // leftOut shows that the limit applies to the kind of fix and not to the name as such.
        const std::vector<CheckedRom> withHeader =
            CheckRoms(Fixture(), {{dir.File(name), std::nullopt}}, {}, HeaderTarget::keep, files)
                .roms;
        ASSERT_EQ(withHeader.size(), 1u);
        EXPECT_EQ(withHeader[0].result.verdict, Verdict::differs);
        EXPECT_EQ(withHeader[0].fix.leftOut, "");
        dir.Empty();
    }
}

TEST(CheckRoms, ChecksNothingWhenGivenNothing) {
    // The cancel says yes from the start, yet the run does not count as cancelled, since there was
    // no file left that it could have kept from being checked.
    CheckRun run = CheckRoms(Fixture(), {}, {.cancel = [] { return true; }});
    EXPECT_TRUE(run.roms.empty());
    EXPECT_FALSE(run.cancelled);
}

}  // namespace
}  // namespace ombrix
