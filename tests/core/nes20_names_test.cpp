/*
 * Checks the naming of NES 2.0 header values in both directions, and the console type put together
 * from bytes 7 and 13. Fixed cases pin the exact texts, with values just past the end of a table;
 * a sweep over 256 values of each named field then sends the names it finds back through the
 * reverse lookup. The digits shown for an unnamed value are for display and are refused by that
 * lookup. The last test builds small headers and reads them as NES 2.0.
 */
#include "core/nes20_names.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

#include "core/header_bytes.h"

namespace ombrix {
namespace {

using enum HeaderField;

// Fields such as mapper and submapper stay out: their values have no names, so the sweep below
// would end with an empty set and fail.
constexpr HeaderField namedFields[] = {consoleType, extendedConsoleType, vsPpu, vsHardware,
                                       timing,      expansionDevice};

TEST(Nes20Names, NameWhatTheWikiDefinesAndShowOtherValuesAsNumbers) {
    struct Case {
        HeaderField field;
        std::uint32_t value;
        const char* text;
    };
    // A value without a name comes back as its decimal digits, as vsPpu 12 does. 4000000000 is
    // above the signed 32-bit range, so a signed conversion on the way would show up as
    // -294967296.
    for (const Case& c : {
             Case{consoleType, 0, "NES/Famicom/Dendy"},
             Case{consoleType, 1, "Vs. System"},
             Case{consoleType, 2, "PlayChoice-10"},
             // Byte 7's 3 defers to byte 13; as an extended type 3 is a console of its own.
             Case{consoleType, 3, "extended console type"},
             Case{extendedConsoleType, 3, "famiclone with decimal mode"},
             Case{extendedConsoleType, 1, "Vs. System"},
             Case{extendedConsoleType, 7, "VT03"},
             Case{extendedConsoleType, 11, "UMC UM6578"},
             Case{extendedConsoleType, 12, "Famicom Network System"},
             Case{extendedConsoleType, 13, "13"},
             Case{extendedConsoleType, 15, "15"},
             Case{vsPpu, 0, "RP2C03B"},
             Case{vsPpu, 3, "RP2C04-0002"},
             Case{vsPpu, 11, "RC2C05-04"},
             Case{vsPpu, 12, "12"},
             Case{vsHardware, 0, "Unisystem"},
             Case{vsHardware, 5, "Dual System"},
             Case{vsHardware, 6, "Dual System with Raid on Bungeling Bay protection"},
             Case{vsHardware, 7, "7"},
             Case{timing, 0, "NTSC"},
             Case{timing, 1, "PAL"},
             Case{timing, 2, "multiple regions"},
             Case{timing, 3, "Dendy"},
             Case{expansionDevice, 0, "unspecified"},
             Case{expansionDevice, 1, "standard controllers"},
             Case{expansionDevice, 4, "Vs. System, 1P via $4016"},
             Case{expansionDevice, 8, "Zapper"},
             Case{expansionDevice, 32, "Famicom Data Recorder"},
             Case{expansionDevice, 35, "Family BASIC Keyboard and Data Recorder"},
             Case{expansionDevice, 42, "multicart"},
             Case{expansionDevice, 51, "ABL Pinball"},
             Case{expansionDevice, 52, "Golden Nugget Casino buttons"},
             Case{expansionDevice, 64, "Subor keyboard, PS/2 mouse and adapter"},
             Case{expansionDevice, 65, "65"},
             Case{expansionDevice, 4000000000, "4000000000"},
             // Counts have no names.
             Case{submapper, 1, "1"},
             Case{miscRoms, 0, "0"},
             Case{mapper, 4, "4"},
         }) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Nes20ValueText(c.field, c.value), c.text);
        // A name must exist exactly when the text is not the bare number: 11 gives "UMC UM6578"
        // and has one, 13 gives "13" and has none.
        EXPECT_EQ(Nes20ValueName(c.field, c.value).has_value(),
                  std::string(c.text) != std::to_string(c.value));
    }
}

