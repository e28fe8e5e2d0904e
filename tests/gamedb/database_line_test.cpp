#include "gamedb/database_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ombrix {
namespace {

TEST(DatabaseLine, SaysWhatTheDatabaseHasAndWhatTheHeaderSays) {
    GameEntry game;
    game.label = "Licensed Japan\\Super Game (Japan).nes";
    struct Case {
        Verdict verdict;
        std::vector<FieldDifference> differences;
        std::string line;
        bool damagedSignature = false;
    };
    const std::vector<Case> cases{
        {Verdict::match, {}, "Database: Super Game (Japan): header agrees"},
        {Verdict::differs,
         {{InesField::mapper, 1, 4}, {InesField::mirroring, 0, 1}},
         "Database: Super Game (Japan): mapper 4, vertical (header: 1, horizontal)"},
        {Verdict::differs,
         {{InesField::prg, 4 * prgRomUnit, 8 * prgRomUnit},
          {InesField::chr, 0, 16 * chrRomUnit},
          {InesField::mirroring, 1, 0},
          {InesField::battery, 0, 1},
          {InesField::trainer, 1, 0},
          {InesField::fourScreen, 0, 1}},
         "Database: Super Game (Japan): PRG 8, CHR 16, horizontal, battery, no trainer, "
         "four-screen (header: 4, 0, vertical, no battery, trainer, no four-screen)"},
        {Verdict::differs,
         {},
         "Database: Super Game (Japan): signature 4E 45 53 1A (header: 58 45 53 1A)",
         true},
        {Verdict::differs,
         {{InesField::mapper, 1, 4}},
         "Database: Super Game (Japan): signature 4E 45 53 1A, mapper 4 (header: 58 45 53 1A, 1)",
         true},
        {Verdict::unknown, {}, "Not in the database"},
        {Verdict::error, {}, ""},
    };
    for (const Case& c : cases) {
        CheckResult result;
        result.verdict = c.verdict;
        result.entry =
            c.verdict == Verdict::match || c.verdict == Verdict::differs ? &game : nullptr;
        result.differences = c.differences;
        result.header = {'X', 'E', 'S', 0x1A};
        result.damagedSignature = c.damagedSignature;
        EXPECT_EQ(DatabaseLine(result), c.line);
    }
}

}  // namespace
}  // namespace ombrix
