#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ombrix {

// `text` for a line a user reads: a text longer than `maxBytes` ends in "…"
// after as many of its bytes as fit, never inside a UTF-8 character, so that
// a name of a megabyte gives a line, not a screenful (or a script line the
// runner refuses).
std::string CutForDisplay(std::string_view text, std::size_t maxBytes);

// The cut names and values get: far more than any real one needs.
inline constexpr std::size_t shownNameBytes = 200;

}  // namespace ombrix
