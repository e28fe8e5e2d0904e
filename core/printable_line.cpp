#include "core/printable_line.h"

#include <cstdint>

#include "core/character_class.h"
#include "core/hex_bytes.h"

namespace ombrix {

std::string PrintableLine(std::string_view text) {
    std::string line;
    line.reserve(text.size());
    for (char c : text) {
        auto byte = static_cast<std::uint8_t>(c);
        // The backslash is escaped too, so that a name holding "\x0A" shows
        // otherwise than one holding a line feed.
        if (c == '\\') {
            line += "\\\\";
        } else if (IsControlByte(byte)) {
            line += "\\x";
            AppendHexByte(line, byte);
        } else {
            line += c;
        }
    }
    return line;
}

std::string OneLineText(std::string_view text) {
    std::string line;
    line.reserve(text.size());
    for (char c : text) {
        auto byte = static_cast<std::uint8_t>(c);
        if (IsControlByte(byte)) {
            line += "\\x";
            AppendHexByte(line, byte);
        } else {
            line += c;
        }
    }
    return line;
}

}  // namespace ombrix
