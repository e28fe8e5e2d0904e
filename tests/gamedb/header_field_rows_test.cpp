/*
 * Checks the table of header fields shown for one header, or for a header before and after a
 * change. HeaderFieldRows turns the raw bytes and their format into named rows with an optional
 * text on each side. The tests look at which rows appear and in what order, how each value is
 * worded, and when a row counts as changed. Most cases alter a byte or two of a base header
 * through With, then check the row names or find one row by its name.
 */
#include "gamedb/header_field_rows.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace ombrix {
namespace {

// A Vs. System game's NES 2.0 header: mapper 99, submapper 2, 32 KiB PRG and
// 8 KiB CHR ROM, four-screen, no RAM, Vs. PPU 3, default expansion device 4.
constexpr HeaderBytes vsNes20{0x4E, 0x45, 0x53, 0x1A, 2, 1, 0x38, 0x69, 0x20, 0, 0, 0, 0, 3, 0, 4};

// The header is taken by value, so the shared constants stay as they are and calls can be nested
// to change several bytes.
HeaderBytes With(HeaderBytes header, std::size_t offset, std::uint8_t value) {
    header[offset] = value;
    return header;
}

std::vector<std::string> Names(const std::vector<HeaderFieldRow>& rows) {
    std::vector<std::string> names;
    for (const HeaderFieldRow& row : rows) {
        names.emplace_back(row.name);
    }
    return names;
}

// The result points into rows and is valid only as long as that vector. A missing name throws,
// which fails the test with the name in the message.
const HeaderFieldRow& Row(const std::vector<HeaderFieldRow>& rows, const std::string& name) {
    for (const HeaderFieldRow& row : rows) {
        if (row.name == name) {
            return row;
        }
    }
    throw std::runtime_error("no row " + name);
}

// The order counts, since whole lists are compared, and Nes20NamesWith relies on the position of
// "console type".
const std::vector<std::string> nes20Names{"format",
                                          "mapper",
                                          "submapper",
                                          "PRG ROM",
                                          "CHR ROM",
                                          "mirroring",
                                          "four-screen VRAM",
                                          "battery",
                                          "trainer",
                                          "PRG-RAM",
                                          "PRG-NVRAM",
                                          "CHR-RAM",
                                          "CHR-NVRAM",
                                          "console type",
                                          "timing",
                                          "miscellaneous ROMs",
                                          "default expansion device"};

std::vector<std::string> Nes20NamesWith(std::vector<std::string> consoleNames) {
    std::vector<std::string> names = nes20Names;
    // Index 14 is "timing", so the console's own rows land right after "console type" at index 13.
    // A name added or removed before that point has to move this number too.
    names.insert(names.begin() + 14, consoleNames.begin(), consoleNames.end());
    return names;
}

TEST(HeaderFieldRows, MarksTheFieldsTheFixChangesAndNoOther) {
    // The submapper cleared and a PRG-RAM shift count of 5 (2 KiB) written.
    HeaderBytes fixed = With(With(vsNes20, 8, 0x00), 10, 0x05);
    // Byte 8 goes from 0x20 to 0x00: the high nibble takes the submapper from 2 to 0, while the
    // low nibble, the mapper's top bits, stays 0. Byte 10 goes from 0 to 5, and 64 << 5 is 2048
    // bytes, or 2 KiB.
    std::vector<HeaderFieldRow> rows =
        HeaderFieldRows({vsNes20, HeaderVersion::nes20}, ReadHeader{fixed, HeaderVersion::nes20});
    EXPECT_EQ(Names(rows), Nes20NamesWith({"Vs. PPU type", "Vs. hardware type"}));
    std::vector<std::string> changed;
    for (const HeaderFieldRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Both headers have the same format and console type, so no row may lack a side here.
        ASSERT_TRUE(row.before && row.after);
        if (row.Changed()) {
            changed.emplace_back(row.name);
        }
    }
    EXPECT_EQ(changed, (std::vector<std::string>{"submapper", "PRG-RAM"}));
    EXPECT_EQ(Row(rows, "submapper").before, "2");
    EXPECT_EQ(Row(rows, "submapper").after, "0");
    EXPECT_EQ(Row(rows, "PRG-RAM").before, "none");
    EXPECT_EQ(Row(rows, "PRG-RAM").after, "2 KiB");
    EXPECT_EQ(Row(rows, "mapper").after, "99");
    EXPECT_EQ(Row(rows, "four-screen VRAM").after, "yes");
    EXPECT_EQ(Row(rows, "Vs. PPU type").after, "RP2C04-0002");
    EXPECT_EQ(Row(rows, "default expansion device").after, "Vs. System, 1P via $4016");
}

// Each format shows the fields its bytes hold, and the fields of byte 13
// only for the console type they belong to.
TEST(HeaderFieldRows, ShowTheFieldsOfTheHeadersFormatAndConsole) {
    struct Case {
        const char* name;
        HeaderBytes header;
        HeaderVersion version;
        std::vector<std::string> names;
    };
    const HeaderBytes ines{0x4E, 0x45, 0x53, 0x1A, 2, 1, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // In the NES 2.0 cases only the low two bits of byte 7 vary: 0x68 is 0 (NES), 0x69 is 1 (Vs.
    // System), 0x6A is 2 (PlayChoice-10) and 0x6B is 3 (extended). The 0x08 that marks NES 2.0 and
    // the mapper nibble 6 stay. The two iNES cases share their bytes, so the rows they differ in
    // come from the version passed in.
    const std::vector<Case> cases{
        {"iNES",
         ines,
         HeaderVersion::ines,
         {"format", "mapper", "PRG ROM", "CHR ROM", "mirroring", "four-screen VRAM", "battery",
          "trainer", "PRG-RAM (iNES)", "Vs. Unisystem", "PlayChoice-10", "TV system"}},
        {"archaic iNES",
         ines,
         HeaderVersion::archaicInes,
         {"format", "mapper", "PRG ROM", "CHR ROM", "mirroring", "four-screen VRAM", "battery",
          "trainer"}},
        {"NES 2.0, NES", With(vsNes20, 7, 0x68), HeaderVersion::nes20, nes20Names},
        {"NES 2.0, Vs. System", vsNes20, HeaderVersion::nes20,
         Nes20NamesWith({"Vs. PPU type", "Vs. hardware type"})},
        {"NES 2.0, PlayChoice-10", With(vsNes20, 7, 0x6A), HeaderVersion::nes20, nes20Names},
        {"NES 2.0, extended console type", With(vsNes20, 7, 0x6B), HeaderVersion::nes20,
         Nes20NamesWith({"extended console type"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<HeaderFieldRow> rows = HeaderFieldRows({c.header, c.version});
        EXPECT_EQ(Names(rows), c.names);
        for (const HeaderFieldRow& row : rows) {
            // With no second header each row has its value in before, and after stays empty.
            EXPECT_TRUE(row.before && !row.after) << row.name;
        }
    }
}

TEST(HeaderFieldRows, SayEachValueInWords) {
    struct Case {
        HeaderBytes header;
        HeaderVersion version;
        const char* name;
        const char* value;
    };
    // MMC3, 8 x 16 KiB PRG and 16 x 8 KiB CHR ROM, vertical, battery.
    const HeaderBytes mmc3{0x4E, 0x45, 0x53, 0x1A, 8, 16, 0x43, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const HeaderBytes plainNes20 = With(vsNes20, 7, 0x68);
    // Some values are put together from several bytes. With byte 8 at 0xF1, the mapper is 3 from
    // byte 6, 0x60 from byte 7 and 0x100 from byte 8, which makes 0x163 or 355; the high nibble F
    // is submapper 15. With byte 9 at 0x01, the PRG count is 0x102, and 258 x 16 KiB is 4128 KiB.
    // In bytes 10 and 11 the low nibble is the volatile RAM and the high one the NVRAM: a shift of
    // 7 gives 64 << 7, or 8 KiB.
    const std::vector<Case> cases{
        {mmc3, HeaderVersion::ines, "format", "iNES"},
        {mmc3, HeaderVersion::archaicInes, "format", "archaic iNES"},
        {vsNes20, HeaderVersion::nes20, "format", "NES 2.0"},
        {mmc3, HeaderVersion::ines, "mapper", "4"},
        {mmc3, HeaderVersion::ines, "PRG ROM", "128 KiB"},
        {mmc3, HeaderVersion::ines, "CHR ROM", "128 KiB"},
        {With(mmc3, 5, 0), HeaderVersion::ines, "CHR ROM", "0"},
        {mmc3, HeaderVersion::ines, "mirroring", "vertical"},
        {With(mmc3, 6, 0x42), HeaderVersion::ines, "mirroring", "horizontal"},
        {mmc3, HeaderVersion::ines, "battery", "yes"},
        {mmc3, HeaderVersion::ines, "trainer", "no"},
        {mmc3, HeaderVersion::ines, "PRG-RAM (iNES)", "not given"},
        {With(mmc3, 8, 2), HeaderVersion::ines, "PRG-RAM (iNES)", "16 KiB"},
        {mmc3, HeaderVersion::ines, "TV system", "NTSC"},
        {With(mmc3, 9, 1), HeaderVersion::ines, "TV system", "PAL"},
        {With(mmc3, 7, 1), HeaderVersion::ines, "Vs. Unisystem", "yes"},
        // A 12-bit count of 16 KiB units.
        {With(vsNes20, 9, 0x01), HeaderVersion::nes20, "PRG ROM", "4128 KiB"},
        {With(vsNes20, 10, 0x70), HeaderVersion::nes20, "PRG-NVRAM", "8 KiB"},
        {With(vsNes20, 11, 0x07), HeaderVersion::nes20, "CHR-RAM", "8 KiB"},
        {With(vsNes20, 8, 0xF1), HeaderVersion::nes20, "mapper", "355"},
        {With(vsNes20, 8, 0xF1), HeaderVersion::nes20, "submapper", "15"},
        {plainNes20, HeaderVersion::nes20, "console type", "NES/Famicom/Dendy"},
        {With(With(vsNes20, 7, 0x6B), 13, 3), HeaderVersion::nes20, "extended console type",
         "famiclone with decimal mode"},
        {vsNes20, HeaderVersion::nes20, "Vs. hardware type", "Unisystem"},
        {With(vsNes20, 12, 3), HeaderVersion::nes20, "timing", "Dendy"},
        {With(vsNes20, 14, 2), HeaderVersion::nes20, "miscellaneous ROMs", "2"},
        {With(vsNes20, 15, 0x3F), HeaderVersion::nes20, "default expansion device",
         "Zecheng keyboard"},
        // A code the names do not know reads as its number.
        {With(vsNes20, 13, 0x0E), HeaderVersion::nes20, "Vs. PPU type", "14"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.value);
        // The temporary vector lives until the end of this statement, so the row must be read
        // within it; a reference kept for a later line would dangle.
        EXPECT_EQ(Row(HeaderFieldRows({c.header, c.version}), c.name).before, c.value);
    }
}

// An iNES header that becomes NES 2.0: the fields only one of them holds
// are changed too, with nothing on the side that has no such field.
TEST(HeaderFieldRows, ShowWhatAChangeOfFormatAddsAndDrops) {
    const HeaderBytes ines{0x4E, 0x45, 0x53, 0x1A, 8, 16, 0x40, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // The 0x08 in byte 7 marks NES 2.0, and the 1 in byte 8 adds 256 to the mapper: 4 becomes 260.
    const HeaderBytes nes20{0x4E, 0x45, 0x53, 0x1A, 8, 16, 0x40, 0x08, 0x01, 0, 0, 0, 0, 0, 0, 1};
    std::vector<HeaderFieldRow> rows =
        HeaderFieldRows({ines, HeaderVersion::ines}, ReadHeader{nes20, HeaderVersion::nes20});
    // The first element spells out its tuple type because the bare braces after it give the
    // compiler nothing to deduce one from.
    for (auto [name, before, after] :
         {std::tuple<const char*, std::optional<std::string>, std::optional<std::string>>{
              "format", "iNES", "NES 2.0"},
          {"mapper", "4", "260"},
          {"submapper", std::nullopt, "0"},
          {"TV system", "NTSC", std::nullopt},
          {"timing", std::nullopt, "NTSC"},
          {"PRG ROM", "128 KiB", "128 KiB"}}) {
        SCOPED_TRACE(name);
        const HeaderFieldRow& row = Row(rows, name);
        EXPECT_EQ(row.before, before);
        EXPECT_EQ(row.after, after);
        // An absent value differs from any text, so a row held by only one format counts as
        // changed, while PRG ROM, 128 KiB on both sides, does not.
        EXPECT_EQ(row.Changed(), before != after);
    }
}

}  // namespace
}  // namespace ombrix
