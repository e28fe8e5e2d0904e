#pragma once

#include <cstdint>
#include <string>

namespace ombrix {

// Decimal with a place for the sign: " 8", "-8", " .5", "-.25"; fractions in
// the shortest form that shows 15 significant digits; magnitudes from 1E15
// and below 0.0001 in exponent form (" 1E+15", " 1.5E-05").
std::string SignedNumberText(double number);

// SignedNumberText without the blank in front of a number of 0 or more.
std::string PlainNumberText(double number);

// Upper-case hexadecimal without prefix or leading zeros; negatives give
// their 32-bit two's complement ("FFFFFFFF" for -1).
std::string HexText(std::int32_t value);
// A double is rounded half to even first. Throws Overflow outside the 32-bit signed range.
std::string HexText(double value);

}  // namespace ombrix
