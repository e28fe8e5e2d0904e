/*
 * Checks ROM files against two fixture databases and compares what CheckRomFile reports with the
 * expected result. A case joins a header to fixture data; CheckEach writes the bytes to a
 * temporary file, runs the check, and compares the verdict, the game, how it was found and three
 * lists of texts flattened by Joined. The first table covers wrong, damaged and correct headers in
 * iNES and NES 2.0 form, the second covers dumps that share PRG and CHR ROM but differ in what
 * follows. The last test uses no files and checks only the wording of single differences.
 */
#include "gamedb/check_rom.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gamedb/read_game_database.h"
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

// Flattens a list into one string so that a case can state it as a single literal; an empty list
// gives "". The separator is a bare comma, while a comma inside an item is followed by a space, as
// in "expansion device Vs. System, 1P via $4016". That space is what tells the two apart in the
// expected texts.
template <typename List, typename Text>
std::string Joined(const List& list, Text text) {
    std::string joined;
    for (const auto& item : list) {
        // The text function has to return a std::string: the separator is a plain C string, and
        // adding two of those would not compile. The comma depends on the text so far, not on the
        // position, so an empty first item would leave no mark in the result.
        joined += (joined.empty() ? "" : ",") + text(item);
    }
    return joined;
}

// Stands in as Joined's text function where the list already holds strings.
std::string Same(const std::string& text) {
    return text;
}

// Takes the header by value and returns the changed copy, so calls nest and the original stays
// usable for other cases: With(With(aInes, 9, 1), 10, 0x80) sets bytes 9 and 10 and leaves aInes
// alone. The offset counts from 0 and must stay within the 16 header bytes.
testing::Header With(testing::Header header, std::size_t offset, std::uint8_t value) {
    header[offset] = value;
    return header;
}

// One file and all that the check must say of it. The three text fields hold lists as Joined
// writes them, and "" means that the list must be empty, so an unexpected remark fails a case as
// surely as a missing one.
struct Case {
    const char* name;
    std::string file;
    Verdict verdict;
    // Empty where no game may be named, as for unknown and error. An ambiguous verdict still names
    // one: the game whose data the header declares.
    std::string game;  // its display name
    // Tells which bytes identified the game. B with a PRG count of 4 declares 64 + 128 KiB of its
    // 256 KiB, so that part finds nothing and only wholeData does. M with junk at its end fails
    // both ways and is found by prgAndChr.
    FoundBy foundBy;
    // Each item reads header value, arrow, database value: "mapper 1->4" means that the header
    // says 1 and the database 4.
    std::string differences;
    // What the database knows but an iNES header cannot hold, so it is empty for the NES 2.0
    // cases. It does not decide the verdict: F is a match although "CHR-RAM 32 KiB" is listed.
    std::string nes20WouldAdd;
    std::string remarks;
};

// Uses EXPECT checks throughout, so a wrong field hides neither the other fields nor the later
// cases, and the trace names the case that failed.
void CheckEach(const GameDatabase& database, const std::vector<Case>& cases) {
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case goes to the same file name, so nothing in the name can help the check: the
        // result has to come from the bytes.
        testing::WriteFileBytes(dir.File("rom.nes"), c.file);
        CheckResult result = CheckRomFile(database, dir.File("rom.nes"));
        // Making one side a std::string forces a comparison by content, which would matter if both
        // words were C strings. A failure also prints the words rather than enum numbers.
        EXPECT_EQ(VerdictWord(result.verdict), std::string(VerdictWord(c.verdict)));
        // The entry has to be tested before it is dereferenced: unknown and error results have
        // none, and these cases expect "".
        EXPECT_EQ(result.entry ? DisplayName(*result.entry) : "", c.game);
        // Cast to int so that a failure prints a readable number; a scoped enum has no printed
        // form of its own.
        EXPECT_EQ(static_cast<int>(result.foundBy), static_cast<int>(c.foundBy));
        EXPECT_EQ(Joined(DifferenceTexts(result), Same), c.differences);
        EXPECT_EQ(Joined(result.nes20WouldAdd, Same), c.nes20WouldAdd);
        EXPECT_EQ(Joined(result.remarks, Same), c.remarks);
    }
}