// The reverse lookup must give back each value, so no two values of a field
// may share a name; and the texts go into status lines and infosheets.
TEST(Nes20Names, EveryNameLeadsBackToItsValueAndIsPlainPrintableText) {
    for (HeaderField field : namedFields) {
        SCOPED_TRACE(static_cast<int>(field));
        // Made anew for each field, since two fields may share a name: "Vs. System" is 1 both as a
        // console type and as an extended one.
        std::set<std::string> seen;
        for (std::uint32_t value = 0; value < 256; ++value) {
            std::optional<std::string_view> name = Nes20ValueName(field, value);
            if (!name) {
                continue;
            }
            SCOPED_TRACE(std::string(*name));
            EXPECT_TRUE(seen.insert(std::string(*name)).second) << "a second value of this name";
            EXPECT_EQ(Nes20ValueNamed(field, *name), value);
            // An assertion that stops the test, because front() and back() below are undefined on
            // an empty view.
            ASSERT_FALSE(name->empty());
            for (char c : *name) {
                // Where char is signed, a byte from 0x80 up is negative and fails the first
                // comparison; where it is unsigned, the second one catches it.
                EXPECT_TRUE(c >= 0x20 && c < 0x7F) << "byte " << static_cast<int>(c);
            }
            EXPECT_NE(name->front(), ' ');
            EXPECT_NE(name->back(), ' ');
        }
        // Without this a field whose names were all lost would pass, as the loop would skip each
        // value.
        EXPECT_FALSE(seen.empty());
    }
}

// The whole name has to match apart from case: a trailing blank, a number or an empty text finds
// nothing, and "Vs. System" is no name among the hardware types although two other fields have it.
TEST(Nes20Names, ReverseLookupIgnoresCaseButNotTheField) {
    EXPECT_EQ(Nes20ValueNamed(timing, "pal"), 1u);
    EXPECT_EQ(Nes20ValueNamed(timing, "MULTIPLE REGIONS"), 2u);
    EXPECT_EQ(Nes20ValueNamed(extendedConsoleType, "vt369"), 10u);
    EXPECT_EQ(Nes20ValueNamed(expansionDevice, "zapper"), 8u);
    EXPECT_EQ(Nes20ValueNamed(vsHardware, "Vs. System"), std::nullopt);
    EXPECT_EQ(Nes20ValueNamed(timing, "PAL "), std::nullopt);
    EXPECT_EQ(Nes20ValueNamed(timing, "1"), std::nullopt);
    EXPECT_EQ(Nes20ValueNamed(timing, ""), std::nullopt);
    EXPECT_EQ(Nes20ValueNamed(submapper, "0"), std::nullopt);
}

// Byte 13 holds the Vs. types for console 1 and the extended type for 3.
TEST(FullConsoleType, TakesByte13OnlyForTheExtendedTypes) {
    // The low two bits of byte 7 are the console type and 0x08 marks NES 2.0, so 0x0B is type 3.
    // Then the low nibble of byte 13 decides: 0xFC gives 12. With 0x09 the type stays 1, whatever
    // 0x23 in byte 13 says about PPU and hardware.
    struct Case {
        const char* name;
        std::uint8_t byte7;
        std::uint8_t byte13;
        std::uint32_t console;
    };
    for (const Case& c : {
             Case{"NES", 0x08, 0x00, 0},
             Case{"Vs. System with PPU 3, hardware 2", 0x09, 0x23, 1},
             Case{"PlayChoice-10 ignores byte 13", 0x0A, 0x07, 2},
             Case{"extended VT03", 0x0B, 0x07, 7},
             Case{"extended, high nibble not part of it", 0x0B, 0xFC, 12},
             Case{"extended type below 3", 0x0B, 0x01, 1},
         }) {
        SCOPED_TRACE(c.name);
        HeaderBytes header{0x4E, 0x45, 0x53, 0x1A, 1, 1, 0, c.byte7};
        header[13] = c.byte13;
        EXPECT_EQ(FullConsoleType(HeaderFields(header, HeaderVersion::nes20)), c.console);
    }
}

}  // namespace
}  // namespace ombrix
