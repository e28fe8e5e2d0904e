#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

namespace ombrix {

// "NES" and the byte 1A that open an iNES file. Header writes put it at offset
// 0; an infosheet never replaces a file that starts with it.
constexpr std::array<std::uint8_t, 4> inesSignature{0x4E, 0x45, 0x53, 0x1A};

// Whether `bytes`, read from the start of a file, begin with the signature.
inline bool StartsWithInesSignature(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= inesSignature.size() &&
           std::equal(inesSignature.begin(), inesSignature.end(), bytes.begin());
}

}  // namespace ombrix