// What a user sees for each kind of ROM: the verdict, the game, the fields
// that differ and what NES 2.0 would add to an iNES header.
TEST(CheckRomFile, GivesTheVerdictForEveryKindOfRom) {
    // This text is 28 bytes long, and the expected remarks depend on that. For B with a PRG count
    // of 4 the file runs over by the 65536 undeclared bytes plus these 28, which gives 65564.
    // Changing the text means changing those numbers.
    const std::string junk = "Downloaded from a ROM site\r\n";
    const std::string a = "Fixture A - NROM vertical";
    const std::string b = "Fixture B - MMC3 battery";
    const std::string d = "Fixture D - Vs four-screen";
    // Three items, not five: the commas followed by a space belong to the Vs. System item and the
    // expansion device item.
    const std::string dAdds =
        "Vs. System (PPU RP2C04-0002, hardware Unisystem),PRG-RAM 2 KiB,"
        "expansion device Vs. System, 1P via $4016";
    // E's trainer comes first in its file data. Without the trainer flag the declared 24 KiB
    // therefore start with the trainer and match nothing, and E is found by its whole data
    // instead.
    const std::string e = "Fixture E - trainer";
    const std::string j = "Fixture J - mapper 268 2 MiB";
    // An iNES mapper number has 8 bits, so 268 (0x10C) can at best appear as 12 (0x0C). Such a
    // header is still reported as a difference, and this list says what NES 2.0 could state
    // instead.
    const std::string jAdds = "mapper 268,submapper 1,CHR-RAM 256 KiB";
    const std::string m = "Fixture M - misc ROM";
    // An iNES count of 2 stands for 32 KiB, yet it matches N's 24 KiB, because whole 16 KiB units
    // can only round up. The header then declares 32 + 8 KiB while the file holds 24 + 8, so N in
    // iNES is found by wholeData.
    const std::string n = "Fixture N - PRG 24 KiB";
    // K's 32 KiB of PRG ROM followed by 32 KiB of CHR ROM that belongs to no fixture. The sizes
    // agree with the header, so the case proves that a known PRG ROM alone does not identify a
    // game.
    std::string kPrgOtherChr = FixtureRomData('K').substr(0, 32768) + PatternBytes(0x777, 32768);
    // A as an NES 2.0 header holds it: standard controllers in byte 15.
    const testing::Header aNes20{0x4E, 0x45, 0x53, 0x1A, 2, 1, 0x01, 0x08, 0, 0, 0, 0, 0, 0, 0, 1};
    // Bit 0 of byte 6 is the mirroring; clearing it turns vertical into horizontal, and the mapper
    // nibble beside it is 0 already.
    testing::Header aNes20Horizontal = aNes20;
    aNes20Horizontal[6] = 0x00;
    // The low nibble of byte 8 holds mapper bits 8 to 11. A 1 there makes mapper 0 into 256, a
    // number that an iNES reading of the header would miss.
    testing::Header aNes20Mapper256 = aNes20;
    aNes20Mapper256[8] = 0x01;
    // In byte 15, 0 means unspecified and 1 means standard controllers. The two count as
    // different, so a header that merely leaves the device out gets the verdict differs.
    testing::Header aNes20NoDevice = aNes20;
    aNes20NoDevice[15] = 0;
    // 256 more units of PRG ROM than the file holds.
    testing::Header aNes20Beyond = aNes20NoDevice;
    // Byte 9 adds the high bits of the PRG count: 0x100 + 2 gives 258 units. The 256 extra units
    // of 16 KiB are the 4194304 bytes that the last case reports as lacking. With A's data the
    // header is read as iNES instead and matches.
    aNes20Beyond[9] = 0x01;
    // J: submapper 1 and mapper bits 8 to 11 in byte 8, CHR-RAM 64 << 12.
    const testing::Header jNes20{0x4E, 0x45, 0x53, 0x1A, 128, 0, 0xC0, 0x08,
                                 0x11, 0,    0,    0x0C, 0,   0, 0,    1};
    // Going from 0x11 to 0x10 drops mapper bit 8 and keeps submapper 1: 268 - 256 leaves 12, and
    // the mapper is the only difference to report.
    testing::Header jNes20Mapper12 = jNes20;
    jNes20Mapper12[8] = 0x10;
    // N's 24 KiB as 2 to the 13th times 3.
    const testing::Header nNes20{0x4E, 0x45, 0x53, 0x1A, 0x35, 1, 0x01, 0x08,
                                 0,    0x0F, 0,    0,    0,    0, 0,    1};
    // Byte 9's low nibble of 0x0F is what selects the exponent form, so both bytes have to change:
    // with it gone, a 1 in byte 4 is a plain count of one 16 KiB unit. The header then declares 8
    // KiB less than the file holds, and N is found by its whole data.
    testing::Header nNes20Prg16 = nNes20;
    nNes20Prg16[4] = 1;
    nNes20Prg16[9] = 0;
    // O: PRG-NVRAM 64 << 9, CHR-RAM 64 << 7, PAL.
    const testing::Header oNes20{0x4E, 0x45, 0x53, 0x1A, 8, 0, 0x12, 0x08,
                                 0,    0,    0x90, 0x07, 1, 0, 0,    1};
    // Clearing byte 10 removes the 32 KiB of PRG-NVRAM (64 << 9), and clearing byte 12 turns PAL
    // into NTSC. The battery flag in byte 6 stays set, so no battery difference joins the two
    // expected ones.
    testing::Header oNes20Ntsc = oNes20;
    oNes20Ntsc[10] = 0;
    oNes20Ntsc[12] = 0;
    // Q: mapper 206 on a Vs. System, PRG-RAM 64 << 5, hardware 3 and PPU 4.
    const testing::Header qNes20{0x4E, 0x45, 0x53, 0x1A, 4, 4,    0xE1, 0xC9,
                                 0,    0,    5,    0,    0, 0x34, 0,    5};
    // Byte 13 holds the PPU type in its low nibble and the hardware type in its high one. Zero is
    // a valid value for both, RP2C03B and Unisystem, so the check reports two wrong types rather
    // than missing ones.
    testing::Header qNes20NoVsTypes = qNes20;
    qNes20NoVsTypes[13] = 0;
    // Mapper 7 from the high nibble of byte 6, submapper 1 from the high nibble of byte 8, and
    // CHR-RAM of 64 << 7 bytes, which is 8 KiB.
    const testing::Header sNes20{0x4E, 0x45, 0x53, 0x1A, 8, 0, 0x70, 0x08,
                                 0x10, 0,    0,    0x07, 0, 0, 0,    1};
    testing::Header sNes20NoSubmapper = sNes20;
    sNes20NoSubmapper[8] = 0;
    // T: console type 3 with the extended type 3 in byte 13, Dendy.
    const testing::Header tNes20{0x4E, 0x45, 0x53, 0x1A, 2, 1, 0x01, 0x0B, 0, 0, 0, 0, 3, 3, 0, 1};
    // Byte 13 keeps its 3 on purpose. It names an extended console type only while the low two
    // bits of byte 7 are 3; with those cleared the header means a plain NES, and the expected text
    // gives that as the extended type too.
    testing::Header tNes20Nes = tNes20;
    tNes20Nes[7] = 0x08;
    tNes20Nes[12] = 0;
    const testing::Header aInes = InesHeader(2, 1, 0, 1);
    // The same text with and without its first letter. From byte 8 on it is only junk to remark
    // on, since the mapper is untouched. Starting at byte 7, the "D" (0x44) puts 4 in the mapper's
    // high nibble, which makes mapper 64 and a difference.
    testing::Header iskDude = aInes;
    testing::Header diskDude = aInes;
    for (std::size_t i = 0; i < 9; ++i) {
        diskDude[7 + i] = static_cast<std::uint8_t>("DiskDude!"[i]);
        if (i > 0) {
            iskDude[7 + i] = diskDude[7 + i];
        }
    }
    // Several rows pin rules that are easy to break. A damaged signature is reported as a
    // difference if the data finds a game, but is an error if it does not. The TV-system bit is
    // bit 0 of byte 9, so a value of 3 leaves 02 as junk; text in byte 15 keeps byte 9 from being
    // read as timing at all. D without its Vs. flag reports only the four-screen bit. Mapper 30
    // and 218 headers use the mirroring and four-screen bits as a code, so those differences name
    // the raw bits.
    const std::vector<Case> cases{
        {"A as the database has it", RomFile(InesHeader(2, 1, 0, 1), FixtureRomData('A')),
         Verdict::match, a, FoundBy::declaredData, "", "", ""},
        {"A with trailing junk", RomFile(InesHeader(2, 1, 0, 1), FixtureRomData('A'), junk),
         Verdict::match, a, FoundBy::declaredData, "", "",
         "28 bytes follow the data the header declares"},
        {"A with an NES 2.0 header", RomFile(aNes20, FixtureRomData('A')), Verdict::match, a,
         FoundBy::declaredData, "", "", ""},
        {"A with an NES 2.0 header that names no expansion device",
         RomFile(aNes20NoDevice, FixtureRomData('A')), Verdict::differs, a, FoundBy::declaredData,
         "expansion device unspecified->standard controllers", "", ""},
        {"A with the wrong mirroring in an NES 2.0 header",
         RomFile(aNes20Horizontal, FixtureRomData('A')), Verdict::differs, a, FoundBy::declaredData,
         "mirroring H->V", "", ""},
        {"A with an NES 2.0 header naming mapper 256",
         RomFile(aNes20Mapper256, FixtureRomData('A')), Verdict::differs, a, FoundBy::declaredData,
         "mapper 256->0", "", ""},
        {"A marked NES 2.0, its sizes beyond the file, read as iNES",
         RomFile(aNes20Beyond, FixtureRomData('A')), Verdict::match, a, FoundBy::wholeData, "", "",
         ""},
        {"J with an NES 2.0 header naming mapper 268", RomFile(jNes20, FixtureRomData('J')),
         Verdict::match, j, FoundBy::declaredData, "", "", ""},
        {"J with an NES 2.0 header naming mapper 12", RomFile(jNes20Mapper12, FixtureRomData('J')),
         Verdict::differs, j, FoundBy::declaredData, "mapper 12->268", "", ""},
        {"B with too small a PRG count", RomFile(InesHeader(4, 16, 4, 2), FixtureRomData('B')),
         Verdict::differs, b, FoundBy::wholeData, "PRG 4->8", "", ""},
        {"B with the wrong mapper, mirroring and battery",
         RomFile(InesHeader(8, 16, 1, 1), FixtureRomData('B')), Verdict::differs, b,
         FoundBy::declaredData, "mapper 1->4,mirroring V->H,battery no->yes", "", ""},
        {"B with every flag wrong", RomFile(InesHeader(8, 16, 4, 0xD), FixtureRomData('B')),
         Verdict::differs, b, FoundBy::wholeData,
         "mirroring V->H,battery no->yes,trainer yes->no,four-screen yes->no", "", ""},
        {"B with wrong sizes and trailing junk",
         RomFile(InesHeader(4, 16, 4, 2), FixtureRomData('B'), junk), Verdict::unknown, "",
         FoundBy::nothing, "", "",
         "65564 bytes longer than its header says,data is not whole 8 KiB units"},
        {"C, CHR-RAM and PAL, without the TV-system bit",
         RomFile(InesHeader(8, 0, 2, 1), FixtureRomData('C')), Verdict::differs,
         "Fixture C - UxROM CHR-RAM PAL", FoundBy::declaredData, "timing NTSC->PAL", "timing PAL",
         ""},
        {"C with its TV-system bit",
         RomFile(With(InesHeader(8, 0, 2, 1), 9, 1), FixtureRomData('C')), Verdict::match,
         "Fixture C - UxROM CHR-RAM PAL", FoundBy::declaredData, "", "timing PAL", ""},
        {"D, a Vs. System game", RomFile(InesHeader(2, 1, 99, 8, 1), FixtureRomData('D')),
         Verdict::match, d, FoundBy::declaredData, "", dAdds, ""},
        {"D without four-screen", RomFile(InesHeader(2, 1, 99, 0, 1), FixtureRomData('D')),
         Verdict::differs, d, FoundBy::declaredData, "four-screen no->yes", dAdds, ""},
        {"D without the Vs. flag", RomFile(InesHeader(2, 1, 99, 0), FixtureRomData('D')),
         Verdict::differs, d, FoundBy::declaredData, "four-screen no->yes", dAdds, ""},
        {"E, a trainer hashed after PRG and CHR",
         RomFile(InesHeader(1, 1, 0, 4), FixtureRomData('E')), Verdict::match, e,
         FoundBy::declaredData, "", "", ""},
        {"E without its trainer flag", RomFile(InesHeader(1, 1, 0, 0), FixtureRomData('E')),
         Verdict::differs, e, FoundBy::wholeData, "trainer no->yes", "", ""},
        {"F, mapper 30 one-screen", RomFile(InesHeader(4, 0, 30, 8), FixtureRomData('F')),
         Verdict::match, "Fixture F - UNROM 512 one-screen", FoundBy::declaredData, "",
         "CHR-RAM 32 KiB", ""},
        {"G, mapper 30 four-screen set as one-screen",
         RomFile(InesHeader(4, 0, 30, 8), FixtureRomData('G')), Verdict::differs,
         "Fixture G - UNROM 512 four-screen", FoundBy::declaredData, "mirroring H->V",
         "CHR-RAM 32 KiB", ""},
        {"H, mapper 218 code 0", RomFile(InesHeader(1, 0, 218, 8), FixtureRomData('H')),
         Verdict::match, "Fixture H - mapper 218 screen A", FoundBy::declaredData, "", "", ""},
        {"I, mapper 218 code 1", RomFile(InesHeader(1, 0, 218, 9), FixtureRomData('I')),
         Verdict::match, "Fixture I - mapper 218 screen B", FoundBy::declaredData, "", "", ""},
        {"I, mapper 218 code 1 set as vertical",
         RomFile(InesHeader(1, 0, 218, 1), FixtureRomData('I')), Verdict::differs,
         "Fixture I - mapper 218 screen B", FoundBy::declaredData, "four-screen no->yes", "", ""},
        {"J, mapper 268, as iNES mapper 12 (its low byte)",
         RomFile(InesHeader(128, 0, 12, 0), FixtureRomData('J')), Verdict::differs, j,
         FoundBy::declaredData, "mapper 12->268", jAdds, ""},
        {"J as iNES mapper 0", RomFile(InesHeader(128, 0, 0, 0), FixtureRomData('J')),
         Verdict::differs, j, FoundBy::declaredData, "mapper 0->268", jAdds, ""},
        {"J with the wrong mirroring", RomFile(InesHeader(128, 0, 12, 1), FixtureRomData('J')),
         Verdict::differs, j, FoundBy::declaredData, "mapper 12->268,mirroring V->H", jAdds, ""},
        {"K, which shares its PRG ROM with L", RomFile(InesHeader(2, 4, 3, 1), FixtureRomData('K')),
         Verdict::match, "Fixture K - \u9b54\u754c\u6751\ua789 shared PRG \uff1f",
         FoundBy::declaredData, "", "", ""},
        {"L, which shares its PRG ROM with K", RomFile(InesHeader(2, 1, 3, 1), FixtureRomData('L')),
         Verdict::differs, "Fixture L - CNROM protected (mapper 185)", FoundBy::declaredData,
         "mapper 3->185", "submapper 4", ""},
        {"M, misc ROM after the declared data",
         RomFile(InesHeader(2, 1, 0, 0), FixtureRomData('M')), Verdict::match, m,
         FoundBy::wholeData, "", "misc ROM 8 KiB", ""},
        {"M with trailing junk as well", RomFile(InesHeader(2, 1, 0, 0), FixtureRomData('M'), junk),
         Verdict::match, m, FoundBy::prgAndChr, "", "misc ROM 8 KiB",
         "found by its PRG and CHR ROM; the rest of its data is not the database's"},
        {"N, 24 KiB of PRG ROM", RomFile(InesHeader(2, 1, 0, 1), FixtureRomData('N')),
         Verdict::match, n, FoundBy::wholeData, "", "PRG ROM 24 KiB", ""},
        {"N with the wrong mirroring", RomFile(InesHeader(2, 1, 0, 0), FixtureRomData('N')),
         Verdict::differs, n, FoundBy::wholeData, "mirroring H->V", "PRG ROM 24 KiB", ""},
        {"N with its size in the exponent form", RomFile(nNes20, FixtureRomData('N')),
         Verdict::match, n, FoundBy::declaredData, "", "", ""},
        {"N with an NES 2.0 PRG ROM of 16 KiB", RomFile(nNes20Prg16, FixtureRomData('N')),
         Verdict::differs, n, FoundBy::wholeData, "PRG 16 KiB->24 KiB", "", ""},
        {"O, PAL with PRG-NVRAM, in iNES",
         RomFile(With(InesHeader(8, 0, 1, 2), 9, 1), FixtureRomData('O')), Verdict::match,
         "Fixture O - MMC1 PAL battery", FoundBy::declaredData, "", "timing PAL,PRG-NVRAM 32 KiB",
         ""},
        {"O in NES 2.0", RomFile(oNes20, FixtureRomData('O')), Verdict::match,
         "Fixture O - MMC1 PAL battery", FoundBy::declaredData, "", "", ""},
        {"O in NES 2.0 as NTSC without its PRG-NVRAM", RomFile(oNes20Ntsc, FixtureRomData('O')),
         Verdict::differs, "Fixture O - MMC1 PAL battery", FoundBy::declaredData,
         "PRG-NVRAM none->32 KiB,timing NTSC->PAL", "", ""},
        {"P, four-screen", RomFile(InesHeader(4, 8, 4, 8), FixtureRomData('P')), Verdict::match,
         "Fixture P - MMC3 four-screen", FoundBy::declaredData, "", "", ""},
        {"P without four-screen", RomFile(InesHeader(4, 8, 4, 0), FixtureRomData('P')),
         Verdict::differs, "Fixture P - MMC3 four-screen", FoundBy::declaredData,
         "four-screen no->yes", "", ""},
        {"Q, a Vs. System game in iNES", RomFile(InesHeader(4, 4, 206, 1, 1), FixtureRomData('Q')),
         Verdict::match, "Fixture Q - Vs protection", FoundBy::declaredData, "",
         "Vs. System (PPU RP2C04-0003, hardware Unisystem with Super Xevious protection),"
         "PRG-RAM 2 KiB,expansion device Vs. System, 1P via $4017",
         ""},
        {"Q in NES 2.0", RomFile(qNes20, FixtureRomData('Q')), Verdict::match,
         "Fixture Q - Vs protection", FoundBy::declaredData, "", "", ""},
        {"Q in NES 2.0 without its Vs. types", RomFile(qNes20NoVsTypes, FixtureRomData('Q')),
         Verdict::differs, "Fixture Q - Vs protection", FoundBy::declaredData,
         "Vs. PPU RP2C03B->RP2C04-0003,Vs. hardware Unisystem->Unisystem with Super Xevious "
         "protection",
         "", ""},
        {"R, mapper 260 as its low byte", RomFile(InesHeader(8, 16, 4, 0), FixtureRomData('R')),
         Verdict::differs, "Fixture R - mapper 260", FoundBy::declaredData, "mapper 4->260",
         "mapper 260", ""},
        {"S in NES 2.0", RomFile(sNes20, FixtureRomData('S')), Verdict::match,
         "Fixture S - AxROM submapper", FoundBy::declaredData, "", "", ""},
        {"S in NES 2.0 without its submapper", RomFile(sNes20NoSubmapper, FixtureRomData('S')),
         Verdict::differs, "Fixture S - AxROM submapper", FoundBy::declaredData, "submapper 0->1",
         "", ""},
        {"T, a Dendy famiclone, in iNES", RomFile(InesHeader(2, 1, 0, 1), FixtureRomData('T')),
         Verdict::match, "Fixture T - famiclone Dendy", FoundBy::declaredData, "",
         "famiclone with decimal mode,timing Dendy", ""},
        {"T in NES 2.0", RomFile(tNes20, FixtureRomData('T')), Verdict::match,
         "Fixture T - famiclone Dendy", FoundBy::declaredData, "", "", ""},
        {"T in NES 2.0 as an NTSC NES", RomFile(tNes20Nes, FixtureRomData('T')), Verdict::differs,
         "Fixture T - famiclone Dendy", FoundBy::declaredData,
         "console type NES/Famicom/Dendy->extended console type,extended console type "
         "NES/Famicom/Dendy->famiclone with decimal mode,timing NTSC->Dendy",
         "", ""},
        {"K's PRG ROM with a CHR ROM of no game", RomFile(InesHeader(2, 4, 3, 1), kPrgOtherChr),
         Verdict::unknown, "", FoundBy::nothing, "", "", ""},
        {"data of no game", RomFile(InesHeader(2, 1, 0, 1), PatternBytes(0x1234, 40960)),
         Verdict::unknown, "", FoundBy::nothing, "", "", ""},
        {"a file shorter than a header", "NES\x1a\x02\x01", Verdict::error, "", FoundBy::nothing,
         "", "", "shorter than an iNES header (16 bytes)"},
        {"a text file", "Collection index\n", Verdict::error, "", FoundBy::nothing, "", "",
         "not an iNES file: it does not start with \"NES\" and 1A"},
        {"A with junk in bytes 8 to 15", RomFile(iskDude, FixtureRomData('A')), Verdict::match, a,
         FoundBy::declaredData, "", "",
         "junk in bytes 8 to 15: 69 73 6B 44 75 64 65 21 (\"iskDude!\")"},
        {"A with one junk byte", RomFile(With(aInes, 13, 0xFF), FixtureRomData('A')),
         Verdict::match, a, FoundBy::declaredData, "", "", "junk in byte 13: FF"},
        {"A with the TV-system bit and byte 10 set",
         RomFile(With(With(aInes, 9, 1), 10, 0x80), FixtureRomData('A')), Verdict::differs, a,
         FoundBy::declaredData, "timing PAL->NTSC", "", "junk in byte 10: 80"},
        {"A with junk beside the TV-system bit", RomFile(With(aInes, 9, 3), FixtureRomData('A')),
         Verdict::differs, a, FoundBy::declaredData, "timing PAL->NTSC", "", "junk in byte 9: 02"},
        {"T, a Dendy game, with the TV-system bit",
         RomFile(With(InesHeader(2, 1, 0, 1), 9, 1), FixtureRomData('T')), Verdict::match,
         "Fixture T - famiclone Dendy", FoundBy::declaredData, "",
         "famiclone with decimal mode,timing Dendy", ""},
        {"an archaic header's byte 9 is no timing",
         RomFile(With(With(aInes, 9, 1), 15, 0x21), FixtureRomData('A')), Verdict::match, a,
         FoundBy::declaredData, "", "", "junk in bytes 9 to 15: 01 00 00 00 00 00 21"},
        {"A with DiskDude! from byte 7 on", RomFile(diskDude, FixtureRomData('A')),
         Verdict::differs, a, FoundBy::declaredData, "mapper 64->0", "",
         "byte 7 holds text (\"DiskDude!\"), so its high nibble is not a mapper"},
        {"A with a damaged signature", RomFile(With(aInes, 0, 'X'), FixtureRomData('A')),
         Verdict::differs, a, FoundBy::declaredData, "signature 58 45 53 1A->4E 45 53 1A", "", ""},
        {"A with a damaged signature, the wrong mirroring and junk",
         RomFile(With(With(With(aInes, 3, 0), 6, 0), 15, '!'), FixtureRomData('A')),
         Verdict::differs, a, FoundBy::declaredData,
         "signature 4E 45 53 00->4E 45 53 1A,mirroring H->V", "", "junk in byte 15: 21 (\"!\")"},
        {"an NES 2.0 header with a damaged signature",
         RomFile(With(aNes20, 1, 'e'), FixtureRomData('A')), Verdict::differs, a,
         FoundBy::declaredData, "signature 4E 65 53 1A->4E 45 53 1A", "", ""},
        {"A without a header", FixtureRomData('A'), Verdict::headerless, a, FoundBy::headerless, "",
         "", ""},
        {"E without a header, its trainer first", FixtureRomData('E'), Verdict::headerless, e,
         FoundBy::headerless, "", "", ""},
        {"a file of no game without the signature", PatternBytes(0x1234, 40960), Verdict::error, "",
         FoundBy::nothing, "", "", "not an iNES file: it does not start with \"NES\" and 1A"},
        {"A cut short", RomFile(aInes, FixtureRomData('A').substr(0, 40000)), Verdict::unknown, "",
         FoundBy::nothing, "", "",
         "960 bytes shorter than its header says,data is not whole 8 KiB units"},
        {"A cut at a bank", RomFile(aInes, FixtureRomData('A').substr(0, 32768)), Verdict::unknown,
         "", FoundBy::nothing, "", "", "8192 bytes shorter than its header says"},
        {"an overdump of no game", RomFile(aInes, PatternBytes(0x1234, 49152)), Verdict::unknown,
         "", FoundBy::nothing, "", "", "8192 bytes longer than its header says"},
        {"no game with an unflagged trainer", RomFile(aInes, PatternBytes(0x1234, 41472)),
         Verdict::unknown, "", FoundBy::nothing, "", "",
         "512 bytes longer than its header says,data is not whole 8 KiB units"},
        {"an NES 2.0 header of no game with a misc ROM",
         RomFile(With(aNes20, 14, 1), PatternBytes(0x1234, 41000)), Verdict::unknown, "",
         FoundBy::nothing, "", "", ""},
        {"an NES 2.0 header beyond its file", RomFile(aNes20Beyond, PatternBytes(0x1234, 40960)),
         Verdict::unknown, "", FoundBy::nothing, "", "",
         "4194304 bytes shorter than its header says"},
    };
    CheckEach(FixtureDatabase(), cases);
}

