#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ombrix {

// Positions in a text count from 1.
using TextPosition = std::int64_t;

// Removes blanks (character 32 only) from both ends.
std::string TrimmedText(std::string_view text);

// Turns a to z into A to Z; every other byte stays.
std::string UpperCaseText(std::string_view text);

// At most `length` characters from position `start` on; "" past the end.
// Throws InvalidArgument for a start below 1 or a negative length.
std::string SubText(std::string_view text, TextPosition start, TextPosition length);

// Position of the first `sought` at `start` or later (case matters), 0 when
// there is none; an empty `sought` gives `start`. Throws InvalidArgument for a
// start below 1.
TextPosition FindText(TextPosition start, std::string_view text, std::string_view sought);

TextPosition TextLength(std::string_view text);

// Same length, same characters, case and blanks included.
bool ExactEquals(std::string_view a, std::string_view b);

}  // namespace ombrix
