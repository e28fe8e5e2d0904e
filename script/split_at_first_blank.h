#pragma once

#include <string>
#include <string_view>

namespace ombrix {

struct SplitText {
    std::string head;  // before the first blank
    std::string tail;  // everything after it, unchanged
};

// Splits a text at its first blank (character 32). Throws InvalidArgument when
// the text holds no blank.
SplitText SplitAtFirstBlank(std::string_view text);

}  // namespace ombrix
