/*
 * Checks which header fix a ROM gets for a chosen target, and that the fix does its job. The table
 * test goes through files and the generated script: FixLines writes a ROM, checks it, and reduces
 * the script to the commands that matter. Other tests build a CheckResult by hand to reach game
 * entries the table does not cover, or feed a produced header back into the check to see that it
 * now matches. The rest cover re-aiming a finished check, trimming, and looking up targets by
 * name.
 */
#include "check/header_fix.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "check/check_roms.h"
#include "check/fix_script.h"
#include "gamedb/read_game_database.h"
#include "tests/support/gamedb_fixture.h"
#include "tests/support/temp_dir.h"

namespace ombrix {
namespace {

using testing::FixtureRomData;
using testing::Header;
using testing::InesHeader;
using testing::RomFile;
using testing::TempDir;

// Parsed on the first call and then shared by the tests in this file; the trim test reads one more
// database of its own.
const GameDatabase& Fixture() {
    static const GameDatabase database = ReadGameDatabase(testing::GameDatabaseFixturePath());
    return database;
}

// The lines a fix script has for the ROM after its name and EXPECT: "CLEAN"
// for its CLEAN, then what is between OPEN and SAVE; or the reason of the
// remark that leaves it out; nothing when the ROM has nothing to fix.
std::vector<std::string> FixLines(const std::string& file, HeaderTarget target) {
    TempDir dir;
    testing::WriteFileBytes(dir.File("rom.nes"), file);
    CheckRun run = CheckRoms(Fixture(), {{dir.File("rom.nes"), std::nullopt}}, {}, target);
    const CheckedRom& rom = run.roms.at(0);
    // The fix stored by the check must equal one computed afresh from its result. This ties the
    // script lines examined below to FixFor itself.
    EXPECT_EQ(rom.fix, FixFor(rom.result, target));
    // A ROM whose fix is left out still has toFix set, so it passes this return and reaches the
    // remark branch. An empty list therefore means there was nothing to fix, not that a fix was
    // refused.
    if (!rom.toFix) {
        return {};
    }
    std::string part = WriteFixScript(run.roms, "db", 1000, "0123456789ABCDEF").parts.at(0);
    std::vector<std::string> lines;
    // Splits at line ends, and end is assigned in the condition before it is used. Text after the
    // last newline would be dropped.
    for (std::size_t at = 0, end; (end = part.find('\n', at)) != std::string::npos; at = end + 1) {
        lines.push_back(part.substr(at, end - at));
    }
    // The two opening lines and the game's name.
    lines.erase(lines.begin(), lines.begin() + 2);
    // A refused ROM has this remark where the game's name would be. The reason starts three
    // characters after the first "): " begins, and the remark's closing quote is cut from its end.
    if (lines.front().starts_with("\"REM left out: ")) {
        std::string reason = lines.front().substr(lines.front().find("): ") + 3);
        return {reason.substr(0, reason.size() - 1)};
    }
    // Index 0 is the game's name and index 1 the EXPECT line, so the commands start at index 2.
    EXPECT_TRUE(lines.at(1).starts_with("EXPECT " + dir.File("rom.nes") + " ")) << lines.at(1);
    std::vector<std::string> fix;
    std::size_t at = 2;
    if (at < lines.size() && lines[at] == "CLEAN " + dir.File("rom.nes")) {
        fix.push_back("CLEAN");
        ++at;
    }
    // A fix that only cleans ends here: CLEAN works on the file by itself, without an OPEN and
    // SAVE around it.
    if (at == lines.size()) {
        return fix;
    }
    EXPECT_EQ(lines.at(at), "OPEN " + dir.File("rom.nes"));
    EXPECT_EQ(lines.back(), "SAVE " + dir.File("rom.nes"));
    // For seven lines, with OPEN at index 2 and SAVE at index 6, this copies indexes 3 to 5. If
    // SAVE directly follows OPEN the range is empty, so the result cannot tell a plain CLEAN from
    // a CLEAN with an empty save. The test of text in byte 7 looks at the rewrite flag for that
    // reason.
    fix.insert(fix.end(), lines.begin() + static_cast<std::ptrdiff_t>(at) + 1, lines.end() - 1);
    return fix;
}

// Changes one byte in a copy, so the base headers below can be reused by several cases.
Header With(Header header, std::size_t offset, std::uint8_t value) {
    header[offset] = value;
    return header;
}

// Every field only NES 2.0 holds, as a header that becomes NES 2.0 gets them
// for a game of the NES with standard controllers: `ram` the four RAM sizes.
std::vector<std::string> PlainNes20Fields(std::vector<std::string> head,
                                          const std::vector<std::string>& ram,
                                          const char* timing = "0") {
    // The lists are compared element by element, so the order here is part of the expectation: the
    // caller's lines, the RAM sizes, then console, timing, misc ROMs and expansion device.
    head.insert(head.end(), ram.begin(), ram.end());
    for (const std::string& line :
         {std::string("SET CONSOLE 0"), "SET TIMING " + std::string(timing),
          std::string("SET MISC 0"), std::string("SET EXP 1")}) {
        head.push_back(line);
    }
    return head;
}

// A header that becomes NES 2.0 states all four sizes even when they are zero, since its iNES form
// said nothing about them.
const std::vector<std::string> noRam{"SET PRGRAM 0", "SET PRGNVRAM 0", "SET CHRRAM 0",
                                     "SET CHRNVRAM 0"};

TEST(FixFor, WritesTheFieldsOfTheFormatTheTargetChooses) {
    // Byte 7 holds the NES 2.0 marker 0x08 and byte 15 the value 1 for standard controllers. That
    // 1 is what SET EXP 0 removes for ntmini; with byte 15 already zero the same header has
    // nothing to fix there.
    const Header aNes20{0x4E, 0x45, 0x53, 0x1A, 2, 1, 0x01, 0x08, 0, 0, 0, 0, 0, 0, 0, 1};
    const Header oNes20Ntsc{0x4E, 0x45, 0x53, 0x1A, 8, 0, 0x12, 0x08, 0, 0, 0, 0x07, 0, 0, 0, 1};
    // The low bits of 0xC9 in byte 7 give both the NES 2.0 marker (8) and the Vs. System console
    // type (1). Byte 13, which holds the Vs. PPU and hardware types, is zero, so those two are the
    // only fields left to set.
    const Header qNes20NoVsTypes{0x4E, 0x45, 0x53, 0x1A, 4, 4, 0xE1, 0xC9, 0, 0, 5, 0, 0, 0, 0, 5};
    // Put in front of the data of game T, this header claims a plain NES with NTSC timing. Console
    // type and timing then differ, and under ines both are named as reasons for leaving the ROM
    // out.
    const Header tNes20AsNes{0x4E, 0x45, 0x53, 0x1A, 2, 1, 0x01, 0x08, 0, 0, 0, 0, 0, 0, 0, 1};
    std::string a = RomFile(InesHeader(2, 1, 0, 1), FixtureRomData('A'));
    std::string aNes20File = RomFile(aNes20, FixtureRomData('A'));
    std::string l = RomFile(InesHeader(2, 1, 3, 1), FixtureRomData('L'));
    Header diskDude = InesHeader(2, 1, 0, 1);
    // 'D' is 0x44, and its bits 2 and 3 are not the NES 2.0 pattern, so the header still counts as
    // iNES. 'H' is 0x48, whose low nibble 8 is that pattern, which is why the case that swaps the
    // letter is refused.
    for (std::size_t i = 0; i < 9; ++i) {
        diskDude[7 + i] = static_cast<std::uint8_t>("DiskDude!"[i]);
    }
    struct Case {
        const char* name;
        std::string file;
        HeaderTarget target;
        std::vector<std::string> lines;
    };
    // Under keep an iNES header stays iNES unless the game needs more: a submapper, a mapper above
    // 255, PAL timing, a Vs. System, or a PRG ROM like 24576 bytes, which is one and a half units
    // of 16 KiB. RAM sizes alone do not count. The order of commands matters: CLEAN comes first,
    // SET NES2 TRUE precedes the fields only NES 2.0 has, and SET NES2 FALSE comes last, after
    // submapper and timing were cleared while the header could still hold them.
    const std::vector<Case> cases{
        {"an iNES game with the wrong fields stays iNES",
         RomFile(InesHeader(8, 16, 1, 1), FixtureRomData('B')),
         HeaderTarget::keep,
         {"SET MAP 4", "SET HM TRUE", "SET B TRUE"}},
        {"an iNES game that matches has nothing to fix", a, HeaderTarget::keep, {}},
        {"an iNES game that matches gets NES 2.0 for nes2", a, HeaderTarget::nes2,
         PlainNes20Fields({"SET NES2 TRUE", "SET SUB 0"}, noRam)},
        {"a submapper makes an iNES header NES 2.0", l, HeaderTarget::keep,
         PlainNes20Fields({"SET NES2 TRUE", "SET MAP 185", "SET SUB 4"}, noRam)},
        {"a submapper is left out for ines",
         l,
         HeaderTarget::ines,
         {"an iNES header cannot say submapper 4"}},
        {"PAL timing makes an iNES header NES 2.0 that matches",
         RomFile(InesHeader(8, 0, 2, 1), FixtureRomData('C')), HeaderTarget::keep,
         PlainNes20Fields({"SET NES2 TRUE", "SET SUB 0"},
                          {"SET PRGRAM 0", "SET PRGNVRAM 0", "SET CHRRAM 8192", "SET CHRNVRAM 0"},
                          "1")},
        {"RAM sizes alone keep an iNES header iNES",
         RomFile(InesHeader(4, 0, 30, 8), FixtureRomData('F')),
         HeaderTarget::keep,
         {}},
        {"a mapper above 255 makes an iNES header NES 2.0",
         RomFile(InesHeader(8, 16, 4, 0), FixtureRomData('R')), HeaderTarget::keep,
         PlainNes20Fields({"SET NES2 TRUE", "SET MAP 260", "SET SUB 0"}, noRam)},
        {"a PRG ROM of no whole count is set in bytes",
         RomFile(InesHeader(2, 1, 0, 1), FixtureRomData('N')), HeaderTarget::keep,
         PlainNes20Fields({"SET NES2 TRUE", "SET PRGSIZE 24576", "SET SUB 0"}, noRam)},
        {"a Vs. System game in iNES gets its console and devices",
         RomFile(InesHeader(2, 1, 99, 0, 1), FixtureRomData('D')),
         HeaderTarget::keep,
         {"SET NES2 TRUE", "SET 4S TRUE", "SET SUB 0", "SET PRGRAM 2048", "SET PRGNVRAM 0",
          "SET CHRRAM 0", "SET CHRNVRAM 0", "SET CONSOLE 1", "SET VSPPU 3", "SET VSHW 0",
          "SET TIMING 0", "SET MISC 0", "SET EXP 4"}},
        {"an NES 2.0 header that matches has nothing to fix", aNes20File, HeaderTarget::keep, {}},
        {"an NES 2.0 header that matches becomes iNES for ines",
         aNes20File,
         HeaderTarget::ines,
         {"SET NES2 FALSE"}},
        {"an NES 2.0 header's submapper and timing are cleared before it becomes iNES",
         RomFile(With(With(aNes20, 8, 0x20), 12, 1), FixtureRomData('A')),
         HeaderTarget::ines,
         {"SET SUB 0", "SET TIMING 0", "SET NES2 FALSE"}},
        {"an NES 2.0 header gets the NES 2.0 fields that differ",
         RomFile(oNes20Ntsc, FixtureRomData('O')),
         HeaderTarget::keep,
         {"SET PRGNVRAM 32768", "SET TIMING 1"}},
        {"an NES 2.0 header of a PAL game becomes iNES with its TV-system bit",
         RomFile(oNes20Ntsc, FixtureRomData('O')),
         HeaderTarget::ines,
         {"SET TIMING 1", "SET NES2 FALSE"}},
        {"a PAL game's lone TV-system bit is its timing, not junk",
         RomFile(With(InesHeader(8, 0, 2, 1), 9, 1), FixtureRomData('C')),
         HeaderTarget::ines,
         {}},
        {"a PAL game in iNES gets its TV-system bit for ines",
         RomFile(InesHeader(8, 0, 2, 1), FixtureRomData('C')),
         HeaderTarget::ines,
         {"SET TIMING 1"}},
        {"the TV-system bit is set again after CLEAN",
         RomFile(With(With(InesHeader(8, 0, 2, 1), 9, 1), 13, 0xFF), FixtureRomData('C')),
         HeaderTarget::ines,
         {"CLEAN", "SET TIMING 1"}},
        {"an NTSC game's TV-system bit is cleared",
         RomFile(With(InesHeader(2, 1, 0, 1), 9, 1), FixtureRomData('A')),
         HeaderTarget::keep,
         {"SET TIMING 0"}},
        {"PAL timing still makes an iNES header NES 2.0, its TV-system bit too",
         RomFile(With(InesHeader(8, 0, 2, 1), 9, 1), FixtureRomData('C')), HeaderTarget::keep,
         PlainNes20Fields({"SET NES2 TRUE", "SET SUB 0"},
                          {"SET PRGRAM 0", "SET PRGNVRAM 0", "SET CHRRAM 8192", "SET CHRNVRAM 0"},
                          "1")},
        {"Dendy timing is left out for ines",
         RomFile(tNes20AsNes, FixtureRomData('T')),
         HeaderTarget::ines,
         {"an iNES header cannot say famiclone with decimal mode, timing Dendy"}},
        {"the Vs. types",
         RomFile(qNes20NoVsTypes, FixtureRomData('Q')),
         HeaderTarget::nes2,
         {"SET VSPPU 4", "SET VSHW 3"}},
        {"an extended console type and Dendy timing",
         RomFile(tNes20AsNes, FixtureRomData('T')),
         HeaderTarget::keep,
         {"SET CONSOLE 3", "SET EXTCONSOLE 3", "SET TIMING 3"}},
        {"junk in bytes 8 to 15 alone is cleaned",
         RomFile(With(InesHeader(2, 1, 0, 1), 12, 'x'), FixtureRomData('A')),
         HeaderTarget::keep,
         {"CLEAN"}},
        {"junk is cleaned before the fields are set",
         RomFile(With(InesHeader(8, 16, 1, 1), 10, 1), FixtureRomData('B')),
         HeaderTarget::ines,
         {"CLEAN", "SET MAP 4", "SET HM TRUE", "SET B TRUE"}},
        {"junk is cleaned before an iNES header becomes NES 2.0",
         RomFile(With(InesHeader(2, 1, 0, 1), 15, 1), FixtureRomData('A')), HeaderTarget::nes2,
         PlainNes20Fields({"CLEAN", "SET NES2 TRUE", "SET SUB 0"}, noRam)},
        {"DiskDude! is cleaned and the mapper set",
         RomFile(diskDude, FixtureRomData('A')),
         HeaderTarget::keep,
         {"CLEAN", "SET MAP 0"}},
        {"a damaged signature alone is cleaned",
         RomFile(With(aNes20, 2, 0), FixtureRomData('A')),
         HeaderTarget::keep,
         {"CLEAN"}},
        {"a damaged signature is cleaned before the fields are set",
         RomFile(With(InesHeader(8, 16, 1, 1), 0, 'X'), FixtureRomData('B')),
         HeaderTarget::keep,
         {"CLEAN", "SET MAP 4", "SET HM TRUE", "SET B TRUE"}},
        {"text in byte 7 that marks NES 2.0 is left out",
         RomFile(With(diskDude, 7, 'H'), FixtureRomData('A')),
         HeaderTarget::keep,
         {"byte 7 holds text that marks the header NES 2.0, which CLEAN keeps"}},
        {"an iNES game that matches gets NES 2.0 with bytes 14 and 15 zero for ntmini", a,
         HeaderTarget::ntmini,
         std::vector<std::string>{"SET NES2 TRUE", "SET SUB 0", "SET PRGRAM 0", "SET PRGNVRAM 0",
                                  "SET CHRRAM 0", "SET CHRNVRAM 0", "SET CONSOLE 0", "SET TIMING 0",
                                  "SET MISC 0", "SET EXP 0"}},
        {"an NES 2.0 header's expansion device goes for ntmini",
         aNes20File,
         HeaderTarget::ntmini,
         {"SET EXP 0"}},
        {"an NES 2.0 header without bytes 14 and 15 matches for ntmini",
         RomFile(With(aNes20, 15, 0), FixtureRomData('A')),
         HeaderTarget::ntmini,
         {}},
        {"a ROM of no game has nothing to fix",
         RomFile(InesHeader(2, 1, 0, 1), testing::PatternBytes(0x1234, 40960)),
         HeaderTarget::nes2,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FixLines(c.file, c.target), c.lines);
    }
}

TEST(FixFor, LeavesOutWhatNoHeaderOfTheTargetHolds) {
    GameEntry game;
    game.prg.size = 32768;
    game.mirroring = '1';  // one-screen means something only for mappers 30 and 218
    CheckResult result;
    result.verdict = Verdict::differs;
    // The result points at game, so the later changes to game reach FixFor without building the
    // result again.
    result.entry = &game;
    // One difference makes the verdict plausible. It is not about the fields tested here, so the
    // refusals have to come from the entry.
    result.differences = {{ComparedField::battery, 1, 0}};
    // The mirroring code is refused for iNES as well as NES 2.0, because neither format can
    // express what has no meaning.
    for (HeaderTarget target : {HeaderTarget::keep, HeaderTarget::nes2, HeaderTarget::ines}) {
        EXPECT_EQ(FixFor(result, target).leftOut,
                  "the database's mirroring code 1 means nothing for mapper 0");
    }
    game.mirroring = 'H';
    // 9 KiB is no multiple of 16 KiB, and the NES 2.0 byte form allows a power of two times 1, 3,
    // 5 or 7. 9216 is 1024 times 9, so neither form fits.
    game.prg.size = 9 * 1024;
    EXPECT_EQ(FixFor(result, HeaderTarget::nes2).leftOut,
              "a PRG ROM of 9 KiB is no size a header holds");
    game.prg.size = 32768;
    // NES 2.0 stores RAM sizes as 64 shifted left by a count: 64 << 5 is 2048 and 64 << 6 is 4096,
    // with nothing for 3000 between them.
    game.prgNvram = 3000;
    EXPECT_EQ(FixFor(result, HeaderTarget::nes2).leftOut,
              "a PRG-NVRAM of 3000 bytes is no size a header holds");
    // An iNES header has no field for this size, so the odd value cannot stop an iNES fix.
    EXPECT_EQ(FixFor(result, HeaderTarget::ines).leftOut, "");
}

// Text in byte 7 whose high nibble happens to be the mapper's still leaves
// its low bits there after a CLEAN; a save clears them.
TEST(FixFor, SavesOverTextInByte7WhereNoFieldDiffers) {
    GameEntry game;
    game.prg.size = 32768;
    // The sizes equal the header's two PRG units and one CHR unit, so no size differs and no SET
    // is due for them.
    game.chr = RomDigest{8192, 0, {}};
    game.mapper = 0x44;
    game.mirroring = 'V';
    CheckResult result;
    result.verdict = Verdict::match;
    result.entry = &game;
    // Taken from the entry after its fields are filled in, so that the values describe the
    // finished game.
    result.game = EntryValues(game);
    // The header gives the mapper's low nibble 4, and the 'D' written into byte 7 supplies the
    // high nibble 4. Together they read as 0x44, the game's own mapper.
    result.header = InesHeader(2, 1, 0x04, 1);
    for (std::size_t i = 0; i < 9; ++i) {
        result.header[7 + i] = static_cast<std::uint8_t>("DiskDude!"[i]);
    }
    result.version = HeaderVersion::archaicInes;
    HeaderFix fix = FixFor(result, HeaderTarget::keep);
    EXPECT_TRUE(fix.clean);
    // The 4 in the low nibble of 'D' stays in byte 7 after CLEAN. With no field to set, the
    // rewrite flag is the only thing that asks for the save.
    EXPECT_TRUE(fix.rewrite);
    EXPECT_TRUE(fix.sets.empty());
    // Now byte 7 is a proper mapper nibble without text, and the one stray byte is byte 9. Only
    // the header is replaced; version, verdict and game values stay as set above.
    result.header = InesHeader(2, 1, 0x44, 1);
    result.header[9] = 1;
    fix = FixFor(result, HeaderTarget::keep);
    EXPECT_TRUE(fix.clean);
    EXPECT_FALSE(fix.rewrite) << "junk in bytes 8 to 15 alone needs no save";
    EXPECT_FALSE(fix.WritesFields());
}

// The header a headerless ROM would be given holds the game's every field in
// the target's format: put in front of the data, it checks as a match with
// nothing to fix.
TEST(FixFor, GivesAHeaderlessRomTheHeaderThatMatches) {
    TempDir dir;
    for (HeaderTarget target :
         {HeaderTarget::keep, HeaderTarget::nes2, HeaderTarget::ines, HeaderTarget::ntmini}) {
        // Runs through the twenty fixture games for each of the four targets, reusing one file
        // name.
        for (char letter = 'A'; letter <= 'T'; ++letter) {
            SCOPED_TRACE(std::string(1, letter) + " " + ProfileOf(target).word);
            testing::WriteFileBytes(dir.File("rom.nes"), FixtureRomData(letter));
            CheckRun run = CheckRoms(Fixture(), {{dir.File("rom.nes"), std::nullopt}}, {}, target);
            const CheckedRom& headerless = run.roms.at(0);
            EXPECT_EQ(headerless.result.verdict, Verdict::headerless);
            EXPECT_TRUE(headerless.toFix);
            // A game the target's format cannot describe gets no header. It must then carry a
            // reason, so that the ROM is never passed over silently.
            if (!headerless.fix.addHeader) {
                EXPECT_NE(headerless.fix.leftOut, "");
                continue;
            }
            EXPECT_EQ(headerless.fix.leftOut, "");
            const HeaderBytes& header = *headerless.fix.addHeader;
            // The second check reads the new header and the same data from disk, so the header is
            // judged by the ordinary path and not by the code that built it.
            testing::WriteFileBytes(dir.File("rom.nes"), std::string(header.begin(), header.end()) +
                                                             FixtureRomData(letter));
            CheckRun again =
                CheckRoms(Fixture(), {{dir.File("rom.nes"), std::nullopt}}, {}, target);
            const CheckedRom& given = again.roms.at(0);
            EXPECT_EQ(given.result.verdict, Verdict::match);
            EXPECT_FALSE(given.toFix);
            // Under keep a PAL game gets NES 2.0 too: few readers look at the TV-system bit.
            const GameEntry& game = *given.result.entry;
            // Confirms the format as well as the match: nes2 and ntmini always give NES 2.0, ines
            // never does, and keep does so when iNES cannot describe the game or its region is 1,
            // PAL.
            EXPECT_EQ(HasNes20Marker(header),
                      target == HeaderTarget::nes2 || target == HeaderTarget::ntmini ||
                          (target == HeaderTarget::keep &&
                           (!InesCannotSay(game).empty() || game.region == 1)));
            // ntmini wants NES 2.0 with the last two bytes zero, and such a header must still have
            // counted as a match above.
            if (target == HeaderTarget::ntmini) {
                EXPECT_EQ(header[14], 0);
                EXPECT_EQ(header[15], 0);
            }
        }
    }
}

// Under headerless a ROM without a header is a match with nothing to fix,
// and seen by another target again it is headerless with its fix.
TEST(FixFor, TheHeaderlessTargetMatchesARomWithoutAHeader) {
    TempDir dir;
    testing::WriteFileBytes(dir.File("rom.nes"), FixtureRomData('A'));
    CheckRun run =
        CheckRoms(Fixture(), {{dir.File("rom.nes"), std::nullopt}}, {}, HeaderTarget::headerless);
    // Not const, because AimFix changes the verdict and the fix in place.
    CheckedRom& rom = run.roms.at(0);
    EXPECT_EQ(rom.result.verdict, Verdict::match);
    EXPECT_FALSE(rom.toFix);
    // AimFix gets neither the file nor the database, so changing the target works from what the
    // first check stored.
    AimFix(rom, HeaderTarget::keep);
    EXPECT_EQ(rom.result.verdict, Verdict::headerless);
    EXPECT_TRUE(rom.fix.addHeader);
    AimFix(rom, HeaderTarget::headerless);
    EXPECT_EQ(rom.result.verdict, Verdict::match);
    // Going back must also drop the header offered for keep, leaving a fix equal to an empty one.
    EXPECT_EQ(rom.fix, HeaderFix{});
}

// A trim cuts only bytes the database's sizes put after the game's data, and
// says why not where a misc ROM or another game may be what follows.
TEST(FixFor, TrimsOnlyBytesNoGameOfTheDatabaseHolds) {
    const std::string junk = testing::PatternBytes(0x7E57, 1000);
    // Byte 7 makes the header NES 2.0, byte 14 declares one misc ROM and byte 15 names standard
    // controllers. The trailing bytes could then belong to that misc ROM.
    Header nes20Misc = With(With(With(InesHeader(2, 1, 0, 1), 7, 0x08), 14, 1), 15, 1);
    TempDir dir;
    // A second database in which game A has a twin. With two candidate entries the end of the data
    // is not settled, so the same file that is trimmed with the fixture must be left whole here.
    testing::WriteFileBytes(dir.File("twin.xml"), testing::GameDatabaseFixtureWithTwinOf('A'));
    const GameDatabase twin = ReadGameDatabase(dir.File("twin.xml"));
    struct Case {
        const char* name;
        std::string file;
        // A reference, so the cases share the two databases; twin is declared before the table and
        // outlives it.
        const GameDatabase& database;
        std::optional<std::uint64_t> trimTo;
        std::string notTrimmed;  // the start of the reason
    };
    // The first case keeps 16 header bytes plus 40960 bytes of data, 32768 PRG and 8192 CHR. The
    // file is 41976 bytes long, so trimming to 40976 removes exactly the 1000 bytes of junk.
    const Case cases[] = {
        {"junk after the game", RomFile(InesHeader(2, 1, 0, 1), FixtureRomData('A'), junk),
         Fixture(), 16 + 40960, ""},
        {"the game alone", RomFile(InesHeader(2, 1, 0, 1), FixtureRomData('A')), Fixture(),
         std::nullopt, ""},
        {"a game with a misc ROM", RomFile(InesHeader(2, 1, 0, 0), FixtureRomData('M')), Fixture(),
         std::nullopt, "its game has misc ROMs"},
        {"misc ROMs the header declares", RomFile(nes20Misc, FixtureRomData('A'), junk), Fixture(),
         std::nullopt, "its NES 2.0 header declares misc ROMs"},
        {"a game held twice", RomFile(InesHeader(2, 1, 0, 1), FixtureRomData('A'), junk), twin,
         std::nullopt, "the database holds its data as more than one game"},
        {"no game", RomFile(InesHeader(2, 1, 0, 1), testing::PatternBytes(9, 40960), junk),
         Fixture(), std::nullopt, "the database does not know it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::WriteFileBytes(dir.File("rom.nes"), c.file);
        // Trimming depends on the data and not on the header format, so the three targets must
        // agree.
        for (HeaderTarget target : {HeaderTarget::keep, HeaderTarget::nes2, HeaderTarget::ines}) {
            CheckRun run = CheckRoms(c.database, {{dir.File("rom.nes"), std::nullopt}}, {}, target);
            const HeaderFix& fix = run.roms.at(0).fix;
            EXPECT_EQ(fix.trimTo, c.trimTo);
            EXPECT_TRUE(fix.notTrimmed.starts_with(c.notTrimmed)) << fix.notTrimmed;
            // Every string starts with an empty one, so the line above proves nothing for cases
            // that expect no reason. This one makes sure that none was given.
            EXPECT_EQ(fix.notTrimmed.empty(), c.notTrimmed.empty()) << fix.notTrimmed;
        }
    }
}

TEST(TargetNamed, KnowsEveryTargetByItsWordAlone) {
    // Looks up each word of the table and goes back from the target to the word. A word used twice
    // would break the first comparison for one of its profiles.
    for (const TargetProfile& profile : TargetProfiles()) {
        EXPECT_EQ(TargetNamed(profile.word), profile.target) << profile.word;
        EXPECT_EQ(ProfileOf(profile.target).word, profile.word);
    }
    // The loop takes its words from the table and would accept a renamed one. These literals hold
    // two of the spellings fixed.
    EXPECT_EQ(TargetNamed("keep"), HeaderTarget::keep);
    EXPECT_EQ(TargetNamed("headerless"), HeaderTarget::headerless);
    // An unknown word gives no target instead of falling back to keep, and the empty string is
    // treated the same way.
    EXPECT_EQ(TargetNamed("NES2"), std::nullopt);
    EXPECT_EQ(TargetNamed(""), std::nullopt);
}

}  // namespace
}  // namespace ombrix
