#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ombrix {

// What stands between the two paths of a RENAME entry: both may hold blanks,
// so a word between them could not tell where one ends.
inline constexpr std::string_view renameArrow = " -> ";

// The argument of a RENAME entry: the file's path, the arrow, its new path.
struct RenameEntry {
    std::string from;
    std::string to;
};

// Throws InvalidArgument unless the arrow stands in it once, between two paths.
RenameEntry ParseRenameEntry(const std::string& argument);

// "RENAME FROM -> TO" as one line of a script; nothing when a path holds the
// arrow or cannot be spelled in an entry.
std::optional<std::string> RenameLine(const std::string& from, const std::string& to);

}  // namespace ombrix
