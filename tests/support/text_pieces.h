#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>

namespace ombrix::testing {

// How often `part` stands in `text`, overlapping ones too: a report's lines
// or a script's words counted.
inline std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// Bytes written as numbers, for a file's expected content.
inline std::string Bytes(std::initializer_list<int> values) {
    std::string bytes;
    for (int value : values) {
        bytes += static_cast<char>(value);
    }
    return bytes;
}

}  // namespace ombrix::testing
