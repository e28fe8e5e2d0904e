/*
 * Checks the lines an infosheet gains when its panel describes an NES 2.0 ROM: eleven after the
 * usual fourteen for an ordinary header, in one group with the submapper and RAM sizes and one
 * with console, timing and devices. Panels are filled as a load would leave them and turned into
 * lines by InfosheetLines, and the part after the flags is compared. Whether the lines appear
 * depends on the format chosen and on the mark a load leaves; which of them appear depends on the
 * fields the panel holds.
 */
#include "infosheet/nes20_infosheet_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/failure.h"
#include "core/settings.h"
#include "infosheet/infosheet_writer.h"
#include "panel/field_panel.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

namespace ombrix {
namespace {

using Values = std::vector<std::pair<Nes20Field, std::string>>;

// 32 KiB of PRG, 8 KiB of CHR, mapper 4 with its name, vertical mirroring and
// a battery, as a load of a header marked NES 2.0 leaves it, with `values`.
FieldPanel LoadedNes20Panel(const Values& values) {
    FieldPanel panel;
    panel.SetPrg("2");
    panel.SetChrs("1");
    panel.SetMapper("4");
    panel.SetMapname("MMC3");
    panel.SetVm(true);
    panel.SetBat(true);
    // This mark alone makes the sheet an NES 2.0 one as long as no format is chosen; tests that
    // expect 14 lines clear or override it.
    panel.SetLoadedNes20(true);
    for (const auto& [field, text] : values) {
        panel.SetNes20(field, text, false);
    }
    return panel;
}

// What a load of an ordinary NES 2.0 header gives: every field but the Vs.
// and extended types.
Values Ordinary(Values changes = {}) {
    Values values{
        {Nes20Field::submapper, "0"},       {Nes20Field::prgRam, "0"},
        {Nes20Field::prgNvram, "0"},        {Nes20Field::chrRam, "0"},
        {Nes20Field::chrNvram, "0"},        {Nes20Field::consoleType, "0"},
        {Nes20Field::timing, "0"},          {Nes20Field::miscRoms, "0"},
        {Nes20Field::expansionDevice, "1"},
    };
    // Changes go behind the defaults instead of replacing them. A submapper of "1" leaves two
    // pairs, "0" and then "1", and as the panel takes them in order it ends with "1"; put in
    // front, the defaults would win.
    for (const auto& change : changes) {
        values.push_back(change);
    }
    return values;
}

std::vector<std::string> LinesAfterTheFlags(const FieldPanel& panel) {
    std::vector<std::string> lines = InfosheetLines(panel, "T");
    // ASSERT_GE cannot be used in a function that returns a value, so on a short sheet the
    // exception from at(13) ends the test before the iterators below go out of range. The panels
    // passed in must leave the four-screen box off.
    EXPECT_GE(lines.size(), 14u);
    EXPECT_EQ(lines.at(13), "4 Screen VRAM OFF");
    return {lines.begin() + 14, lines.end()};
}

TEST(WriteInfosheet, AnNes20RomGetsItsNes20LinesAfterTheFourteen) {
    testing::TempDir dir;
    std::string path = dir.File("zelda.txt");
    testing::ScriptedPrompts prompts;
    // RAM fields hold bytes, so 8192 is written as 8 kb, while timing 1 is a code that becomes
    // PAL.
    WriteInfosheet(LoadedNes20Panel(Ordinary({{Nes20Field::submapper, "1"},
                                              {Nes20Field::prgNvram, "8192"},
                                              {Nes20Field::timing, "1"}})),
                   prompts, Interaction::quiet, "ZELDA", path);
    std::string sheet;
    for (const char* line : {"ZELDA",
                             "Infosheet by Corvalen Ombrix",
                             settings::homePageAddress,
                             "",
                             "Cart Size:  40 kb",
                             "ROM (PRG) Size:  32 kb",
                             "VROM (CHR) Size:  8 kb",
                             "",
                             "Mapper: #4, MMC3",
                             "",
                             "Mirroring: vertical",
                             "Trainer OFF",
                             "Battery ON",
                             "4 Screen VRAM OFF",
                             "",
                             "Submapper: 1",
                             "PRG-RAM Size:  0 kb",
                             "PRG-NVRAM Size:  8 kb",
                             "CHR-RAM Size:  0 kb",
                             "CHR-NVRAM Size:  0 kb",
                             "",
                             "Console: NES/Famicom/Dendy",
                             "Timing: PAL",
                             "Misc ROMs: 0",
                             "Expansion Device: standard controllers"}) {
        sheet += std::string(line) + "\r\n";
    }
    EXPECT_EQ(testing::ReadFileBytes(path), sheet);
}

// Later lines only; the lines before them are as for any ROM.
TEST(Nes20InfosheetLines, NameTheCodesAndShowOtherValuesAsTheyAre) {
    struct Case {
        const char* name;
        Values values;
        std::vector<std::string> lines;  // from "Console: " on
    };
    using enum Nes20Field;
    // The Vs. lines appear only for console type 1, and the extended type takes the place of the
    // console's name only for type 3: 7 gives VT03, and 14, which has no name, gives "14". Text
    // that is no whole code, such as "1.5", is copied and not rounded to a known one.
    for (const Case& c : std::vector<Case>{
             {"Vs. System game",
              Ordinary(
                  {{consoleType, "1"}, {vsPpu, "3"}, {vsHardware, "0"}, {expansionDevice, "4"}}),
              {"Console: Vs. System", "Vs. PPU: RP2C04-0002", "Vs. Hardware: Unisystem",
               "Timing: NTSC", "Misc ROMs: 0", "Expansion Device: Vs. System, 1P via $4016"}},
             {"Vs. types the table does not know",
              Ordinary({{consoleType, "1"}, {vsPpu, "12"}, {vsHardware, "9"}}),
              {"Console: Vs. System", "Vs. PPU: 12", "Vs. Hardware: 9", "Timing: NTSC",
               "Misc ROMs: 0", "Expansion Device: standard controllers"}},
             {"byte 13 is no Vs. type on another console",
              Ordinary({{consoleType, "2"}, {vsPpu, "3"}, {miscRoms, "3"}}),
              {"Console: PlayChoice-10", "Timing: NTSC", "Misc ROMs: 3",
               "Expansion Device: standard controllers"}},
             {"extended console",
              Ordinary({{consoleType, "3"}, {extendedConsoleType, "7"}, {timing, "3"}}),
              {"Console: VT03", "Timing: Dendy", "Misc ROMs: 0",
               "Expansion Device: standard controllers"}},
             {"extended console the table does not know",
              Ordinary({{consoleType, "3"}, {extendedConsoleType, "14"}, {timing, "2"}}),
              {"Console: 14", "Timing: multiple regions", "Misc ROMs: 0",
               "Expansion Device: standard controllers"}},
             {"expansion devices named and not",
              Ordinary({{expansionDevice, "8"}}),
              {"Console: NES/Famicom/Dendy", "Timing: NTSC", "Misc ROMs: 0",
               "Expansion Device: Zapper"}},
             {"an expansion device number the table does not know",
              Ordinary({{expansionDevice, "65"}}),
              {"Console: NES/Famicom/Dendy", "Timing: NTSC", "Misc ROMs: 0",
               "Expansion Device: 65"}},
             {"a text that is no whole code is written as it is",
              Ordinary({{consoleType, "1.5"}, {timing, "PAL"}, {expansionDevice, "-1"}}),
              {"Console: 1.5", "Timing: PAL", "Misc ROMs: 0", "Expansion Device: -1"}},
         }) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> lines = LinesAfterTheFlags(LoadedNes20Panel(c.values));
        // The 7 lines before "Console: " are a blank, the submapper, four RAM sizes and a blank.
        // This has to be an ASSERT, because begin() + 7 on a shorter list would be out of range.
        ASSERT_EQ(lines.size(), 7 + c.lines.size());
        EXPECT_EQ(std::vector<std::string>(lines.begin() + 7, lines.end()), c.lines);
    }
}

TEST(Nes20InfosheetLines, RamSizesInKilobytesLikeTheRomSizes) {
    // Sizes are divided by 1024 without rounding: 128 bytes are .125 kb, with no zero before the
    // point, and 2097152 bytes are 2048.
    std::vector<std::string> lines =
        LinesAfterTheFlags(LoadedNes20Panel(Ordinary({{Nes20Field::prgRam, "128"},
                                                      {Nes20Field::prgNvram, "32768"},
                                                      {Nes20Field::chrRam, "2097152"},
                                                      {Nes20Field::chrNvram, "8192"}})));
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.begin() + 7),
              (std::vector<std::string>{"Submapper: 0", "PRG-RAM Size:  .125 kb",
                                        "PRG-NVRAM Size:  32 kb", "CHR-RAM Size:  2048 kb",
                                        "CHR-NVRAM Size:  8 kb", ""}));
    EXPECT_THROW(InfosheetLines(LoadedNes20Panel({{Nes20Field::prgRam, "1E999"}}), "T"), Overflow);
}

