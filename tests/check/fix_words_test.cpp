/*
 * Runs small ROM files through the whole check and compares the sentence that comes out with the
 * expected one. A case's bytes are written to a temporary rom.nes, CheckRoms matches them against
 * the fixture database and aims a fix at the case's target, and FixWords turns the result and that
 * fix into words. Within a test the cases share one path, so a file must be checked before the
 * next case overwrites it. The second test adds the flag that makes FixWords mention a trim.
 */
#include "check/fix_words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check/check_roms.h"
#include "gamedb/read_game_database.h"
#include "tests/support/gamedb_fixture.h"
#include "tests/support/temp_dir.h"

namespace ombrix {
namespace {

using testing::FixtureRomData;
using testing::Header;
using testing::InesHeader;
using testing::RomFile;

// The static is filled on the first call, so the database file is parsed once and both tests
// compare against the same object.
const GameDatabase& Fixture() {
    static const GameDatabase database = ReadGameDatabase(testing::GameDatabaseFixturePath());
    return database;
}

// Works on its own copy of the header, so calls can be nested to change two bytes and the header
// passed in stays as it was.
Header With(Header header, std::size_t offset, std::uint8_t value) {
    header[offset] = value;
    return header;
}

// Each case is a file the check finds, the format the fix is aimed at, and
// what the review says of that fix. The words say what the file's header
// becomes, not the script's steps: a TV-system bit CLEAN clears and the fix
// sets again is no change, and what NES 2.0 adds is said once.
TEST(FixWords, SayWhatTheFixChangesInTheHeader) {
    const Header aNes20{0x4E, 0x45, 0x53, 0x1A, 2, 1, 0x01, 0x08, 0, 0, 0, 0, 0, 0, 0, 1};
    // Byte 6 is 0x12: mapper 1 with the battery bit. Byte 11 holds 7, a CHR-RAM of 64 << 7 = 8192
    // bytes. Bytes 10 and 12 are zero, so the header claims no PRG-NVRAM and NTSC timing, the two
    // fields the words report under keep. An iNES header has no place for the NVRAM size, so under
    // ines only the timing is named.
    const Header oNes20Ntsc{0x4E, 0x45, 0x53, 0x1A, 8, 0, 0x12, 0x08, 0, 0, 0, 0x07, 0, 0, 0, 1};
    Header diskDude = InesHeader(2, 1, 0, 1);
    // The nine letters fill bytes 7 to 15. 'D' is 0x44, whose high nibble becomes the mapper's
    // upper half: 0x40 is the mapper 64 the words report.
    for (std::size_t i = 0; i < 9; ++i) {
        diskDude[7 + i] = static_cast<std::uint8_t>("DiskDude!"[i]);
    }
    const std::string a = RomFile(InesHeader(2, 1, 0, 1), FixtureRomData('A'));
    // The sizes are right for this game, so only the mapper, mirroring and battery show up as
    // differences.
    const std::string b = RomFile(InesHeader(8, 16, 1, 1), FixtureRomData('B'));
    struct Case {
        const char* name;
        std::string file;
        HeaderTarget target;
        const char* words;
    };
    // In the mapper 260 case the header says 4 because 260 = 256 + 4 and iNES keeps just the low
    // eight bits. The words have a fixed order: format or signature first, then the fields, and
    // "junk cleaned" last.
    const std::vector<Case> cases{
        {"fields that differ", b, HeaderTarget::keep,
         "mapper 1 -> 4, mirroring V -> H, battery no -> yes"},
        {"a header that matches", a, HeaderTarget::keep, ""},
        {"a header that matches made NES 2.0", a, HeaderTarget::nes2, "to NES 2.0"},
        {"a mapper above 255 is said once", RomFile(InesHeader(8, 16, 4, 0), FixtureRomData('R')),
         HeaderTarget::keep, "to NES 2.0: mapper 4 -> 260"},
        {"a submapper iNES cannot hold", RomFile(InesHeader(2, 1, 3, 1), FixtureRomData('L')),
         HeaderTarget::ines, "no fix: an iNES header cannot say submapper 4"},
        {"NES 2.0 made iNES", RomFile(aNes20, FixtureRomData('A')), HeaderTarget::ines, "to iNES"},
        {"NES 2.0 made iNES keeps the timing", RomFile(oNes20Ntsc, FixtureRomData('O')),
         HeaderTarget::ines, "to iNES: timing NTSC -> PAL"},
        {"the NES 2.0 fields that differ", RomFile(oNes20Ntsc, FixtureRomData('O')),
         HeaderTarget::keep, "PRG-NVRAM none -> 32 KiB, timing NTSC -> PAL"},
        {"a PAL game made NES 2.0, its TV-system bit set",
         RomFile(With(InesHeader(8, 0, 2, 1), 9, 1), FixtureRomData('C')), HeaderTarget::keep,
         "to NES 2.0: timing PAL"},
        {"a Vs. System game made NES 2.0", RomFile(InesHeader(2, 1, 99, 0, 1), FixtureRomData('D')),
         HeaderTarget::keep,
         "to NES 2.0: four-screen no -> yes, Vs. System (PPU RP2C04-0002, hardware Unisystem), "
         "PRG-RAM 2 KiB, expansion device Vs. System, 1P via $4016"},
        {"a PAL game's TV-system bit", RomFile(InesHeader(8, 0, 2, 1), FixtureRomData('C')),
         HeaderTarget::ines, "timing NTSC -> PAL"},
        {"a TV-system bit that CLEAN clears and the fix sets again",
         RomFile(With(With(InesHeader(8, 0, 2, 1), 9, 1), 13, 0xFF), FixtureRomData('C')),
         HeaderTarget::ines, "junk cleaned"},
        {"junk alone", RomFile(With(InesHeader(2, 1, 0, 1), 12, 'x'), FixtureRomData('A')),
         HeaderTarget::keep, "junk cleaned"},
        {"junk and fields", RomFile(With(InesHeader(8, 16, 1, 1), 10, 1), FixtureRomData('B')),
         HeaderTarget::ines, "mapper 1 -> 4, mirroring V -> H, battery no -> yes, junk cleaned"},
        {"DiskDude!", RomFile(diskDude, FixtureRomData('A')), HeaderTarget::keep,
         "mapper 64 -> 0, junk cleaned"},
        {"a damaged signature alone", RomFile(With(aNes20, 2, 0), FixtureRomData('A')),
         HeaderTarget::keep, "signature repaired"},
        {"a damaged signature and junk",
         RomFile(With(With(InesHeader(8, 16, 1, 1), 0, 'X'), 14, 7), FixtureRomData('B')),
         HeaderTarget::keep,
         "signature repaired, mapper 1 -> 4, mirroring V -> H, battery no -> yes, junk cleaned"},
        {"a header given to an iNES game", FixtureRomData('A'), HeaderTarget::keep,
         "header added (iNES)"},
        {"a header given in NES 2.0", FixtureRomData('A'), HeaderTarget::nes2,
         "header added (NES 2.0)"},
        {"a header taken off", b, HeaderTarget::headerless, "header removed"},
    };
    testing::TempDir dir;
    const std::string path = dir.File("rom.nes");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::WriteFileBytes(path, c.file);
        CheckRun run = CheckRoms(Fixture(), {{path, std::nullopt}}, {}, c.target);
        // This refers into run, which therefore has to stay a named variable until the words are
        // compared.
        const CheckedRom& rom = run.roms.at(0);
        EXPECT_EQ(FixWords(rom.result, rom.fix), c.words);
    }
}

// With a trim asked for, a ROM it cuts says so first; without, nothing of it.
TEST(FixWords, SayWhatATrimCutsBeforeTheRest) {
    const std::string junk = testing::PatternBytes(0x7E57, 1000);
    struct Case {
        const char* name;
        std::string file;
        HeaderTarget target;
        bool trim;
        std::string words;
    };
    // The first two cases use the same file and target and differ only in the flag. The overdump
    // repeats the first 8192 bytes of the game's own data, which still count as surplus because
    // they lie past its end.
    const Case cases[] = {
        {"junk after a match", RomFile(InesHeader(2, 1, 0, 1), FixtureRomData('A'), junk),
         HeaderTarget::keep, true, "1000 bytes cut off"},
        {"junk after a match, no trim", RomFile(InesHeader(2, 1, 0, 1), FixtureRomData('A'), junk),
         HeaderTarget::keep, false, ""},
        {"an overdump of a header that differs",
         RomFile(InesHeader(8, 16, 1, 1), FixtureRomData('B'), FixtureRomData('B').substr(0, 8192)),
         HeaderTarget::keep, true,
         "8192 bytes cut off, mapper 1 -> 4, mirroring V -> H, battery no -> yes"},
        {"junk, then the header taken off",
         RomFile(InesHeader(2, 1, 0, 1), FixtureRomData('A'), junk), HeaderTarget::headerless, true,
         "1000 bytes cut off, header removed"},
    };
    testing::TempDir dir;
    const std::string path = dir.File("rom.nes");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::WriteFileBytes(path, c.file);
        CheckRun run = CheckRoms(Fixture(), {{path, std::nullopt}}, {}, c.target);
        const CheckedRom& rom = run.roms.at(0);
        // The trim flag goes to FixWords and not to CheckRoms: the check is the same either way,
        // and only the wording depends on it.
        EXPECT_EQ(FixWords(rom.result, rom.fix, c.trim), c.words);
    }
}

}  // namespace
}  // namespace ombrix
