#include "gamedb/game_entry.h"

#include <string_view>

#include "core/cut_for_display.h"

namespace ombrix {

bool SameFields(const GameEntry& a, const GameEntry& b) {
    // Copies, so that a field added later is compared without a word here.
    GameEntry left = a;
    GameEntry right = b;
    left.label.clear();
    right.label.clear();
    left.line = right.line = 0;
    return left == right;
}

namespace {

// Comments are not entity-decoded by XML readers; the author wrote "&amp;" for "&".
std::string AmpersandsRead(std::string_view text) {
    std::string shown;
    constexpr std::string_view ampersand = "&amp;";
    for (std::size_t i = 0; i < text.size();) {
        if (text.substr(i, ampersand.size()) == ampersand) {
            shown += '&';
            i += ampersand.size();
        } else {
            shown += text[i++];
        }
    }
    return shown;
}

}  // namespace

std::string DisplayName(const GameEntry& entry) {
    std::string_view name = entry.label;
    name = name.substr(name.find_last_of('\\') + 1);
    constexpr std::string_view extension = ".nes";
    if (name.size() > extension.size() && name.ends_with(extension)) {
        name.remove_suffix(extension.size());
    }
    return CutForDisplay(AmpersandsRead(name), shownNameBytes);
}

std::string Category(const GameEntry& entry) {
    std::string_view label = entry.label;
    std::size_t end = label.find('\\');
    if (end == std::string_view::npos) {
        return "";
    }
    return CutForDisplay(AmpersandsRead(label.substr(0, end)), shownNameBytes);
}

}  // namespace ombrix
