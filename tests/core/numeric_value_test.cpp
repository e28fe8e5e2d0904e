/*
 * Checks the reader that takes a number from the start of a text and stops at the first character
 * that does not fit. Decimal numbers may have an exponent with E or D, and &H and &O introduce
 * hexadecimal and octal ones. A text without a number reads as 0, while one too large throws
 * Overflow.
 */
#include "core/numeric_value.h"

#include <gtest/gtest.h>

#include <iomanip>
#include <ostream>
#include <string>

#include "core/failure.h"

namespace ombrix {
namespace {

struct NumericCase {
    std::string text;
    double value;
};

// The quotes make blanks at the ends of the text visible in a failure message.
void PrintTo(const NumericCase& c, std::ostream* out) {
    *out << "'" << c.text << "' reads as " << std::setprecision(17) << c.value;
}

class NumericValueTest : public ::testing::TestWithParam<NumericCase> {};

TEST_P(NumericValueTest, ReadsTheNumberAtTheStart) {
    EXPECT_EQ(NumericValue(GetParam().text), GetParam().value)
        << "text '" << GetParam().text << "'";
}

// An exponent without digits is dropped, so "1e+" is 1, and a comma ends the number whatever the
// locale. Too small a number becomes 0 instead of failing, and "0e999" is 0 because its digits are
// zero, however large the exponent.
INSTANTIATE_TEST_SUITE_P(
    Decimal, NumericValueTest,
    ::testing::Values(NumericCase{"64", 64}, NumericCase{" 12abc", 12}, NumericCase{"12.5", 12.5},
                      NumericCase{"-3", -3}, NumericCase{"+7", 7}, NumericCase{"1e3", 1000},
                      NumericCase{"1d2", 100}, NumericCase{"1D2", 100}, NumericCase{"2E-1", 0.2},
                      NumericCase{"1.5e+2x", 150}, NumericCase{".5", 0.5}, NumericCase{"5.", 5},
                      NumericCase{"1.2.3", 1.2}, NumericCase{"1,5", 1}, NumericCase{"1e", 1},
                      NumericCase{"1e+", 1}, NumericCase{"007", 7}, NumericCase{"0.00012", 0.00012},
                      NumericCase{"1E-999", 0}, NumericCase{"0e999", 0}));

// The result alone cannot tell these texts from a real "0". An exponent needs digits before it,
// hence 0 for "e5".
INSTANTIATE_TEST_SUITE_P(NoNumber, NumericValueTest,
                         ::testing::Values(NumericCase{"abc", 0}, NumericCase{"", 0},
                                           NumericCase{"-", 0}, NumericCase{".", 0},
                                           NumericCase{"&", 0}, NumericCase{"&X1", 0},
                                           NumericCase{"e5", 0}));

// Blanks, tabs and line feeds are skipped even inside a number or its prefix, but a carriage
// return ends it: "1\r2" is 1.
INSTANTIATE_TEST_SUITE_P(IgnoredCharacters, NumericValueTest,
                         ::testing::Values(NumericCase{"1 2", 12}, NumericCase{"\t1\n2", 12},
                                           NumericCase{"- 3", -3}, NumericCase{"& h F F", 255},
                                           NumericCase{"1\r2", 1}));

// The digits are read as a signed number of 16 or 32 bits. &HFFFF fills 16 bits and is -1, but the
// extra zero in &H0FFFF makes it 65535. Leading zeros do not count towards overflow: nine digits
// in &H000000001 still give 1.
INSTANTIATE_TEST_SUITE_P(
    Prefixed, NumericValueTest,
    ::testing::Values(NumericCase{"&h4E", 78}, NumericCase{"&h1A", 26}, NumericCase{"&hF1", 241},
                      NumericCase{"&hFF", 255}, NumericCase{"&H8000", -32768},
                      NumericCase{"&HFFFF", -1}, NumericCase{"&H0FFFF", 65535},
                      NumericCase{"&HFFFFFFFF", -1}, NumericCase{"&H7FFFFFFF", 2147483647},
                      NumericCase{"&h", 0}, NumericCase{"&hG1", 0}, NumericCase{"&hf0zz", 240},
                      NumericCase{"&O17", 15}, NumericCase{"&o177777", -1}, NumericCase{"&O8", 0},
                      NumericCase{"&H000000001", 1}));

TEST(NumericValueFailure, OverflowsBeyondTheDoubleRangeAndThirtyTwoBits) {
    // Both prefixed texts are 2 to the 32nd, the first value that needs 33 bits.
    for (const char* text : {"1E999", "-1e400", "99999e99999", "&H100000000", "&O40000000000"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(NumericValue(text), Overflow);
    }
}

}  // namespace
}  // namespace ombrix
