#pragma once

#include <string>
#include <string_view>

namespace ombrix {

// `text` for one line of a terminal, the one rule for every path and text a
// user gave that is printed: control characters (a NUL, a line end inside a
// quoted entry) as \xHH, a backslash as \\.
std::string PrintableLine(std::string_view text);

// `text` for one line and nothing more: control characters as \xHH, every
// other byte as it is, for a text shown as its source wrote it.
std::string OneLineText(std::string_view text);

}  // namespace ombrix
