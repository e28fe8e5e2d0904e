#pragma once

#include <cstdint>

namespace ombrix {

// Rounds to the nearest whole number, an exact half to the even neighbour.
double RoundHalfEven(double value);

// RoundHalfEven into a 16-bit signed, 32-bit signed or 8-bit unsigned value;
// each throws Overflow when the rounded value does not fit (NaN included).
std::int16_t RoundToInteger(double value);
std::int32_t RoundToLong(double value);
std::uint8_t RoundToByte(double value);

}  // namespace ombrix
