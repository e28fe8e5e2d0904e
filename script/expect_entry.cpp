/*
 * Takes an EXPECT argument apart from its end: the CRC word comes off first, then the header word,
 * and what is left is the path. Each split shortens the same view, so the order of the two calls
 * decides which word is which. One exception answers a missing path, a wrong digit count and a
 * character that is no digit.
 */
#include "script/expect_entry.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "core/failure.h"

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

// Exactly 2 * bytes.size() hexadecimal digits, high first.
bool ReadHex(std::string_view text, std::span<std::uint8_t> bytes) {
    if (text.size() != 2 * bytes.size()) {
        return false;
    }
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::optional<unsigned> high = HexDigit(text[2 * i]);
        std::optional<unsigned> low = HexDigit(text[2 * i + 1]);
        if (!high || !low) {
            return false;
        }
        // "4E" gives 4 << 4 | 14, which is 78.
        bytes[i] = static_cast<std::uint8_t>(*high << 4 | *low);
    }
    return true;
}

// Splits off the last word; the rest keeps no blanks at its end.
std::string_view LastWord(std::string_view& text) {
    std::size_t blank = text.find_last_of(' ');
    if (blank == std::string_view::npos) {
        std::string_view word = text;
        text = {};
        return word;
    }
    std::string_view word = text.substr(blank + 1);
    // With only blanks before the word, the search gives npos and npos + 1 wraps to 0, so the rest
    // is empty and the caller sees no path.
    text = text.substr(0, text.find_last_not_of(' ', blank) + 1);
    if (text.find_first_not_of(' ') == std::string_view::npos) {
        text = {};
    }
    return word;
}

}  // namespace

ExpectEntry ParseExpectEntry(const std::string& argument) {
    std::string_view rest = argument;
    std::string_view crcText = LastWord(rest);
    std::string_view headerText = LastWord(rest);
    ExpectEntry entry;
    std::array<std::uint8_t, 4> crc{};
    if (rest.empty() || !ReadHex(headerText, entry.rom.header) || !ReadHex(crcText, crc)) {
        throw InvalidArgument(
            "EXPECT takes a path, the header as 32 hexadecimal digits and the CRC-32 of the "
            "data as 8");
    }
    entry.path = std::string(rest);
    // The first two digits are the highest byte: "0000012C" gives 300. The casts widen each byte
    // before its shift.
    entry.rom.dataCrc32 = static_cast<std::uint32_t>(crc[0]) << 24 |
                          static_cast<std::uint32_t>(crc[1]) << 16 |
                          static_cast<std::uint32_t>(crc[2]) << 8 | crc[3];
    return entry;
}

}  // namespace ombrix
