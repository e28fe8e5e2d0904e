#pragma once

#include <string>
#include <vector>

namespace ombrix {

class FieldPanel;
class Prompts;

// How a script run ended.
enum class ScriptOutcome {
    ranThrough,  // every entry ran
    halted,      // a command failed: "Script error, execution halted." with its number
    aborted,     // "Script error, commands aborted.": unreadable, too long, or a malformed entry
};

// The most entries a script file may hold.
constexpr std::size_t maxScriptEntries = 1000;

// Runs entries 1 to entries.size() in order and stops at the first that
// fails, after its message. Relative paths are taken in `directory`.
ScriptOutcome RunScriptLines(FieldPanel& panel, Prompts& prompts,
                             const std::vector<std::string>& entries, const std::string& directory);

// Reads the whole script file (at most 1000 entries) and runs it.
ScriptOutcome RunScriptFile(FieldPanel& panel, Prompts& prompts, const std::string& path);

// File, Run Script: asks for a ".crs" file and runs it.
void RunScriptCommand(FieldPanel& panel, Prompts& prompts);

}  // namespace ombrix
