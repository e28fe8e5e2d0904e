/*
 * Words the reports on script entries and escapes text for printing on one line. EntryLabel copies
 * control characters as they are; escaping them is left to a separate PrintableLine call.
 */
#include "script/entry_text.h"

#include "core/hex_bytes.h"

namespace ombrix {
namespace {

constexpr std::size_t shownLength = 100;

}  // namespace

std::string EntryLabel(std::size_t number, std::string_view entry) {
    std::string label = "entry " + std::to_string(number) + ", ";
    // Exactly 100 characters are shown whole; 101 become the first 100 and three dots.
    if (entry.size() <= shownLength) {
        return label + std::string(entry);
    }
    return label + std::string(entry.substr(0, shownLength)) + "...";
}

std::string MalformedEntryReason(std::size_t number, std::string_view entry) {
    if (entry.empty()) {
        return "entry " + std::to_string(number) +
               ": an empty entry (a blank line, or nothing between two commas)";
    }
    return EntryLabel(number, entry) + ": a command word needs a blank and an argument after it";
}

std::string PrintableLine(std::string_view text) {
    std::string line;
    line.reserve(text.size());
    for (char c : text) {
        // Where char is signed, 0xE9 would be negative and pass the test below 0x20; as unsigned,
        // bytes from 0x80 up are copied unchanged, which keeps UTF-8 names readable.
        auto byte = static_cast<unsigned char>(c);
        // The backslash is escaped too, so that a name holding "\x0A" shows
        // otherwise than one holding a line feed.
        if (c == '\\') {
            line += "\\\\";
        } else if (byte < 0x20 || byte == 0x7F) {
            line += "\\x";
            AppendHexByte(line, byte);
        } else {
            line += c;
        }
    }
    return line;
}

}  // namespace ombrix
