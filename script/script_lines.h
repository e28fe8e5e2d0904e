#pragma once

#include <optional>
#include <string>

namespace ombrix {

// A script entry as one line of a file that a run reads back as that entry.
// Commas and line ends end an entry unless it is enclosed in double quotes,
// which it then cannot contain, and blanks at the end of an entry are
// dropped: some paths cannot be written as one, and then there is nothing.
std::optional<std::string> EntryLine(const std::string& text);

// A remark as one line: it can always be written, since the characters that
// would spoil it are replaced.
std::string RemarkLine(std::string text);

}  // namespace ombrix
