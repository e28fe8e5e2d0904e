/*
 * Text helpers that work byte by byte, whatever the locale. Positions from callers count from 1
 * and are checked before they become unsigned offsets from 0, since a start of 0 would otherwise
 * wrap to a huge offset.
 */
#include "core/text_ops.h"

#include "core/failure.h"

namespace ombrix {

std::string TrimmedText(std::string_view text) {
    std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return "";
    }
    std::size_t last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

std::string UpperCaseText(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return upper;
}

std::string SubText(std::string_view text, TextPosition start, TextPosition length) {
    if (start < 1) {
        throw InvalidArgument("start position below 1");
    }
    if (length < 0) {
        throw InvalidArgument("negative length");
    }
    auto offset = static_cast<std::size_t>(start - 1);
    // substr throws for an offset beyond the size, so such a start must return first.
    if (offset >= text.size()) {
        return "";
    }
    // substr stops at the end by itself: "abc" from 2 with length 10 gives "bc".
    return std::string(text.substr(offset, static_cast<std::size_t>(length)));
}

TextPosition FindText(TextPosition start, std::string_view text, std::string_view sought) {
    if (start < 1) {
        throw InvalidArgument("start position below 1");
    }
    // Tested before the end check, so start 9 in "abc" gives 9, not 0.
    if (sought.empty()) {
        return start;
    }
    auto offset = static_cast<std::size_t>(start - 1);
    if (offset >= text.size()) {
        return 0;
    }
    std::size_t found = text.find(sought, offset);
    // Counts from the beginning of `text`, not from `start`: "c" in "abcabc" from 4 is found at
    // offset 5 and gives 6.
    return found == std::string_view::npos ? 0 : static_cast<TextPosition>(found) + 1;
}

TextPosition TextLength(std::string_view text) {
    return static_cast<TextPosition>(text.size());
}

bool ExactEquals(std::string_view a, std::string_view b) {
    return a == b;
}

}  // namespace ombrix
