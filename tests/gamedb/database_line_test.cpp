/*
 * Checks the one-line texts that tell how a header compares with a game's database entry.
 * DatabaseLine words a CheckResult that is filled in by hand here, so no comparison runs;
 * FieldsLine gets the entry and the header bytes and has to find the differences itself. They also
 * order the values differently: DatabaseLine puts the database's values before the loaded ones,
 * FieldsLine puts the header's value first.
 */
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
    // A difference holds the field, the loaded value and the database's value, so {mapper, 1, 4}
    // reads as mapper 4 (loaded: 1). PRG and CHR sizes are held in bytes but printed in units: 8 *
    // prgRomUnit becomes PRG 8. A damaged signature goes in front of the other differences.
    const std::vector<Case> cases{
        {Verdict::match, {}, "Database: Super Game (Japan): header as loaded agrees"},
        {Verdict::differs,
         {{ComparedField::mapper, 1, 4}, {ComparedField::mirroring, 0, 1}},
         "Database: Super Game (Japan): mapper 4, vertical (loaded: 1, horizontal)"},
        {Verdict::differs,
         {{ComparedField::prg, 4 * prgRomUnit, 8 * prgRomUnit},
          {ComparedField::chr, 0, 16 * chrRomUnit},
          {ComparedField::mirroring, 1, 0},
          {ComparedField::battery, 0, 1},
          {ComparedField::trainer, 1, 0},
          {ComparedField::fourScreen, 0, 1}},
         "Database: Super Game (Japan): PRG 8, CHR 16, horizontal, battery, no trainer, "
         "four-screen (loaded: 4, 0, vertical, no battery, trainer, no four-screen)"},
        // No RAM reads as the window's lists say it, on either side.
        {Verdict::differs,
         {{ComparedField::prgRam, 0, 8192}, {ComparedField::chrRam, 8192, 0}},
         "Database: Super Game (Japan): PRG-RAM 8 KiB, CHR-RAM none (loaded: none, 8 KiB)"},
        {Verdict::differs,
         {},
         "Database: Super Game (Japan): signature 4E 45 53 1A (loaded: 58 45 53 1A)",
         true},
        {Verdict::differs,
         {{ComparedField::mapper, 1, 4}},
         "Database: Super Game (Japan): signature 4E 45 53 1A, mapper 4 (loaded: 58 45 53 1A, "
         "1)",
         true},
        {Verdict::unknown, {}, "Not in the database"},
        {Verdict::headerless,
         {},
         "Database: Super Game (Japan): the whole file is its data, with no header in front"},
        {Verdict::error, {}, ""},
    };
    for (const Case& c : cases) {
        CheckResult result;
        result.verdict = c.verdict;
        // These two verdicts have no game to name, so their lines have to be worded without an
        // entry.
        result.entry =
            c.verdict == Verdict::unknown || c.verdict == Verdict::error ? nullptr : &game;
        result.differences = c.differences;
        // Set in every case, yet the signature is mentioned only where damagedSignature is true:
        // the flag decides, not these bytes.
        result.header = {'X', 'E', 'S', 0x1A};
        result.damagedSignature = c.damagedSignature;
        EXPECT_EQ(DatabaseLine(result), c.line);
    }
}

// The fields as the window would write them, against the game: mapper 4, 128 KiB
// of PRG, 128 KiB of CHR, vertical, battery.
TEST(FieldsLine, ComparesTheFieldsAsTheyAreNow) {
    GameEntry game;
    game.label = "Licensed Japan\\Super Game (Japan).nes";
    game.mapper = 4;
    game.prg.size = 8 * prgRomUnit;
    game.chr = RomDigest{16 * chrRomUnit, 0, {}};
    game.mirroring = 'V';
    game.battery = true;
    struct Case {
        const char* name;
        HeaderBytes fields;
        std::string line;
    };
    // Byte 6 holds the low four bits of the mapper in its upper half, vertical mirroring in bit 0
    // and battery in bit 1. So 0x43 is mapper 4, vertical, battery; 0x13 changes just the mapper
    // to 1; and 0x10 also clears both flags, which gives three differences joined by semicolons.
    const std::vector<Case> cases{
        {"agree",
         {'N', 'E', 'S', 0x1A, 8, 16, 0x43, 0x00},
         "Database: Super Game (Japan): fields agree"},
        {"mapper",
         {'N', 'E', 'S', 0x1A, 8, 16, 0x13, 0x00},
         "Database: Super Game (Japan): fields differ from the database: mapper 1, database 4"},
        {"mapper and flags",
         {'N', 'E', 'S', 0x1A, 8, 16, 0x10, 0x00},
         "Database: Super Game (Japan): fields differ from the database: mapper 1, database 4; "
         "horizontal, database vertical; no battery, database battery"},
        // A damaged signature in the file is no field of the panel's.
        {"damaged signature",
         {'X', 'E', 'S', 0x1A, 8, 16, 0x43, 0x00},
         "Database: Super Game (Japan): fields agree"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FieldsLine(game, c.fields), c.line);
    }
}

}  // namespace
}  // namespace ombrix
