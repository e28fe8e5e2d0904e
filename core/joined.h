#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ombrix {

// `parts` with `separator` between them. Empty parts before the first text
// add no separator, so that a line never starts with one.
std::string Joined(const std::vector<std::string>& parts, std::string_view separator);

}  // namespace ombrix
