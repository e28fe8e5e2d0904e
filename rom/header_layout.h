#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/ines_signature.h"

namespace ombrix {

// Byte offsets of the iNES header.
constexpr std::uint64_t signatureOffset = 0;
constexpr std::uint64_t prgOffset = 4;            // PRG ROM size in 16 KiB units
constexpr std::uint64_t chrOffset = 5;            // CHR ROM size in 8 KiB units
constexpr std::uint64_t flags6Offset = 6;         // mapper low nibble, flag nibble
constexpr std::uint64_t flags7Offset = 7;         // mapper high nibble, format bits
constexpr std::uint64_t tailOffset = 8;           // offsets 8 to 15, zero in a clean header
constexpr std::uint64_t nes20SizeHighOffset = 9;  // NES 2.0: high nibbles of the PRG and CHR sizes
constexpr std::uint64_t inesPaddingOffset = 12;   // offsets 12 to 15, zero in any iNES header
constexpr std::size_t headerSize = 16;
// The four bytes a header write without cleaning puts at prgOffset.
constexpr std::size_t fieldBytesSize = 4;

// Bits of the flag bytes.
constexpr std::uint8_t trainerBit = 0x04;     // in byte 6
constexpr std::uint8_t formatBits = 0x0C;     // in byte 7
constexpr std::uint8_t nes20Format = 0x08;    // formatBits of a NES 2.0 header
constexpr std::uint8_t archaicFormat = 0x04;  // formatBits of an archaic iNES header

using HeaderBytes = std::array<std::uint8_t, headerSize>;

// `header` as cleaning leaves it: the signature at offsets 0 to 3, offsets 4
// to 7 kept, zeros at offsets 8 to 15.
constexpr HeaderBytes CleanedHeader(HeaderBytes header) {
    for (std::size_t i = 0; i < inesSignature.size(); ++i) {
        header[signatureOffset + i] = inesSignature[i];
    }
    for (std::size_t offset = tailOffset; offset < headerSize; ++offset) {
        header[offset] = 0;
    }
    return header;
}

}  // namespace ombrix
