/*
 * Cuts a text at its first space and drops that space, so "A  B" gives "A" and " B".
 */
#include "script/split_at_first_blank.h"

#include "core/failure.h"

namespace ombrix {

SplitText SplitAtFirstBlank(std::string_view text) {
    std::size_t blank = text.find(' ');
    if (blank == std::string_view::npos) {
        throw InvalidArgument("no blank in '" + std::string(text) + "'");
    }
    return {std::string(text.substr(0, blank)), std::string(text.substr(blank + 1))};
}

}  // namespace ombrix
