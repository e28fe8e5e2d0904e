#include "gamedb/check_rom.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/gamedb/fixture_database.h"
#include "tests/support/gamedb_fixture.h"
#include "tests/support/temp_dir.h"

namespace ombrix {
namespace {

using testing::FixtureDatabase;
using testing::FixtureRomData;
using testing::InesHeader;
using testing::PatternBytes;
using testing::RomFile;
using testing::TempDir;

template <typename List, typename Text>
std::string Joined(const List& list, Text text) {
    std::string joined;
    for (const auto& item : list) {
        joined += (joined.empty() ? "" : ",") + text(item);
    }
    return joined;
}

std::string Same(const std::string& text) {
    return text;
}

struct Case {
    const char* name;
    std::string file;
    Verdict verdict;
    std::string game;  // its display name
    FoundBy foundBy;
    std::string differences;
    std::string nes20Only;
    bool writable;
    std::string remarks;
};

testing::Header Nes20(testing::Header header) {
    header[7] |= 0x08;
    return header;
}

testing::Header WithByte8(testing::Header header, std::uint8_t byte8) {
    header[8] = byte8;
    return header;
}

// What a user sees for each kind of ROM: the verdict, the game, the fields
// that differ and what iNES 1.0 cannot hold.
TEST(CheckRomFile, GivesTheVerdictForEveryKindOfRom) {
    const std::string junk = "Downloaded from a ROM site\r\n";
    const std::string a = "Fixture A - NROM vertical";
    const std::string b = "Fixture B - MMC3 battery";
    const std::string d = "Fixture D - Vs four-screen";
    const std::string dNeeds = "PRG-RAM 2 KiB,Vs. System (PPU 3, hardware 0)";
    const std::string e = "Fixture E - trainer";
    const std::string j = "Fixture J - mapper 268 2 MiB";
    const std::string jNeeds = "mapper 268,submapper 1,CHR-RAM 256 KiB";
    const std::string m = "Fixture M - misc ROM";
    std::string kPrgOtherChr = FixtureRomData('K').substr(0, 32768) + PatternBytes(0x777, 32768);
    const std::vector<Case> cases{
        {"A as the database has it", RomFile(InesHeader(2, 1, 0, 1), FixtureRomData('A')),
         Verdict::match, a, FoundBy::declaredData, "", "", true, ""},
        {"A with trailing junk", RomFile(InesHeader(2, 1, 0, 1), FixtureRomData('A'), junk),
         Verdict::match, a, FoundBy::declaredData, "", "", true,
         "28 bytes follow the data the header declares"},
        {"A with an NES 2.0 header", RomFile(Nes20(InesHeader(2, 1, 0, 1)), FixtureRomData('A')),
         Verdict::match, a, FoundBy::declaredData, "", "", false, ""},
        {"A with the wrong mirroring in an NES 2.0 header",
         RomFile(Nes20(InesHeader(2, 1, 0, 0)), FixtureRomData('A')), Verdict::differs, a,
         FoundBy::declaredData, "mirroring H->V", "", false, ""},
        {"A with an NES 2.0 header naming mapper 256",
         RomFile(WithByte8(Nes20(InesHeader(2, 1, 0, 1)), 0x01), FixtureRomData('A')),
         Verdict::differs, a, FoundBy::declaredData, "mapper 256->0", "", false, ""},
        {"J with an NES 2.0 header naming mapper 268",
         RomFile(WithByte8(Nes20(InesHeader(128, 0, 12, 0)), 0x01), FixtureRomData('J')),
         Verdict::match, j, FoundBy::declaredData, "", jNeeds, false, ""},
        {"J with an NES 2.0 header naming mapper 12",
         RomFile(Nes20(InesHeader(128, 0, 12, 0)), FixtureRomData('J')), Verdict::differs, j,
         FoundBy::declaredData, "mapper 12->268", jNeeds, false, ""},
        {"B with too small a PRG count", RomFile(InesHeader(4, 16, 4, 2), FixtureRomData('B')),
         Verdict::differs, b, FoundBy::wholeData, "PRG 4->8", "", true, ""},
        {"B with the wrong mapper, mirroring and battery",
         RomFile(InesHeader(8, 16, 1, 1), FixtureRomData('B')), Verdict::differs, b,
         FoundBy::declaredData, "mapper 1->4,mirroring V->H,battery no->yes", "", true, ""},
        {"B with every flag wrong", RomFile(InesHeader(8, 16, 4, 0xD), FixtureRomData('B')),
         Verdict::differs, b, FoundBy::wholeData,
         "mirroring V->H,battery no->yes,trainer yes->no,four-screen yes->no", "", true, ""},
        {"B with wrong sizes and trailing junk",
         RomFile(InesHeader(4, 16, 4, 2), FixtureRomData('B'), junk), Verdict::unknown, "",
         FoundBy::nothing, "", "", true, ""},
        {"C, CHR-RAM and PAL", RomFile(InesHeader(8, 0, 2, 1), FixtureRomData('C')), Verdict::match,
         "Fixture C - UxROM CHR-RAM PAL", FoundBy::declaredData, "", "", true, ""},
        {"D, a Vs. System game", RomFile(InesHeader(2, 1, 99, 8, 1), FixtureRomData('D')),
         Verdict::match, d, FoundBy::declaredData, "", dNeeds, false, ""},
        {"D without four-screen", RomFile(InesHeader(2, 1, 99, 0, 1), FixtureRomData('D')),
         Verdict::differs, d, FoundBy::declaredData, "four-screen no->yes", dNeeds, false, ""},
        {"D without the Vs. flag", RomFile(InesHeader(2, 1, 99, 0), FixtureRomData('D')),
         Verdict::differs, d, FoundBy::declaredData, "four-screen no->yes", dNeeds, true, ""},
        {"E, a trainer hashed after PRG and CHR",
         RomFile(InesHeader(1, 1, 0, 4), FixtureRomData('E')), Verdict::match, e,
         FoundBy::declaredData, "", "", true, ""},
        {"E without its trainer flag", RomFile(InesHeader(1, 1, 0, 0), FixtureRomData('E')),
         Verdict::differs, e, FoundBy::wholeData, "trainer no->yes", "", true, ""},
        {"F, mapper 30 one-screen", RomFile(InesHeader(4, 0, 30, 8), FixtureRomData('F')),
         Verdict::match, "Fixture F - UNROM 512 one-screen", FoundBy::declaredData, "",
         "CHR-RAM 32 KiB", true, ""},
        {"G, mapper 30 four-screen set as one-screen",
         RomFile(InesHeader(4, 0, 30, 8), FixtureRomData('G')), Verdict::differs,
         "Fixture G - UNROM 512 four-screen", FoundBy::declaredData, "mirroring H->V",
         "CHR-RAM 32 KiB", true, ""},
        {"H, mapper 218 code 0", RomFile(InesHeader(1, 0, 218, 8), FixtureRomData('H')),
         Verdict::match, "Fixture H - mapper 218 screen A", FoundBy::declaredData, "", "", true,
         ""},
        {"I, mapper 218 code 1", RomFile(InesHeader(1, 0, 218, 9), FixtureRomData('I')),
         Verdict::match, "Fixture I - mapper 218 screen B", FoundBy::declaredData, "", "", true,
         ""},
        {"I, mapper 218 code 1 set as vertical",
         RomFile(InesHeader(1, 0, 218, 1), FixtureRomData('I')), Verdict::differs,
         "Fixture I - mapper 218 screen B", FoundBy::declaredData, "four-screen no->yes", "", true,
         ""},
        {"J, mapper 268, as iNES mapper 12 (its low byte)",
         RomFile(InesHeader(128, 0, 12, 0), FixtureRomData('J')), Verdict::differs, j,
         FoundBy::declaredData, "mapper 12->268", jNeeds, false, ""},
        {"J as iNES mapper 0", RomFile(InesHeader(128, 0, 0, 0), FixtureRomData('J')),
         Verdict::differs, j, FoundBy::declaredData, "mapper 0->268", jNeeds, false, ""},
        {"J with the wrong mirroring", RomFile(InesHeader(128, 0, 12, 1), FixtureRomData('J')),
         Verdict::differs, j, FoundBy::declaredData, "mapper 12->268,mirroring V->H", jNeeds, false,
         ""},
        {"K, which shares its PRG ROM with L", RomFile(InesHeader(2, 4, 3, 1), FixtureRomData('K')),
         Verdict::match, "Fixture K - \u9b54\u754c\u6751\ua789 shared PRG \uff1f",
         FoundBy::declaredData, "", "", true, ""},
        {"L, which shares its PRG ROM with K", RomFile(InesHeader(2, 1, 3, 1), FixtureRomData('L')),
         Verdict::differs, "Fixture L - CNROM protected (mapper 185)", FoundBy::declaredData,
         "mapper 3->185", "submapper 4", true, ""},
        {"M, misc ROM after the declared data",
         RomFile(InesHeader(2, 1, 0, 0), FixtureRomData('M')), Verdict::match, m,
         FoundBy::wholeData, "", "misc ROM 8 KiB", true, ""},
        {"M with trailing junk as well", RomFile(InesHeader(2, 1, 0, 0), FixtureRomData('M'), junk),
         Verdict::match, m, FoundBy::prgAndChr, "", "misc ROM 8 KiB", true,
         "found by its PRG and CHR ROM; the rest of its data is not the database's"},
        {"N, 24 KiB of PRG ROM", RomFile(InesHeader(2, 1, 0, 1), FixtureRomData('N')),
         Verdict::match, "Fixture N - PRG 24 KiB", FoundBy::wholeData, "", "PRG ROM 24 KiB", false,
         ""},
        {"N with the wrong mirroring", RomFile(InesHeader(2, 1, 0, 0), FixtureRomData('N')),
         Verdict::differs, "Fixture N - PRG 24 KiB", FoundBy::wholeData, "mirroring H->V",
         "PRG ROM 24 KiB", false, ""},
        {"K's PRG ROM with a CHR ROM of no game", RomFile(InesHeader(2, 4, 3, 1), kPrgOtherChr),
         Verdict::unknown, "", FoundBy::nothing, "", "", true, ""},
        {"data of no game", RomFile(InesHeader(2, 1, 0, 1), PatternBytes(0x1234, 40960)),
         Verdict::unknown, "", FoundBy::nothing, "", "", true, ""},
        {"a file shorter than a header", "NES\x1a\x02\x01", Verdict::error, "", FoundBy::nothing,
         "", "", true, "shorter than an iNES header (16 bytes)"},
        {"a text file", "Collection index\n", Verdict::error, "", FoundBy::nothing, "", "", true,
         "not an iNES file: it does not start with \"NES\" and 1A"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::WriteFileBytes(dir.File("rom.nes"), c.file);
        CheckResult result = CheckRomFile(FixtureDatabase(), dir.File("rom.nes"));
        EXPECT_EQ(VerdictWord(result.verdict), std::string(VerdictWord(c.verdict)));
        EXPECT_EQ(result.entry ? DisplayName(*result.entry) : "", c.game);
        EXPECT_EQ(static_cast<int>(result.foundBy), static_cast<int>(c.foundBy));
        EXPECT_EQ(Joined(result.differences, DifferenceText), c.differences);
        EXPECT_EQ(Joined(result.nes20Only, Same), c.nes20Only);
        EXPECT_EQ(result.unwritable.empty(), c.writable) << result.unwritable;
        EXPECT_EQ(Joined(result.remarks, Same), c.remarks);
    }
}

TEST(CheckRomFile, SaysWhyTheDatabaseFieldsCannotBeWritten) {
    struct Unwritable {
        const char* name;
        std::string file;
        std::string reason;
    };
    const std::vector<Unwritable> cases{
        {"an NES 2.0 header", RomFile(Nes20(InesHeader(2, 1, 0, 0)), FixtureRomData('A')),
         "the header is NES 2.0, and SAVE would clear its NES 2.0 mark in byte 7"},
        {"a Vs. System flag", RomFile(InesHeader(2, 1, 99, 0, 1), FixtureRomData('D')),
         "SAVE would clear the Vs. System (PPU 3, hardware 0) flag in byte 7"},
        {"a mapper above 255", RomFile(InesHeader(128, 0, 12, 1), FixtureRomData('J')),
         "mapper 268 needs an NES 2.0 header"},
        {"a PRG ROM of 24 KiB", RomFile(InesHeader(2, 1, 0, 0), FixtureRomData('N')),
         "a PRG ROM of 24 KiB is no iNES count of 16 KiB"},
    };
    TempDir dir;
    for (const Unwritable& c : cases) {
        SCOPED_TRACE(c.name);
        testing::WriteFileBytes(dir.File("rom.nes"), c.file);
        EXPECT_EQ(CheckRomFile(FixtureDatabase(), dir.File("rom.nes")).unwritable, c.reason);
    }
}

TEST(CheckRomFile, NamesEachDifferenceWithBothValues) {
    struct Named {
        FieldDifference difference;
        const char* text;
    };
    for (const Named& c :
         {Named{{InesField::mapper, 1, 4}, "mapper 1->4"},
          Named{{InesField::prg, 4, 8}, "PRG 4->8"}, Named{{InesField::chr, 1, 0}, "CHR 1->0"},
          Named{{InesField::mirroring, 0, 1}, "mirroring H->V"},
          Named{{InesField::battery, 1, 0}, "battery yes->no"},
          Named{{InesField::trainer, 0, 1}, "trainer no->yes"},
          Named{{InesField::fourScreen, 0, 1}, "four-screen no->yes"}}) {
        EXPECT_EQ(DifferenceText(c.difference), c.text);
    }
}

}  // namespace
}  // namespace ombrix
