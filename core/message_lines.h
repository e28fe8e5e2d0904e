#pragma once

#include <string>
#include <string_view>

namespace ombrix {

// Message texts break their lines with a carriage return alone; message boxes and
// consoles need line feeds. Each carriage return becomes one line feed, and so does a
// CR LF pair (a text read from a file may hold them), so every display shows the same
// lines. For display only: the texts themselves keep their carriage returns.
std::string MessageLines(std::string_view text);

}  // namespace ombrix
