#pragma once

#include <string_view>

namespace ombrix {

// The number at the start of a text, the way the fields and scripts are read:
// blanks, tabs and line feeds anywhere are ignored, "&H"/"&O" prefixes read
// 16- or 32-bit two's complement, anything after the number is ignored, and a
// text without a number gives 0. Independent of the locale.
// Throws Overflow for a decimal value beyond the double range and for a
// hexadecimal or octal value wider than 32 bits.
double NumericValue(std::string_view text);

}  // namespace ombrix
