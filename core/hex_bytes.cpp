/*
 * Turns bytes into hexadecimal text, high nibble first, building a run from single-byte appends.
 */
#include "core/hex_bytes.h"

namespace ombrix {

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

}  // namespace ombrix
