// The plan of a run of fix scripts, worked out from their blocks with one
// look at each ROM, is the plan a dry run of the whole run gives; what it does
// not follow is left to the dry run.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/failure.h"
#include "core/hex_bytes.h"
#include "panel/field_panel.h"
#include "script/block_plan.h"
#include "script/part_head.h"
#include "script/run_script.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/temp_dir.h"

namespace ombrix {
namespace {

using testing::TempDir;

const std::string data(4096, '\x33');
const std::string plainHeader("NES\x1a\x02\x01\x00\x00\0\0\0\0\0\0\0\0", 16);
// What OPEN, SET MAP 4, SAVE leave of the plain header.
const std::string mapperFour("NES\x1a\x02\x01\x40\x00\0\0\0\0\0\0\0\0", 16);
const std::string junkHeader("NES\x1a\x01\x01\x10\x44iskDude!", 16);
const std::string plain = "4E45531A020100000000000000000000";
const std::string fixed = "4E45531A020140000000000000000000";
const std::string junk = "4E45531A0101104469736B4475646521";

// a.nes and f.nes (already as a's block leaves a), b.nes with junk, a short
// s.nes and a folder d.nes.
void MakeRoms(const TempDir& dir) {
    testing::WriteFileBytes(dir.File("a.nes"), plainHeader + data);
    testing::WriteFileBytes(dir.File("f.nes"), mapperFour + data);
    testing::WriteFileBytes(dir.File("b.nes"), junkHeader + data);
    testing::WriteFileBytes(dir.File("s.nes"), "NES\x1a\x02");
    std::filesystem::create_directory(dir.File("d.nes"));
}

std::string Part(std::size_t part, std::size_t parts) {
    return "REM " + PartHeadText({"0123456789ABCDEF", part, parts}) +
           " (needs ombrix-run 1.2.0 or later): the header fields\nREM for the ROMs\n";
}

// Every field of a planned write, with "/./" in its texts read as "/" and
// the dry run's scripts named as the others.
std::string Told(const PlannedWrite& write) {
    std::string text = std::to_string(static_cast<int>(write.kind)) + " " +
                       std::to_string(write.script) + " " + write.entry + " " + write.path + " " +
                       (write.existed ? "existed " : "made ") + HexBytes(write.before) + " -> " +
                       HexBytes(write.after) + " " + std::to_string(write.sizeBefore) + " -> " +
                       std::to_string(write.sizeAfter) + " " + std::to_string(write.dataCrc32After);
    for (std::size_t at = text.find("/./"); at != std::string::npos; at = text.find("/./")) {
        text.erase(at, 2);
    }
    for (std::size_t at = text.find("/dry-"); at != std::string::npos; at = text.find("/dry-")) {
        text.replace(at, 5, "/fix-");
    }
    return text;
}

std::vector<std::string> Told(const std::vector<PlannedWrite>& writes) {
    std::vector<std::string> told;
    for (const PlannedWrite& write : writes) {
        told.push_back(Told(write));
    }
    return told;
}

// The plan the run works out before its first entry; the run is stopped there.
std::vector<std::string> RunsPlan(const std::vector<std::string>& paths) {
    FieldPanel panel;
    testing::ScriptedPrompts prompts;
    std::vector<std::string> plan;
    RunOptions options{.beforeFirstEntry = [&](const RunPlan& run) {
        plan = Told(run.writes);
        throw Failure("stopped before the first entry");
    }};
    EXPECT_EQ(RunScriptFiles(panel, prompts, paths, options), ScriptOutcome::aborted);
    return plan;
}

std::vector<std::string> Entries(const std::string& script) {
    std::vector<std::string> entries;
    for (std::size_t start = 0; start < script.size();) {
        std::size_t end = script.find('\n', start);
        end = end == std::string::npos ? script.size() : end;
        entries.push_back(script.substr(start, end - start));
        start = end + 1;
    }
    return entries;
}

// Writes the parts, each with DIR/ for the folder: as given, and with DIR/./,
// a path the block plan leaves to the dry run. Returns both runs' scripts.
struct Parts {
    std::vector<std::string> paths;
    std::vector<std::vector<std::string>> entries;
    std::vector<std::string> dryRunPaths;
};
Parts WriteParts(const TempDir& dir, const std::vector<std::string>& bodies) {
    Parts parts;
    for (std::size_t part = 0; part < bodies.size(); ++part) {
        std::string script = Part(part + 1, bodies.size()) + bodies[part];
        for (const std::string& folder : {dir.path() + "/", dir.path() + "/./"}) {
            std::string text = script;
            for (std::size_t at = text.find("DIR/"); at != std::string::npos;
                 at = text.find("DIR/", at + folder.size())) {
                text.replace(at, 4, folder);
            }
            bool asGiven = folder.size() == dir.path().size() + 1;
            std::string path =
                dir.File((asGiven ? "fix-" : "dry-") + std::to_string(part + 1) + ".crs");
            testing::WriteFileBytes(path, text);
            (asGiven ? parts.paths : parts.dryRunPaths).push_back(path);
            if (asGiven) {
                parts.entries.push_back(Entries(text));
            }
        }
    }
    return parts;
}

std::optional<std::vector<PlannedWrite>> BlockPlan(const Parts& parts) {
    std::vector<PlannedScript> scripts;
    for (std::size_t part = 0; part < parts.paths.size(); ++part) {
        scripts.push_back({&parts.paths[part], &parts.entries[part]});
    }
    return PlanFixBlocks(FieldPanel(), scripts, 1);
}

TEST(BlockPlan, IsTheDryRunsPlan) {
    struct Case {
        const char* what;
        std::vector<std::string> parts;
        std::size_t writes;
    };
    const std::string expectA = "EXPECT DIR/a.nes " + plain + " 1234ABCD\n";
    const std::string expectB = "EXPECT DIR/b.nes " + junk + " 89ABCDEF\n";
    for (const Case& test : std::vector<Case>{
             {"a save", {expectA + "OPEN DIR/a.nes\nSET MAP 4\nSAVE DIR/a.nes"}, 1},
             {"a clean and a save",
              {expectB + "CLEAN DIR/b.nes\nOPEN DIR/b.nes\nSET MAP 1\nSET PRG 3\nSAVE DIR/b.nes"},
              2},
             {"a header", {expectA + "HEADER DIR/a.nes 4E45531A0201000044697373446F6E65"}, 1},
             {"an NES 2.0 save",
              {expectA + "OPEN DIR/a.nes\nSET NES2 TRUE\nSET MAP 268\nSAVE DIR/a.nes"},
              1},
             {"a block that fails its EXPECT, then one that runs",
              {"EXPECT DIR/a.nes " + junk + " 1234ABCD\nOPEN DIR/a.nes\nSAVE DIR/a.nes\n" +
               expectB + "CLEAN DIR/b.nes"},
              1},
             {"a second block on the file as the first leaves it",
              {expectA + "OPEN DIR/a.nes\nSET MAP 4\nSAVE DIR/a.nes\nEXPECT DIR/a.nes " + fixed +
               " 1234ABCD\nOPEN DIR/a.nes\nSET PRG 3\nSAVE DIR/a.nes"},
              2},
             {"a save that fails: the rest of its block does not run",
              {expectA + "SET PRG 300\nSAVE DIR/a.nes\nCLEAN DIR/a.nes\n" + expectB +
               "CLEAN DIR/b.nes"},
              1},
             // Already fixed: an undo must not put the header the check saw onto it.
             {"a ROM already as its block would leave it",
              {"EXPECT DIR/f.nes " + plain +
               " 1234ABCD\nOPEN DIR/f.nes\nSET MAP 4\nSAVE DIR/f.nes"},
              0},
             {"a ROM shorter than a header, and a folder",
              {"EXPECT DIR/s.nes " + plain + " 1234ABCD\nCLEAN DIR/s.nes\nEXPECT DIR/d.nes " +
               plain + " 1234ABCD\nCLEAN DIR/d.nes"},
              0},
             {"two parts, the fields going on from one to the next",
              {expectA + "OPEN DIR/a.nes\nSET MAP 4\nSAVE DIR/a.nes",
               expectB + "SET MAP 2\nSAVE DIR/b.nes"},
              2},
             {"two parts", {expectA + "CLEAN DIR/a.nes", expectB + "CLEAN DIR/b.nes"}, 2},
         }) {
        SCOPED_TRACE(test.what);
        TempDir dir;
        MakeRoms(dir);
        Parts parts = WriteParts(dir, test.parts);
        std::optional<std::vector<PlannedWrite>> blocks = BlockPlan(parts);
        ASSERT_TRUE(blocks.has_value()) << "left to the dry run";
        EXPECT_EQ(blocks->size(), test.writes);
        EXPECT_EQ(Told(*blocks), RunsPlan(parts.dryRunPaths));
        EXPECT_EQ(RunsPlan(parts.paths), Told(*blocks));
    }
}

TEST(BlockPlan, LeavesToTheDryRunWhatItDoesNotFollow) {
    const std::string expectA = "EXPECT DIR/a.nes " + plain + " 1234ABCD\n";
    for (const std::string& body : std::vector<std::string>{
             "EXPECT a.nes " + plain + " 1234ABCD\nCLEAN a.nes",
             "EXPECT DIR/A.NES " + plain + " 1234ABCD\nCLEAN DIR/A.NES",
             expectA + "CLEAN DIR/A.NES",
             expectA + "CLEAN DIR/b.nes",
             expectA + "OPEN DIR/a.nes\nSET MAP 4\nIS GAME DIR/a.txt",
             expectA + "OPEN DIR/a.nes\nADDHEADER DIR/a.nes",
             expectA + "REMOVEHEADER DIR/a.nes",
             expectA + "RENAME DIR/a.nes -> DIR/c.nes",
             "SET MAP 4\n" + expectA + "SAVE DIR/a.nes",
             expectA + "SAVE",
             // An EXPECT and a tab starts no block in the run.
             "EXPECT\tDIR/a.nes " + plain + " 1234ABCD\nCLEAN DIR/a.nes",
             // A part's entries before its first EXPECT are no block's.
             expectA + "OPEN DIR/a.nes",
         }) {
        SCOPED_TRACE(body);
        TempDir dir;
        MakeRoms(dir);
        std::vector<std::string> parts{body};
        if (body == expectA + "OPEN DIR/a.nes") {
            parts.push_back("SAVE DIR/a.nes");
        }
        EXPECT_FALSE(BlockPlan(WriteParts(dir, parts)).has_value());
    }
}

// A write by an entry the plan noted no write for (the ROM changed between
// plan and run) is refused: the undo written before the run could
// not take it back. The other blocks of a fix script still run.
TEST(PlannedRun, RefusesAWriteItsPlanDidNotNote) {
    enum class Script { fixFromBlocks, fixByDryRun, userOwn };
    struct Case {
        const char* what;
        Script script;
        std::string body;
        std::function<void(const TempDir&)> betweenPlanAndRun;
        ScriptOutcome outcome;
    };
    const std::string crc = " A4BBB503\n";  // of the ROMs' data
    const std::string blocks = "EXPECT DIR/a.nes " + plain + crc +
                               "OPEN DIR/a.nes\nSET MAP 4\nSAVE DIR/a.nes\nEXPECT DIR/b.nes " +
                               plain + crc + "OPEN DIR/b.nes\nSET MAP 4\nSAVE DIR/b.nes";
    // b.nes matches its block's EXPECT only once the plan is made.
    auto fixB = [](const TempDir& dir) {
        testing::WriteFileBytes(dir.File("b.nes"), plainHeader + data);
    };
    auto makeN = [](const TempDir& dir) {
        testing::WriteFileBytes(dir.File("n.nes"), plainHeader + data);
    };
    for (const Case& test : std::vector<Case>{
             {"a fix script planned from its blocks", Script::fixFromBlocks, blocks, fixB,
              ScriptOutcome::partlyFixed},
             {"a fix script planned by the dry run", Script::fixByDryRun, blocks, fixB,
              ScriptOutcome::partlyFixed},
             {"a plain script whose ROM is there only after the plan", Script::userOwn,
              "OPEN DIR/n.nes\nSET MAP 4\nSAVE DIR/n.nes", makeN, ScriptOutcome::halted},
         }) {
        SCOPED_TRACE(test.what);
        TempDir dir;
        MakeRoms(dir);
        std::vector<std::string> paths;
        if (test.script == Script::userOwn) {
            std::string text = test.body;
            for (std::size_t at = text.find("DIR/"); at != std::string::npos;
                 at = text.find("DIR/", at)) {
                text.replace(at, 4, dir.path() + "/");
            }
            paths = {dir.File("mine.crs")};
            testing::WriteFileBytes(paths.front(), text);
        } else {
            Parts parts = WriteParts(dir, {test.body});
            paths = test.script == Script::fixByDryRun ? parts.dryRunPaths : parts.paths;
        }
        FieldPanel panel;
        testing::ScriptedPrompts prompts;
        std::vector<std::string> explained;
        RunOptions options{
            .explain = [&](const std::string& line) { explained.push_back(line); },
            .beforeFirstEntry = [&](const RunPlan&) { test.betweenPlanAndRun(dir); },
            .planEveryRun = test.script == Script::userOwn,
        };
        EXPECT_EQ(RunScriptFiles(panel, prompts, paths, options), test.outcome);
        std::string refused = dir.File(test.script == Script::userOwn ? "n.nes" : "b.nes");
        EXPECT_EQ(testing::ReadFileBytes(refused), plainHeader + data) << "written unplanned";
        bool told = false;
        for (const std::string& line : explained) {
            told = told || line.find("its undo could not be planned") != std::string::npos;
        }
        EXPECT_TRUE(told);
        // A fix script's other block still runs.
        EXPECT_EQ(testing::ReadFileBytes(dir.File("a.nes")),
                  (test.script == Script::userOwn ? plainHeader : mapperFour) + data);
    }
}

}  // namespace
}  // namespace ombrix
