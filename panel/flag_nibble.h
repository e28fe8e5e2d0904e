#pragma once

#include <cstdint>
#include <string>

namespace ombrix {

class FieldPanel;

// The low nibble of header offset 6 as one upper-case hexadecimal digit, from
// the five check boxes. With neither mirroring box checked the digit is "0",
// whatever the other boxes hold; with both, `vm` counts.
std::string FlagNibbleFromPanel(const FieldPanel& panel);

// Assigns `hm`, `vm`, `bat`, `train` and `vram` in that order from a flag
// digit "0" to "F" (exact, upper case); any other text assigns 0 to all five.
void ApplyFlagNibble(FieldPanel& panel, const std::string& digit);

// Header offsets 6 and 7 joined into the decimal mapper text and the flag digit.
struct JoinedMapper {
    std::string mapper;
    std::string flagDigit;
};
JoinedMapper JoinMapper(std::uint8_t offset6, std::uint8_t offset7);

// The mapper number as a save shows it: HexText of its rounded value, which
// has more than two digits for values outside 0 to 255. Throws Overflow for a
// value outside the 32-bit range.
std::string MapperHexText(double mapper);

// The mapper digits of a mapper hex text: a one-digit text gets the high digit 0 in
// front, a longer one stays as it is ("A" gives "0A", "12C" stays).
std::string MapperDigits(const std::string& mapperHex);

// Header offsets 6 and 7 from the mapper digits (the first two characters of
// a hex text of at least two digits, high digit first) and the flag digit.
// The low nibble of offset 7 is always 0.
struct MapperBytes {
    std::uint8_t offset6;
    std::uint8_t offset7;
};
MapperBytes SplitMapper(const std::string& mapperDigits, const std::string& flagDigit);

}  // namespace ombrix
