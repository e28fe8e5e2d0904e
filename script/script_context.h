#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "script/expect_entry.h"
#include "script/folder_index.h"

namespace ombrix {

class DryRun;
class FieldPanel;
struct RunPlanning;
class FileSystem;
class PlannedFiles;
class Prompts;

// What the commands of one script run work on: the panel, the prompts the
// file operations take (a script shows none), the folder against which
// relative paths are taken, and the folders the run's paths have led through.
// A command that fails leaves its reason here.
struct ScriptContext {
    FieldPanel& panel;
    Prompts& prompts;
    std::string directory;
    FolderIndex folders{};
    std::string failure = {};  // the last failure's text, with the path and the system's reason
    // A dry run writes into this instead of the files, and says what each
    // command did in `done`.
    DryRun* dryRun = nullptr;
    std::string done = {};
    // The files of a run that is no dry run; the system's when null.
    FileSystem* files = nullptr;
    // The file the last EXPECT checked; the later commands on its path must reach it.
    std::optional<ExpectedFile> expected = {};
    // A dry run that plans the run before it: every write to a ROM is noted
    // here, and an EXPECT takes the CRC-32 it is given without reading the data.
    RunPlanning* planning = nullptr;
    // A run whose writes were planned: told each entry as it starts, so a
    // write the plan did not note is refused.
    PlannedFiles* planned = nullptr;
    std::size_t script = 0;  // which of the run's scripts runs, from 0
};

}  // namespace ombrix
