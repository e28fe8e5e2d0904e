/*
 * Checks the text sheet that a script writes about an opened ROM. Each check writes a ROM file and
 * a two-line script into a temporary folder, runs the script in a new workspace, where OPEN loads
 * the header and IS writes the sheet, and reads the sheet back. One test looks for the mapper
 * line; the others compare what follows the 14th line, which is empty for an iNES header and a
 * block of extra fields for an NES 2.0 one.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "panel/field_panel.h"
#include "script/run_script.h"
#include "script/workspace.h"
#include "tests/support/rom_headers.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/temp_dir.h"

namespace ombrix {
namespace {

// OPEN, then IS: the sheet's lines after its 14th.
std::vector<std::string> LinesAfterTheFourteen(const testing::RomHeader& rom) {
    testing::TempDir dir;
    testing::WriteFileBytes(dir.File("rom.nes"), testing::RomFileBytes(rom));
    testing::WriteFileBytes(dir.File("sheet.crs"), "OPEN rom.nes\r\nIS GAME sheet.txt\r\n");
    testing::ScriptedPrompts prompts;
    Workspace workspace{prompts};
    // EXPECT and not ASSERT, since a fatal assertion can only stand in a function that returns
    // void.
    EXPECT_EQ(RunScriptFile(workspace.panel, prompts, dir.File("sheet.crs")),
              ScriptOutcome::ranThrough);
    // The script says sheet.txt, but a name that matches no existing file is created in upper
    // case.
    std::string sheet = testing::ReadFileBytes(dir.File("SHEET.TXT"));
    std::vector<std::string> lines;
    // Each line end found closes a line, and the search goes on 2 characters later, so empty lines
    // are kept as "". Text after the last line end is not collected; the check for a closing line
    // end below catches that.
    for (std::size_t start = 0, end; (end = sheet.find("\r\n", start)) != std::string::npos;
         start = end + 2) {
        lines.push_back(sheet.substr(start, end - start));
    }
    EXPECT_GE(lines.size(), 14u);
    EXPECT_TRUE(sheet.ends_with("\r\n"));
    // The start is held to the number of lines, so a sheet shorter than 14 gives an empty list and
    // not an iterator past the end.
    return {lines.begin() + std::min<std::ptrdiff_t>(14, std::ssize(lines)), lines.end()};
}

// The NES 2.0 lines for the fields a plain header holds, with `changes` by
// line number (0 is the empty line before the submapper).
std::vector<std::string> Nes20Lines(const std::map<std::size_t, std::string>& changes = {}) {
    // Eleven lines, numbered 0 to 10. Changes replace lines and cannot insert any, so a sheet with
    // more lines has to be written out in full, as the Vs. System case does.
    std::vector<std::string> lines{"",
                                   "Submapper: 0",
                                   "PRG-RAM Size:  0 kb",
                                   "PRG-NVRAM Size:  0 kb",
                                   "CHR-RAM Size:  0 kb",
                                   "CHR-NVRAM Size:  0 kb",
                                   "",
                                   "Console: NES/Famicom/Dendy",
                                   "Timing: NTSC",
                                   "Misc ROMs: 0",
                                   "Expansion Device: unspecified"};
    for (const auto& [line, text] : changes) {
        // at() throws for a number above 10, so a wrong key in a test cannot write outside the
        // list.
        lines.at(line) = text;
    }
    return lines;
}

// The sheet's mapper line names the mapper from the shipped tables, above
// 255 as below; a number no table names has no name.
TEST(InfosheetOfARom, NamesTheMapperAbove255) {
    struct Case {
        std::string header;  // bytes 4 to 8
        std::string line;
    };
    // The mapper number is put together from the high halves of bytes 6 and 7 and the low half of
    // byte 8: C0, 28, 01 give 0x12C, which is 300. The 8 in byte 7 marks NES 2.0; the 255 case
    // lacks it. The length 5 keeps the zero bytes in the strings.
    for (const Case& c : {
             Case{std::string("\x02\x01\xF0\xF0\x00", 5), "Mapper: #255, 110-in-1 multicart"},
             Case{std::string("\x02\x01\x00\x08\x01", 5), "Mapper: #256, OneBus (VT02/VT03)"},
             Case{std::string("\x02\x01\xC0\x28\x01", 5), "Mapper: #300, 190-in-1 multicart"},
             Case{std::string("\x02\x01\xA0\xA8\x02", 5), "Mapper: #682, Rainbow (Broke Studio)"},
             Case{std::string("\x02\x01\x70\x38\x01", 5), "Mapper: #311, "},
             Case{std::string("\x02\x01\xF0\xF8\x0F", 5), "Mapper: #4095, "},
         }) {
        SCOPED_TRACE(c.line);
        testing::TempDir dir;
        // 4 + 5 + 7 bytes make the 16 of the header. The 40960 bytes behind it are the two 16 KB
        // PRG units and one 8 KB CHR unit that bytes 4 and 5 announce.
        testing::WriteFileBytes(dir.File("rom.nes"), "NES\x1A" + c.header + std::string(7, '\0') +
                                                         std::string(40960, '\x5A'));
        testing::WriteFileBytes(dir.File("sheet.crs"), "OPEN rom.nes\r\nIS GAME sheet.txt\r\n");
        testing::ScriptedPrompts prompts;
        Workspace workspace{prompts};
        ASSERT_EQ(RunScriptFile(workspace.panel, prompts, dir.File("sheet.crs")),
                  ScriptOutcome::ranThrough);
        std::string sheet = testing::ReadFileBytes(dir.File("SHEET.TXT"));
        // With line ends on both sides only a whole line matches, so "Mapper: #311, " fails if a
        // name follows the blank.
        EXPECT_NE(sheet.find("\r\n" + c.line + "\r\n"), std::string::npos) << sheet;
    }
}

// Every real iNES header keeps its 14 lines; each NES 2.0 one gets its fields.
TEST(InfosheetOfARom, RealNes20HeadersGetTheirFieldsAndInesHeadersNothingMore) {
    // The keys index Nes20Lines: 3 is PRG-NVRAM, 4 CHR-RAM and 8 the timing.
    const std::map<std::string, std::vector<std::string>> nes20 = {
        {"m22chrbankingtest/0-127.nes", Nes20Lines()},
        {"nrom368/fail368.nes", Nes20Lines({{8, "Timing: multiple regions"}})},
        {"other/oam3.nes", Nes20Lines({{4, "CHR-RAM Size:  1 kb"}})},
        {"other/oc.nes", Nes20Lines()},
        {"other/pulsar.nes",
         Nes20Lines({{3, "PRG-NVRAM Size:  32 kb"}, {4, "CHR-RAM Size:  8 kb"}})},
    };
    std::size_t seen = 0;
    for (const testing::RomHeader& rom : testing::RealRomHeaders()) {
        SCOPED_TRACE(rom.name);
        auto found = nes20.find(rom.name);
        // Adds 1 for each ROM found in the table. Without this count, a listed ROM that is absent
        // from the test data would simply never be compared.
        seen += found != nes20.end();
        EXPECT_EQ(LinesAfterTheFourteen(rom),
                  found == nes20.end() ? std::vector<std::string>{} : found->second);
    }
    EXPECT_EQ(seen, nes20.size()) << "an NES 2.0 ROM is missing from the test data";
}

TEST(InfosheetOfARom, HandMadeNes20Headers) {
    struct Case {
        testing::RomHeader rom;
        std::vector<std::string> lines;
    };
    // RAM sizes are 64 shifted left by half a byte: 05 in byte 10 gives 2 kb, 90 gives 32 kb of
    // NVRAM, and 07 in byte 11 gives 8 kb. The low two bits of byte 7 choose the console: 1 is Vs.
    // System, and 3 leaves the choice to byte 13. The truncated dump announces 128 KB of PRG but
    // has 64 KB. In the last case byte 7 is 0, so the text is not read as fields.
    for (const Case& c : std::vector<Case>{
             {{"Vs. System game",
               16 + 40 * 1024,
               {0x4E, 0x45, 0x53, 0x1A, 0x02, 0x01, 0x38, 0x69, 0x00, 0x00, 0x05, 0x00, 0x00, 0x03,
                0x00, 0x04}},
              {"", "Submapper: 0", "PRG-RAM Size:  2 kb", "PRG-NVRAM Size:  0 kb",
               "CHR-RAM Size:  0 kb", "CHR-NVRAM Size:  0 kb", "", "Console: Vs. System",
               "Vs. PPU: RP2C04-0002", "Vs. Hardware: Unisystem", "Timing: NTSC", "Misc ROMs: 0",
               "Expansion Device: Vs. System, 1P via $4016"}},
             {{"extended console, submapper, Dendy, Zapper",
               16 + 16 * 1024,
               {0x4E, 0x45, 0x53, 0x1A, 0x01, 0x00, 0x00, 0x0B, 0x30, 0x00, 0x00, 0x07, 0x03, 0x07,
                0x00, 0x08}},
              Nes20Lines({{1, "Submapper: 3"},
                          {4, "CHR-RAM Size:  8 kb"},
                          {7, "Console: VT03"},
                          {8, "Timing: Dendy"},
                          {10, "Expansion Device: Zapper"}})},
             // A truncated dump keeps what its header says.
             {{"truncated NES 2.0 dump",
               16 + 64 * 1024,
               {0x4E, 0x45, 0x53, 0x1A, 0x08, 0x00, 0x12, 0x08, 0x00, 0x00, 0x90, 0x07, 0x00, 0x00,
                0x00, 0x01}},
              Nes20Lines({{3, "PRG-NVRAM Size:  32 kb"},
                          {4, "CHR-RAM Size:  8 kb"},
                          {10, "Expansion Device: standard controllers"}})},
             {{"iNES with a text in bytes 8 to 15",
               16 + 40 * 1024,
               {0x4E, 0x45, 0x53, 0x1A, 0x02, 0x01, 0x00, 0x00, 'b', 'l', 'a', 'r', 'g', 'g', 0,
                0}},
              {}},
         }) {
        SCOPED_TRACE(c.rom.name);
        EXPECT_EQ(LinesAfterTheFourteen(c.rom), c.lines);
    }
}

}  // namespace
}  // namespace ombrix
