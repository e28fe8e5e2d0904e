#include "core/cut_for_display.h"

namespace ombrix {
namespace {

constexpr std::string_view ellipsis = "\u2026";

bool ContinuesCharacter(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

std::string CutForDisplay(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) {
        return std::string(text);
    }
    std::size_t end = maxBytes > ellipsis.size() ? maxBytes - ellipsis.size() : 0;
    // A cut before a continuation byte would split the character it belongs to.
    while (end > 0 && ContinuesCharacter(text[end])) {
        --end;
    }
    return std::string(text.substr(0, end)) + std::string(ellipsis);
}

}  // namespace ombrix
