/*
 * Runs three range-checked roundings through one table-driven test, then checks the unbounded
 * RoundHalfEven on numbers too large to have a fraction. Each table row carries a function with
 * the inputs it must round and those it must refuse.
 */
#include "core/rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "core/failure.h"

namespace ombrix {
namespace {

// The three roundings differ in their range only: each rounds half to even and throws
// Overflow when the rounded value is outside it.
struct Rounding {
    const char* name;
    // Returning double lets one loop compare all three; a double holds each 32-bit whole number
    // exactly.
    std::function<double(double)> round;
    std::vector<std::pair<double, double>> rounded;
    std::vector<double> overflowing;
};

// The range applies to the rounded value, not to the input. For a byte 255.4 becomes 255 and
// passes, while 255.5 becomes 256 and throws; -0.5 becomes 0 and passes, while -0.6 becomes -1 and
// throws.
TEST(Rounding, RoundsHalfToEvenAndOverflowsOutsideItsRange) {
    const double nan = std::nan("");
    for (const Rounding& r : {
             Rounding{"RoundToByte, 0 to 255",
                      [](double v) { return RoundToByte(v); },
                      {{1.5, 2},
                       {2.5, 2},
                       {3.5, 4},
                       {254.5, 254},
                       {-0.4, 0},
                       {-0.5, 0},
                       {255, 255},
                       {255.4, 255},
                       {0, 0},
                       {0.5, 0}},
                      {255.5, -0.6, 256.0, -1.0, 1e300, HUGE_VAL, nan}},
             Rounding{"RoundToLong, 32 bits",
                      [](double v) { return RoundToLong(v); },
                      {{2.5, 2},
                       {3.5, 4},
                       {-1.5, -2},
                       {-2.5, -2},
                       {2147483647.4, 2147483647},
                       {-2147483648.5, -2147483648.0}},
                      {2147483647.5, -2147483649.0, HUGE_VAL, nan}},
             Rounding{"RoundToInteger, 16 bits",
                      [](double v) { return RoundToInteger(v); },
                      {{0.5, 0}, {1.5, 2}, {32767, 32767}, {-32768.5, -32768}},
                      {32767.5, -32769, nan}},
         }) {
        SCOPED_TRACE(r.name);
        for (auto [value, result] : r.rounded) {
            SCOPED_TRACE(value);
            // Negative zero equals 0 here, so the sign left by rounding -0.4 does not matter.
            EXPECT_EQ(r.round(value), result);
        }
        for (double value : r.overflowing) {
            SCOPED_TRACE(value);
            EXPECT_THROW(r.round(value), Overflow);
        }
    }
}

TEST(RoundHalfEven, LeavesHugeWholeNumbersAlone) {
    EXPECT_EQ(RoundHalfEven(1e300), 1e300);
    // This is 2 to the 52nd plus 1, where neighbouring doubles lie 1 apart. Adding 0.5 and cutting
    // off would go wrong: the sum itself rounds to the even neighbour, one too high.
    EXPECT_EQ(RoundHalfEven(4503599627370497.0), 4503599627370497.0);
}

}  // namespace
}  // namespace ombrix
