/*
 * Turns a game's label into folders and a file name, or into the reason why it gives none. The
 * label is decoded first, so that the checks see the characters the name would really have; then
 * it is split at each backslash, and a part is stored only once it has passed. A refusal empties
 * what was gathered, so no half-built path stands beside a reason.
 */
#include "gamedb/game_file_name.h"

#include <string_view>

namespace ombrix {
namespace {

constexpr std::size_t longestName = 255;

// The one entity the author writes in a comment, which no XML reader decodes there.
std::string AmpersandsRead(std::string_view text) {
    std::string read;
    constexpr std::string_view ampersand = "&amp;";
    // Goes on behind each entity it replaced, so nothing is decoded twice: "&amp;amp;" reads as
    // "&amp;".
    for (std::size_t i = 0; i < text.size();) {
        if (text.substr(i, ampersand.size()) == ampersand) {
            read += '&';
            i += ampersand.size();
        } else {
            read += text[i++];
        }
    }
    return read;
}

bool IsControl(char c) {
    // A plain char may be signed; a UTF-8 byte such as 0xC3 would then be negative and pass for a
    // control character.
    auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

// Why `part` of the label cannot be a file or folder name; "" when it can.
std::string PartRefused(const std::string& part) {
    if (part.empty()) {
        return "an empty part";
    }
    if (part == "." || part == "..") {
        return "the part \"" + part + "\", which would lead out of its folder";
    }
    if (part.find('/') != std::string::npos) {
        return "a \"/\" in \"" + part + "\", where only \"\\\" separates folders";
    }
    for (char c : part) {
        if (IsControl(c)) {
            return "a control character in \"" + part + "\"";
        }
    }
    if (part.size() > longestName) {
        return "a part longer than the " + std::to_string(longestName) + " bytes a name may have";
    }
    return "";
}

bool StartsWithDrive(std::string_view label) {
    return label.size() >= 2 && label[1] == ':' &&
           ((label[0] >= 'A' && label[0] <= 'Z') || (label[0] >= 'a' && label[0] <= 'z'));
}

}  // namespace

GameFileName FileNameOf(const GameEntry& entry) {
    GameFileName file;
    std::string label = AmpersandsRead(entry.label);
    auto refuse = [&](const std::string& why) {
        file.folders.clear();
        file.name.clear();
        file.refused = "the database's name \"" + label + "\" is no file name to give: " + why;
        return file;
    };
    if (label.empty()) {
        file.refused = "the database gives the game no name";
        return file;
    }
    if (label.front() == '\\' || label.front() == '/' || StartsWithDrive(label)) {
        return refuse("it is absolute");
    }
    std::size_t start = 0;
    for (;;) {
        std::size_t end = label.find('\\', start);
        // For the last part `end` is npos, and substr takes all that is left. A label that ends in
        // a backslash leaves an empty part here, which is refused.
        std::string part = label.substr(start, end == std::string::npos ? end : end - start);
        if (std::string why = PartRefused(part); !why.empty()) {
            return refuse(why);
        }
        if (end == std::string::npos) {
            file.name = part;
            break;
        }
        file.folders.push_back(part);
        start = end + 1;
    }
    constexpr std::string_view extension = ".nes";
    // The name must be longer than the extension, so ".nes" alone is refused; so is ".NES", as
    // case counts.
    if (file.name.size() <= extension.size() || !file.name.ends_with(extension)) {
        return refuse("it does not end in \".nes\", which a check looks for");
    }
    return file;
}

}  // namespace ombrix
