#include "core/hex_bytes.h"

#include <optional>

namespace ombrix {
namespace {

std::optional<unsigned> HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return static_cast<unsigned>(c - '0');
    }
    if (c >= 'A' && c <= 'F') {
        return static_cast<unsigned>(c - 'A' + 10);
    }
    if (c >= 'a' && c <= 'f') {
        return static_cast<unsigned>(c - 'a' + 10);
    }
    return std::nullopt;
}

}  // namespace

void AppendHexByte(std::string& text, std::uint8_t byte) {
    static constexpr char digits[] = "0123456789ABCDEF";
    text += digits[byte >> 4];
    text += digits[byte & 0x0F];
}

std::string HexBytes(std::span<const std::uint8_t> bytes, std::string_view separator) {
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // The separator goes before every byte but the first, so none trails.
        if (i > 0) {
            text += separator;
        }
        AppendHexByte(text, bytes[i]);
    }
    return text;
}

bool ReadHexBytes(std::string_view text, std::span<std::uint8_t> bytes) {
    if (text.size() != 2 * bytes.size()) {
        return false;
    }
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::optional<unsigned> high = HexDigit(text[2 * i]);
        std::optional<unsigned> low = HexDigit(text[2 * i + 1]);
        if (!high || !low) {
            return false;
        }
        bytes[i] = static_cast<std::uint8_t>(*high << 4 | *low);
    }
    return true;
}

}  // namespace ombrix
