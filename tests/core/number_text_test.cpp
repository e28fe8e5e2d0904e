/*
 * Pins how numbers are written as text: with a place for the sign, without it, and in hexadecimal.
 * The signed form is driven by a parameterized test, with one suite each for whole numbers,
 * fractions and the exponent form; the other two use plain tests. The hexadecimal cases also cover
 * the rounding and the range check that a double goes through first.
 */
#include "core/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <ostream>
#include <string>

#include "core/failure.h"

namespace ombrix {
namespace {

struct TextCase {
    double number;
    std::string text;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TextCase. Seventeen digits tell any two doubles apart: 0.1 + 0.2 prints as 0.30000000000000004,
// not as 0.3.
void PrintTo(const TextCase& c, std::ostream* out) {
    *out << std::setprecision(17) << c.number << " as '" << c.text << "'";
}

class SignedNumberTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(SignedNumberTextTest, WritesDecimalWithASignPlace) {
    EXPECT_EQ(SignedNumberText(GetParam().number), GetParam().text);
}

// Negative zero gets the blank, not a minus. The last case has 15 digits, the longest whole number
// still written out in full.
INSTANTIATE_TEST_SUITE_P(Whole, SignedNumberTextTest,
                         ::testing::Values(TextCase{0, " 0"}, TextCase{-0.0, " 0"},
                                           TextCase{5, " 5"}, TextCase{8, " 8"}, TextCase{-8, "-8"},
                                           TextCase{255, " 255"}, TextCase{-3, "-3"},
                                           TextCase{32768, " 32768"}, TextCase{100, " 100"},
                                           TextCase{999999999999999, " 999999999999999"}));

// Fifteen significant digits are kept, which turns 0.1 + 0.2 into .3 and cuts one third after
// fifteen threes. No zero stands before the point.
INSTANTIATE_TEST_SUITE_P(Fractions, SignedNumberTextTest,
                         ::testing::Values(TextCase{819.2, " 819.2"}, TextCase{0.5, " .5"},
                                           TextCase{-0.25, "-.25"}, TextCase{24.5, " 24.5"},
                                           TextCase{0.1 + 0.2, " .3"},
                                           TextCase{1.0 / 3, " .333333333333333"},
                                           TextCase{0.0001, " .0001"},
                                           TextCase{123.456, " 123.456"}));

// The form changes at 1e15 and between 0.0001 and 0.00001. The exponent has a sign and at least
// two digits.
INSTANTIATE_TEST_SUITE_P(ExponentForm, SignedNumberTextTest,
                         ::testing::Values(TextCase{1e15, " 1E+15"}, TextCase{-2.5e20, "-2.5E+20"},
                                           TextCase{0.00001, " 1E-05"},
                                           TextCase{1.5e-7, " 1.5E-07"},
                                           TextCase{1e300, " 1E+300"}));

TEST(PlainNumberText, DropsTheBlankOnly) {
    EXPECT_EQ(PlainNumberText(0), "0");
    EXPECT_EQ(PlainNumberText(241), "241");
    EXPECT_EQ(PlainNumberText(-3), "-3");
}

TEST(HexText, WritesUpperCaseWithoutLeadingZeros) {
    struct Case {
        int value;
        std::string text;
    };
    for (const Case& c : {Case{0, "0"}, Case{10, "A"}, Case{15, "F"}, Case{16, "10"},
                          Case{65, "41"}, Case{255, "FF"}, Case{256, "100"}, Case{300, "12C"},
                          Case{-1, "FFFFFFFF"}, Case{-2, "FFFFFFFE"}}) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(HexText(c.value), c.text);
        // The int and the double must give the same text, negative values included: -1 is
        // FFFFFFFF, its 32-bit two's complement.
        EXPECT_EQ(HexText(static_cast<double>(c.value)), c.text);
    }
}

// Rounding halves away from zero would give D for 12.5 and FFFFFFFF for -0.5.
TEST(HexText, RoundsADoubleHalfToEven) {
    EXPECT_EQ(HexText(2.5), "2");
    EXPECT_EQ(HexText(12.5), "C");
    EXPECT_EQ(HexText(13.5), "E");
    EXPECT_EQ(HexText(-0.5), "0");
}

TEST(HexText, OverflowsOutsideThirtyTwoBits) {
    // 2147483648 is one past the largest signed 32-bit value. NaN compares false with both bounds,
    // so a check that asks only "below or above" would let it through.
    for (double value : {2147483648.0, -2147483649.0, 1e300, std::nan("")}) {
        SCOPED_TRACE(value);
        EXPECT_THROW(HexText(value), Overflow);
    }
    EXPECT_EQ(HexText(-2147483648.0), "80000000");
}

}  // namespace
}  // namespace ombrix
