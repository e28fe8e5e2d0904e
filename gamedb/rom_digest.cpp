/*
 * Converts a SHA-1 digest between its 20 bytes and 40 hexadecimal digits.
 */
#include "gamedb/rom_digest.h"

#include <charconv>

#include "core/hex_bytes.h"

namespace ombrix {

std::optional<Sha1Digest> ParseSha1(std::string_view hex) {
    Sha1Digest digest{};
    if (hex.size() != 2 * digest.size()) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < digest.size(); ++i) {
        const char* first = hex.data() + 2 * i;
        // from_chars stops at a bad second digit and still succeeds with the first, so "5g" is
        // caught by the end test.
        auto [end, error] = std::from_chars(first, first + 2, digest[i], 16);
        if (error != std::errc() || end != first + 2) {
            return std::nullopt;
        }
    }
    return digest;
}

std::string Sha1Text(const Sha1Digest& digest) {
    return HexBytes(digest);
}

}  // namespace ombrix
