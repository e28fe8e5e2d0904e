#include "gamedb/rom_digest.h"

#include <charconv>

namespace ombrix {

std::optional<Sha1Digest> ParseSha1(std::string_view hex) {
    Sha1Digest digest{};
    if (hex.size() != 2 * digest.size()) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < digest.size(); ++i) {
        const char* first = hex.data() + 2 * i;
        auto [end, error] = std::from_chars(first, first + 2, digest[i], 16);
        if (error != std::errc() || end != first + 2) {
            return std::nullopt;
        }
    }
    return digest;
}

std::string Sha1Text(const Sha1Digest& digest) {
    constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    for (std::uint8_t byte : digest) {
        text += digits[byte >> 4];
        text += digits[byte & 0x0F];
    }
    return text;
}

}  // namespace ombrix