// A dump with misc ROMs holds the PRG and CHR ROM of the release it shares
// them with, and that data is all its header declares unless the header is
// NES 2.0 and counts the misc ROMs: all of the data finds the dump's own game.
TEST(CheckRomFile, FindsADumpWithMiscRomsByAllOfItsData) {
    // Read once and kept apart from the first test's database, since these dumps deliberately
    // share data. One expected remark quotes entries by line number (11, 20 and 46), so moving
    // entries in the fixture changes that text.
    static const GameDatabase database = ReadGameDatabase(testing::MiscRomFixturePath());
    // The length matters here too: V's 8224 bytes of misc ROM plus these 28 make the 8252 in the
    // remark.
    const std::string junk = "Downloaded from a ROM site\r\n";
    const testing::Header uNes20{0x4E, 0x45, 0x53, 0x1A, 2, 1, 0x01, 0x08, 0, 0, 0, 0, 0, 0, 0, 1};
    // PlayChoice-10 in byte 7, three misc ROMs in byte 14.
    const testing::Header vNes20 = With(With(uNes20, 7, 0x0A), 14, 3);
    // 128 KiB each of PRG and CHR ROM and mapper 4. Byte 7 combines the NES 2.0 mark (0x08) with
    // console type 2, PlayChoice-10, and byte 14 counts three misc ROMs.
    const testing::Header xNes20{0x4E, 0x45, 0x53, 0x1A, 8, 16, 0x40, 0x0A, 0, 0, 0, 0, 0, 0, 3, 1};
    // One misc ROM, but byte 7 is left alone, so Z is a plain NES game and not a PlayChoice-10
    // one.
    const testing::Header zNes20 = With(uNes20, 14, 1);
    const std::string u = "Fixture U - NROM";
    const std::string v = "Fixture V - NROM (PlayChoice-10)";
    const std::string x = "Fixture X - MMC3 (PlayChoice-10)";
    const std::string z = "Fixture Z - NROM with a misc ROM";
    // U, V, W and Z share one PRG and CHR ROM, so only the bytes after it tell them apart. In
    // iNES, 8252 trailing bytes are enough for the misc ROMs of V or W (8224) or Z (4096), and the
    // verdict is ambiguous; 28 bytes are too few for any, and U stays a match. An NES 2.0 header
    // that counts misc ROMs claims everything to the end of the file, so junk there leaves no game
    // to choose.
    const std::vector<Case> cases{
        {"U, the plain release", RomFile(InesHeader(2, 1, 0, 1), FixtureRomData('U')),
         Verdict::match, u, FoundBy::declaredData, "", "", ""},
        {"U in NES 2.0", RomFile(uNes20, FixtureRomData('U')), Verdict::match, u,
         FoundBy::declaredData, "", "", ""},
        {"V, the PlayChoice-10 dump of U, in iNES",
         RomFile(InesHeader(2, 1, 0, 1), FixtureRomData('V')), Verdict::match, v,
         FoundBy::wholeData, "", "PlayChoice-10,misc ROM 8224 bytes", ""},
        {"V in NES 2.0 as the database has it", RomFile(vNes20, FixtureRomData('V')),
         Verdict::match, v, FoundBy::declaredData, "", "", ""},
        {"V in NES 2.0 with the fields of U", RomFile(uNes20, FixtureRomData('V')),
         Verdict::differs, v, FoundBy::wholeData,
         "console type NES/Famicom/Dendy->PlayChoice-10,misc ROMs 0->3", "", ""},
        {"W, a bad dump of V, in NES 2.0", RomFile(vNes20, FixtureRomData('W')), Verdict::match,
         "Fixture W - NROM (PlayChoice-10) [bad INST ROM]", FoundBy::declaredData, "", "", ""},
        {"X, a PlayChoice-10 game without a plain release, in iNES",
         RomFile(InesHeader(8, 16, 4, 0), FixtureRomData('X')), Verdict::match, x,
         FoundBy::wholeData, "", "PlayChoice-10,misc ROM 8224 bytes", ""},
        {"X in NES 2.0", RomFile(xNes20, FixtureRomData('X')), Verdict::match, x,
         FoundBy::declaredData, "", "", ""},
        {"Y, the bad dump of X without its misc ROMs",
         RomFile(InesHeader(8, 16, 4, 0), FixtureRomData('Y')), Verdict::match,
         "Fixture Y - MMC3 (PlayChoice-10) [no INST ROM]", FoundBy::declaredData, "", "", ""},
        {"Z, U with a misc ROM, in iNES", RomFile(InesHeader(2, 1, 0, 1), FixtureRomData('Z')),
         Verdict::match, z, FoundBy::wholeData, "", "misc ROM 4 KiB", ""},
        {"Z in NES 2.0", RomFile(zNes20, FixtureRomData('Z')), Verdict::match, z,
         FoundBy::declaredData, "", "", ""},
        // What follows U's data in an iNES file may be the misc ROMs of V, W or Z.
        {"V in iNES with trailing junk", RomFile(InesHeader(2, 1, 0, 1), FixtureRomData('V'), junk),
         Verdict::ambiguous, u, FoundBy::declaredData, "", "",
         "8252 bytes follow the data the header declares,they may be the misc ROMs of \"" + v +
             "\" (line 11), \"Fixture W - NROM (PlayChoice-10) [bad INST ROM]\" (line 20), \"" + z +
             "\" (line 46)"},
        {"U with trailing junk, too short for misc ROMs",
         RomFile(InesHeader(2, 1, 0, 1), FixtureRomData('U'), junk), Verdict::match, u,
         FoundBy::declaredData, "", "", "28 bytes follow the data the header declares"},
        // The misc ROMs it counts end where the file does: no part of it is the release's data.
        {"V in NES 2.0 with trailing junk", RomFile(vNes20, FixtureRomData('V'), junk),
         Verdict::unknown, "", FoundBy::nothing, "", "",
         "4 games have this PRG and CHR ROM, and none has all of the file's data"},
    };
    CheckEach(database, cases);
}