// The 14 lines stay exactly as they are for anything but NES 2.0, whatever
// NES 2.0 fields the panel holds; a field the panel does not hold has no line.
TEST(Nes20InfosheetLines, OnlyAnNes20PanelGetsThemAndOnlyForTheFieldsItHolds) {
    FieldPanel ines = LoadedNes20Panel(Ordinary());
    // The format chosen on the panel wins over the mark of the load, though the fields are still
    // there.
    ines.SetFormat(PanelFormat::ines);
    EXPECT_FALSE(DescribesNes20(ines));
    EXPECT_EQ(InfosheetLines(ines, "T").size(), 14u);

    FieldPanel loadedInes = LoadedNes20Panel(Ordinary());
    loadedInes.SetLoadedNes20(false);
    EXPECT_EQ(InfosheetLines(loadedInes, "T").size(), 14u);

    FieldPanel reset = LoadedNes20Panel(Ordinary());
    ResetPanel(reset);
    EXPECT_EQ(InfosheetLines(reset, "T").size(), 14u);

    // Switched on over an iNES load, with only a submapper given so far.
    FieldPanel switched;
    switched.SetFormat(PanelFormat::nes20);
    switched.SetNes20(Nes20Field::submapper, "2");
    EXPECT_TRUE(DescribesNes20(switched));
    // Both blank lines stay although the second group has nothing in it.
    EXPECT_EQ(LinesAfterTheFlags(switched), (std::vector<std::string>{"", "Submapper: 2", ""}));

    FieldPanel asked = LoadedNes20Panel(Ordinary());
    asked.SetFormat(PanelFormat::nes20);
    // Choosing NES 2.0 over a load of it changes nothing: a blank, five lines, a blank and four
    // lines make 11.
    EXPECT_EQ(LinesAfterTheFlags(asked).size(), 11u);
}

// A ROM size only the exponent form holds comes to the panel in bytes.
TEST(InfosheetLines, RomSizesInBytesWinOverTheCounts) {
    // The counts of 2 and 1 are still set and would give 32, 8 and 40. The bytes give 24576 / 1024
    // = 24 and 3072 / 1024 = 3, and the cart size adds these up to 27. Neither is a multiple of
    // its 16 KiB or 8 KiB unit, so no whole count could stand for it.
    FieldPanel panel = LoadedNes20Panel(Ordinary());
    panel.SetNes20(Nes20Field::prgSize, "24576", false);
    panel.SetNes20(Nes20Field::chrSize, "3072", false);
    std::vector<std::string> lines = InfosheetLines(panel, "T");
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 4, lines.begin() + 7),
              (std::vector<std::string>{"Cart Size:  27 kb", "ROM (PRG) Size:  24 kb",
                                        "VROM (CHR) Size:  3 kb"}));
}

}  // namespace
}  // namespace ombrix
