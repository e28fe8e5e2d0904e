#pragma once

#include <cstdint>
#include <limits>

namespace ombrix {

// Where sizes from a header are added and multiplied: a result too large for
// 64 bits is `saturated`, a size beyond any file, rather than a small one
// that wrapped around.
inline constexpr std::uint64_t saturated = std::numeric_limits<std::uint64_t>::max();

constexpr std::uint64_t SaturatingSum(std::uint64_t a, std::uint64_t b) {
    return a > saturated - b ? saturated : a + b;
}

constexpr std::uint64_t SaturatingProduct(std::uint64_t a, std::uint64_t b) {
    return b != 0 && a > saturated / b ? saturated : a * b;
}

}  // namespace ombrix
