#pragma once

#include <array>
#include <cstdint>

namespace ombrix {

// Byte offsets of the iNES header that the program touches.
constexpr std::uint64_t signatureOffset = 0;
constexpr std::uint64_t prgOffset = 4;
constexpr std::uint64_t tailOffset = 8;
constexpr std::size_t headerSize = 16;

// "NES" and the byte 1A that open an iNES file.
constexpr std::array<std::uint8_t, 4> signatureBytes{0x4E, 0x45, 0x53, 0x1A};
// Offsets 8 to 15 as cleaning leaves them.
constexpr std::array<std::uint8_t, 8> cleanTailBytes{};

}  // namespace ombrix
