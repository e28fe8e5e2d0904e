#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ombrix {

// Appends the two upper-case hexadecimal digits of `byte` ("0A", "FF").
void AppendHexByte(std::string& text, std::uint8_t byte);

// The bytes as two upper-case hexadecimal digits each, `separator` between
// them ("4E 45 53 1A" with a blank).
std::string HexBytes(std::span<const std::uint8_t> bytes, std::string_view separator = "");

// Reads `text` into `bytes`: exactly two hexadecimal digits a byte, high
// first, in either case and nothing between them. False, and `bytes` partly
// written, for any other text.
bool ReadHexBytes(std::string_view text, std::span<std::uint8_t> bytes);

}  // namespace ombrix
