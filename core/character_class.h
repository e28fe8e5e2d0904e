#pragma once

#include <cstdint>

namespace ombrix {

// A byte a terminal acts on rather than shows: an ASCII control character
// (below the blank) or DEL.
constexpr bool IsControlByte(std::uint8_t byte) {
    constexpr std::uint8_t blank = 0x20;
    constexpr std::uint8_t deleteCharacter = 0x7F;
    return byte < blank || byte == deleteCharacter;
}

// A printable ASCII character, the blank to the tilde: what a text some tool
// left in a header is made of.
constexpr bool IsPrintableAscii(std::uint8_t byte) {
    return byte < 0x80 && !IsControlByte(byte);
}

}  // namespace ombrix
