/*
 * Covers the conversions between the panel's boxes, the single hex digit for the low half of
 * header offset 6, and the mapper number split over offsets 6 and 7. Digits are applied to a panel
 * and read back, and header bytes are joined to a mapper text and split again, so each direction
 * is checked against the other as well as against fixed tables.
 */
#include "panel/flag_nibble.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "core/failure.h"
#include "core/numeric_value.h"
#include "panel/field_panel.h"

namespace ombrix {
namespace {

struct Flags {
    bool hm, vm, bat, train, vram;
    bool operator==(const Flags&) const = default;
};

Flags FlagsOf(const FieldPanel& panel) {
    // The order must follow the members of Flags, as the values are matched by position.
    return {panel.hm(), panel.vm(), panel.bat(), panel.train(), panel.vram()};
}

// The meaning of every flag digit: bit 0 vertical (else horizontal), bit 1
// battery, bit 2 trainer, bit 3 four-screen.
Flags FlagsOfDigit(std::size_t nibble) {
    return {(nibble & 1) == 0, (nibble & 1) != 0, (nibble & 2) != 0, (nibble & 4) != 0,
            (nibble & 8) != 0};
}

// The index is the digit's value, and the letters are capitals because lower case is not accepted
// as a digit.
const std::array<std::string, 16> digits{"0", "1", "2", "3", "4", "5", "6", "7",
                                         "8", "9", "A", "B", "C", "D", "E", "F"};

TEST(ApplyFlagNibble, EveryDigitSetsItsRowWhateverThePanelHeld) {
    for (std::size_t nibble = 0; nibble < 16; ++nibble) {
        for (std::size_t start = 0; start < 16; ++start) {
            SCOPED_TRACE("digit " + digits[nibble] + " over " + digits[start]);
            FieldPanel panel;
            // The first digit leaves boxes checked that the second must clear: "0" over "F" has to
            // switch vm to hm and uncheck the other three.
            ApplyFlagNibble(panel, digits[start]);
            ApplyFlagNibble(panel, digits[nibble]);
            EXPECT_EQ(FlagsOf(panel), FlagsOfDigit(nibble));
            EXPECT_EQ(FlagNibbleFromPanel(panel), digits[nibble]);
        }
    }
}

TEST(ApplyFlagNibble, AnyOtherTextClearsAllButKeepsALinkedPair) {
    for (const char* text : {"a", "f", "G", "", "10", " 1"}) {
        SCOPED_TRACE(text);
        FieldPanel untouched;
        ApplyFlagNibble(untouched, text);
        EXPECT_EQ(FlagsOf(untouched), (Flags{0, 0, 0, 0, 0}));

        FieldPanel linked;
        ApplyFlagNibble(linked, "F");
        ApplyFlagNibble(linked, text);
        // "F" had checked vm, and unchecking it hands over to hm, so the pair ends horizontal
        // here, whereas ResetPanel ends on vm.
        EXPECT_EQ(FlagsOf(linked), (Flags{1, 0, 0, 0, 0}));
    }
}

// A digit needs a mirroring box: with neither checked it is 0, whatever else is.
TEST(FlagNibbleFromPanel, GivesTheDigitOfTheCheckedBoxes) {
    struct Case {
        const char* name;
        Flags flags;
        std::string digit;
    };
    for (const Case& c : {
             Case{"nothing", {0, 0, 0, 0, 0}, "0"},
             Case{"no mirroring box, everything else", {0, 0, 1, 1, 1}, "0"},
             Case{"horizontal alone", {1, 0, 0, 0, 0}, "0"},
             Case{"vertical alone", {0, 1, 0, 0, 0}, "1"},
             Case{"horizontal, battery, four-screen", {1, 0, 1, 0, 1}, "A"},
             Case{"horizontal, battery, trainer, four-screen", {1, 0, 1, 1, 1}, "E"},
             Case{"vertical, battery, trainer, four-screen", {0, 1, 1, 1, 1}, "F"},
         }) {
        SCOPED_TRACE(c.name);
        FieldPanel panel;
        panel.SetHm(c.flags.hm);
        panel.SetVm(c.flags.vm);
        panel.SetBat(c.flags.bat);
        panel.SetTrain(c.flags.train);
        panel.SetVram(c.flags.vram);
        // Confirms that the pair rule left the boxes as the row asks before the digit is judged.
        ASSERT_EQ(FlagsOf(panel), c.flags);
        EXPECT_EQ(FlagNibbleFromPanel(panel), c.digit);
    }
}

TEST(JoinMapper, SplitsTheNibblesOfOffsetsSixAndSeven) {
    struct Case {
        int offset6, offset7;
        std::string mapper, flag;
    };
    // The high half of offset 7 comes first, then the high half of offset 6: 0x12 and 0xF0 give
    // 0xF1, written in decimal as "241", with "2" left as the flag digit. The low half of offset 7
    // has no influence.
    for (const Case& c :
         {Case{0x41, 0x00, "4", "1"}, Case{0x12, 0xF0, "241", "2"}, Case{0x00, 0x0F, "0", "0"},
          Case{0xFF, 0xFF, "255", "F"}, Case{0x0F, 0x0F, "0", "F"}, Case{0xA1, 0x00, "10", "1"}}) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.offset6 << " " << c.offset7);
        JoinedMapper joined =
            JoinMapper(static_cast<std::uint8_t>(c.offset6), static_cast<std::uint8_t>(c.offset7));
        EXPECT_EQ(joined.mapper, c.mapper);
        EXPECT_EQ(joined.flagDigit, c.flag);
    }
}

