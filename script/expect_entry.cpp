#include "script/expect_entry.h"

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/failure.h"
#include "core/hex_bytes.h"

namespace ombrix {
namespace {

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

// A length in decimal digits alone, within 64 bits.
std::optional<std::uint64_t> ReadLength(std::string_view text) {
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::uint32_t Crc32Of(const std::array<std::uint8_t, 4>& crc) {
    return static_cast<std::uint32_t>(crc[0]) << 24 | static_cast<std::uint32_t>(crc[1]) << 16 |
           static_cast<std::uint32_t>(crc[2]) << 8 | crc[3];
}

}  // namespace

ExpectEntry ParseExpectEntry(const std::string& argument) {
    std::string_view rest = argument;
    std::string_view crcText = LastWord(rest);
    std::string_view headerText = LastWord(rest);
    ExpectEntry entry;
    std::array<std::uint8_t, 4> crc{};
    if (rest.empty() || !ReadHexBytes(headerText, entry.rom.header) ||
        !ReadHexBytes(crcText, crc)) {
        throw InvalidArgument(
            "EXPECT takes a path, the header as 32 hexadecimal digits and the CRC-32 of the "
            "data as 8");
    }
    entry.path = std::string(rest);
    entry.rom.dataCrc32 = Crc32Of(crc);
    return entry;
}

HeaderEntry ParseHeaderEntry(const std::string& argument) {
    std::string_view rest = argument;
    std::string_view headerText = LastWord(rest);
    HeaderEntry entry;
    if (rest.empty() || !ReadHexBytes(headerText, entry.header)) {
        throw InvalidArgument(
            "HEADER takes a path and the 16 header bytes as 32 hexadecimal digits");
    }
    entry.path = std::string(rest);
    return entry;
}

TrimEntry ParseTrimEntry(const std::string& argument) {
    std::string_view rest = argument;
    std::optional<std::uint64_t> length = ReadLength(LastWord(rest));
    if (rest.empty() || !length) {
        throw InvalidArgument("TRIM takes a path and the length to keep in decimal digits");
    }
    return {std::string(rest), *length};
}

AppendEntry ParseAppendEntry(const std::string& argument) {
    std::string_view rest = argument;
    std::string_view crcText = LastWord(rest);
    std::optional<std::uint64_t> size = ReadLength(LastWord(rest));
    std::string_view cutPath = LastWord(rest);
    std::array<std::uint8_t, 4> crc{};
    if (rest.empty() || cutPath.empty() || !size || !ReadHexBytes(crcText, crc)) {
        throw InvalidArgument(
            "APPEND takes a path, the file of the bytes to put back, their length in decimal "
            "digits and their CRC-32 as 8 hexadecimal digits");
    }
    return {std::string(rest), std::string(cutPath), *size, Crc32Of(crc)};
}

}  // namespace ombrix
