#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/header_bytes.h"

namespace ombrix {

// The names of the NES 2.0 values that are codes rather than counts: the
// console type (byte 7's, and the extended one of byte 13, which also names
// 0 to 2), the Vs. PPU and hardware types, the timing and the default
// expansion device. Every other field has no names. Common nouns are in
// lower case, so that a name reads the same inside a sentence and after a colon.

// The table's name for `value` of `field`; nothing for a value it does not
// know or a field without names.
std::optional<std::string_view> Nes20ValueName(HeaderField field, std::uint32_t value);

// The name, or the value in decimal digits where the table has none.
std::string Nes20ValueText(HeaderField field, std::uint32_t value);

// The value of `field` called `name`, letter case ignored.
std::optional<std::uint32_t> Nes20ValueNamed(HeaderField field, std::string_view name);

// The console type as one number, as the NES 2.0 database gives it: byte 7's
// type, or from 3 up the extended type of byte 13.
std::uint32_t FullConsoleType(const HeaderFields& fields);

}  // namespace ombrix
