/*
 * Rounds doubles half to even and narrows them to integers through one shared range check.
 */
#include "core/rounding.h"

#include <cmath>

#include "core/failure.h"

namespace ombrix {
namespace {

template <typename Whole>
Whole RoundInto(double value, double lowest, double highest) {
    // Rounding comes before the range check: for 16 bits, 32767.4 fits as 32767, but 32767.5
    // becomes 32768 and throws.
    double rounded = RoundHalfEven(value);
    // Written so that NaN fails too.
    if (!(rounded >= lowest && rounded <= highest)) {
        throw Overflow();
    }
    return static_cast<Whole>(rounded);
}

}  // namespace

double RoundHalfEven(double value) {
    double lower = std::floor(value);
    double fraction = value - lower;
    // 2.5 stays at 2 and 3.5 goes to 4; for -2.5, lower is -3, which is odd, so the result is -2.
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(lower, 2.0) != 0.0)) {
        return lower + 1.0;
    }
    return lower;
}

std::int16_t RoundToInteger(double value) {
    return RoundInto<std::int16_t>(value, -32768.0, 32767.0);
}

std::int32_t RoundToLong(double value) {
    return RoundInto<std::int32_t>(value, -2147483648.0, 2147483647.0);
}

std::uint8_t RoundToByte(double value) {
    return RoundInto<std::uint8_t>(value, 0.0, 255.0);
}

}  // namespace ombrix
