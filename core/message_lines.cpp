/*
 * Copies a text character by character, turning its carriage returns into line feeds.
 */
#include "core/message_lines.h"

namespace ombrix {

std::string MessageLines(std::string_view text) {
    std::string lines;
    lines.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') {
            lines += text[i];
            continue;
        }
        lines += '\n';
        // Skips the line feed of a pair, which would otherwise give an empty line.
        if (i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
        }
    }
    return lines;
}

}  // namespace ombrix
