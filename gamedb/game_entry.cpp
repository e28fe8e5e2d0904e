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

std::string DisplayName(const GameEntry& entry) {
    std::string_view name = entry.label;
    name = name.substr(name.find_last_of('\\') + 1);
    constexpr std::string_view extension = ".nes";
    if (name.size() > extension.size() && name.ends_with(extension)) {
        name.remove_suffix(extension.size());
    }
    // Comments are not entity-decoded by XML readers; the author wrote "&amp;" for "&".
    std::string shown;
    constexpr std::string_view ampersand = "&amp;";
    for (std::size_t i = 0; i < name.size();) {
        if (name.substr(i, ampersand.size()) == ampersand) {
            shown += '&';
            i += ampersand.size();
        } else {
            shown += name[i++];
        }
    }
    return CutForDisplay(shown, shownNameBytes);
}

}  // namespace ombrix