TEST(MapperSplit, JoinThenSplitKeepsOffsetSixAndClearsTheLowNibbleOfSeven) {
    for (int offset6 = 0; offset6 < 256; ++offset6) {
        // Steps of 7 still reach each high and each low half of the byte. For example 0x12 with
        // 0xF5 joins to "241" and "2", and splits back to 0x12 and 0xF0.
        for (int offset7 = 0; offset7 < 256; offset7 += 7) {
            JoinedMapper joined =
                JoinMapper(static_cast<std::uint8_t>(offset6), static_cast<std::uint8_t>(offset7));
            MapperBytes bytes = SplitMapper(
                MapperDigits(MapperHexText(NumericValue(joined.mapper))), joined.flagDigit);
            ASSERT_EQ(bytes.offset6, offset6) << offset7;
            ASSERT_EQ(bytes.offset7, offset7 & 0xF0) << offset6;
        }
    }
}

TEST(MapperHexText, UsesTheRoundedValueAndMayBeLongerThanTwoDigits) {
    EXPECT_EQ(MapperHexText(NumericValue("10")), "A");
    EXPECT_EQ(MapperHexText(NumericValue("255")), "FF");
    EXPECT_EQ(MapperHexText(NumericValue("300")), "12C");
    // Negative numbers appear as 32-bit two's complement, a half rounds to the even neighbour, and
    // 1e10 throws because it does not fit in 32 bits.
    EXPECT_EQ(MapperHexText(NumericValue("-1")), "FFFFFFFF");
    EXPECT_EQ(MapperHexText(NumericValue("2.5")), "2");
    EXPECT_EQ(MapperHexText(NumericValue("abc")), "0");
    EXPECT_THROW(MapperHexText(NumericValue("1e10")), Overflow);
    EXPECT_EQ(MapperDigits("A"), "0A");
    EXPECT_EQ(MapperDigits("FF"), "FF");
    EXPECT_EQ(MapperDigits("12C"), "12C");
    // The digits are taken from the front: "1" becomes the high half of offset 7 and "2" that of
    // offset 6, while "C" goes into neither byte.
    MapperBytes bytes = SplitMapper("12C", "1");
    EXPECT_EQ(bytes.offset6, 0x21);
    EXPECT_EQ(bytes.offset7, 0x10);
}

}  // namespace
}  // namespace ombrix
