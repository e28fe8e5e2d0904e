#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ombrix {

// `text` as one word of a POSIX shell command: as it is when no character
// in it means anything to a shell, else in single quotes, or as $'...' with
// escapes when it holds a control character (a line end), so that the
// printed command stays one line and runs as printed.
std::string ShellWord(std::string_view text);

// What the check prints under a fix script it wrote: the command that tries
// every part with --dry-run, then the one that runs them, both with
// `runner` (the name ombrix-run was started by) and the parts in order.
std::string RunCommandLines(const std::string& runner, const std::vector<std::string>& scripts);

// The line that runs the undo script `parts` with `runner`: "Undo it:
// ombrix-run fix.undo.crs", as a run prints it last and the check under its
// "Run it:" line.
std::string UndoCommandLine(const std::string& runner, const std::vector<std::string>& parts);

}  // namespace ombrix