// Builds differences by hand, which reaches wordings that the tables above leave out, such as an
// amount below 1 KiB.
TEST(CheckRomFile, NamesEachDifferenceWithBothValues) {
    struct Named {
        // Holds the field, the header's value and the database's value, in that order. Sizes are
        // in bytes, and yes-or-no fields use 0 and 1.
        FieldDifference difference;
        const char* text;
    };
    // PRG and CHR sizes print as bare unit counts if both are whole units: 4 * prgRomUnit and 8 *
    // prgRomUnit give "4->8". If one is not, both print as sizes, so 3 KiB against one 8 KiB unit
    // gives "3 KiB->8 KiB" and never mixes the two forms. A zero is "0" as a count but "none" for
    // RAM, and for mirroring 0 is H and 1 is V.
    for (const Named& c : {Named{{ComparedField::mapper, 1, 4}, "mapper 1->4"},
                           Named{{ComparedField::prg, 4 * prgRomUnit, 8 * prgRomUnit}, "PRG 4->8"},
                           Named{{ComparedField::chr, chrRomUnit, 0}, "CHR 1->0"},
                           Named{{ComparedField::chr, 3 * 1024, chrRomUnit}, "CHR 3 KiB->8 KiB"},
                           Named{{ComparedField::prgRam, 0, 8192}, "PRG-RAM none->8 KiB"},
                           Named{{ComparedField::chrNvram, 128, 0}, "CHR-NVRAM 128 bytes->none"},
                           Named{{ComparedField::mirroring, 0, 1}, "mirroring H->V"},
                           Named{{ComparedField::battery, 1, 0}, "battery yes->no"},
                           Named{{ComparedField::trainer, 0, 1}, "trainer no->yes"},
                           Named{{ComparedField::fourScreen, 0, 1}, "four-screen no->yes"}}) {
        EXPECT_EQ(DifferenceText(c.difference), c.text);
    }
}

}  // namespace
}  // namespace ombrix
