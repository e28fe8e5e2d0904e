// Fix Selected runs the check's blocks one ROM after the other: a block that
// fails is told, and the ROMs after it are fixed all the same.
#include "check/fix_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/dry_run.h"
#include "tests/support/temp_dir.h"

namespace ombrix {
namespace {

using testing::TempDir;

// Data "123456789", CRC-32 CBF43926; the fix sets mapper 4.
const std::string rom =
    std::string("NES\x1a\x01\x01\x00\x00", 8) + std::string(8, '\0') + "123456789";
const std::string fixedRom = std::string("NES\x1a\x01\x01\x40\x00", 8) + rom.substr(8);

std::vector<std::string> Block(const std::string& path) {
    return {"REM " + path, "EXPECT " + path + " 4E45531A010100000000000000000000 CBF43926",
            "OPEN " + path, "SET MAP 4", "SAVE " + path};
}

TEST(RunFixBlocks, ABlockThatFailsLeavesTheOthersToRun) {
    struct Case {
        std::string name;
        bool dry;
    };
    for (const Case& c : {Case{"the real run", false}, Case{"the dry run", true}}) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::vector<std::string> paths{dir.File("a.nes"), dir.File("b.nes"),
                                             dir.File("c.nes")};
        for (const std::string& path : paths) {
            testing::WriteFileBytes(path, rom);
        }
        // b.nes changed since the check.
        testing::WriteFileBytes(paths[1], rom + "0");
        FixBlocks blocks{{"REM head"}, {Block(paths[0]), Block(paths[1]), Block(paths[2])}};
        DryRun dryRun;
        std::vector<std::size_t> progress;
        FixRun run = RunFixBlocks(
            blocks, c.dry ? &dryRun : nullptr,
            {.progress = [&](std::size_t done, std::size_t) { progress.push_back(done); }});
        EXPECT_EQ(run.outcome, ScriptOutcome::partlyFixed);
        EXPECT_EQ(run.reached, 3u);
        EXPECT_EQ(progress, (std::vector<std::size_t>{1, 2, 3}));
        const std::string why = "entry 8, EXPECT " + paths[1] +
                                " 4E45531A010100000000000000000000 CBF43926: " + paths[1] +
                                ": not the ROM this entry was made for: the CRC-32 of its data is "
                                "261DAEE5, not CBF43926";
        EXPECT_EQ(run.notFixed, (std::vector<std::string>{"", why, ""}));
        EXPECT_TRUE(run.RanWhole(0));
        EXPECT_FALSE(run.RanWhole(1));
        EXPECT_TRUE(run.RanWhole(2));
        ASSERT_FALSE(run.told.empty());
        EXPECT_NE(std::find(run.told.begin(), run.told.end(), "not fixed: " + why), run.told.end());
        if (c.dry) {
            EXPECT_TRUE(run.told.back().starts_with("entry 16, SAVE " + paths[2] + ": writes "))
                << run.told.back();
        }
        const std::string expectedFixed = c.dry ? rom : fixedRom;
        EXPECT_EQ(testing::ReadFileBytes(paths[0]), expectedFixed);
        EXPECT_EQ(testing::ReadFileBytes(paths[1]), rom + "0");
        EXPECT_EQ(testing::ReadFileBytes(paths[2]), expectedFixed);
    }
}

// The undo is written from the plan before the run: a ROM that only matches
// its block once the plan is made is left as it is, its undo not holding it.
TEST(RunFixBlocks, RefusesABlockItsPlanDidNotHold) {
    TempDir dir;
    const std::vector<std::string> paths{dir.File("a.nes"), dir.File("b.nes")};
    testing::WriteFileBytes(paths[0], rom);
    testing::WriteFileBytes(paths[1], fixedRom);
    FixBlocks blocks{{"REM head"}, {Block(paths[0]), Block(paths[1])}};
    RunPlan plan = PlanFixBlocks(blocks);
    ASSERT_EQ(plan.writes.size(), 1u);
    testing::WriteFileBytes(paths[1], rom);
    FixRun run = RunFixBlocks(blocks, nullptr, {}, nullptr, &plan);
    EXPECT_EQ(run.outcome, ScriptOutcome::partlyFixed);
    EXPECT_TRUE(run.RanWhole(0));
    EXPECT_FALSE(run.RanWhole(1));
    EXPECT_NE(run.notFixed.at(1).find("its undo could not be planned"), std::string::npos)
        << run.notFixed.at(1);
    EXPECT_EQ(testing::ReadFileBytes(paths[0]), fixedRom);
    EXPECT_EQ(testing::ReadFileBytes(paths[1]), rom);
}

}  // namespace
}  // namespace ombrix
