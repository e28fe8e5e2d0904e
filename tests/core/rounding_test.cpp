#include "core/rounding.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/failure.h"

namespace ombrix {
namespace {

TEST(RoundToByte, RoundsHalfToEvenWithinZeroTo255) {
    struct Case {
        double value;
        int byte;
    };
    for (Case c : {Case{1.5, 2}, Case{2.5, 2}, Case{3.5, 4}, Case{254.5, 254}, Case{-0.4, 0},
                   Case{-0.5, 0}, Case{255, 255}, Case{255.4, 255}, Case{0, 0}, Case{0.5, 0}}) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(RoundToByte(c.value), c.byte);
    }
    for (double value : {255.5, -0.6, 256.0, -1.0, 1e300, HUGE_VAL, std::nan("")}) {
        SCOPED_TRACE(value);
        EXPECT_THROW(RoundToByte(value), Overflow);
    }
}

TEST(RoundToLong, RoundsHalfToEvenWithinThirtyTwoBits) {
    EXPECT_EQ(RoundToLong(2.5), 2);
    EXPECT_EQ(RoundToLong(3.5), 4);
    EXPECT_EQ(RoundToLong(-1.5), -2);
    EXPECT_EQ(RoundToLong(-2.5), -2);
    EXPECT_EQ(RoundToLong(2147483647.4), 2147483647);
    EXPECT_EQ(RoundToLong(-2147483648.5), -2147483648);
    EXPECT_THROW(RoundToLong(2147483647.5), Overflow);
    EXPECT_THROW(RoundToLong(-2147483649.0), Overflow);
}

TEST(RoundToInteger, RoundsHalfToEvenWithinSixteenBits) {
    EXPECT_EQ(RoundToInteger(0.5), 0);
    EXPECT_EQ(RoundToInteger(1.5), 2);
    EXPECT_EQ(RoundToInteger(32767), 32767);
    EXPECT_EQ(RoundToInteger(-32768.5), -32768);
    EXPECT_THROW(RoundToInteger(32767.5), Overflow);
    EXPECT_THROW(RoundToInteger(-32769), Overflow);
}

TEST(RoundHalfEven, LeavesHugeWholeNumbersAlone) {
    EXPECT_EQ(RoundHalfEven(1e300), 1e300);
    EXPECT_EQ(RoundHalfEven(4503599627370497.0), 4503599627370497.0);
}

}  // namespace
}  // namespace ombrix
