#pragma once

#include <string>

#include "script/folder_index.h"

namespace ombrix {

class FieldPanel;
class Prompts;

// What the commands of one script run work on: the panel, the prompts the
// file operations take (a script shows none), and the folder of the script
// file, against which relative paths are taken, and the folders the run's
// paths have led through.
struct ScriptContext {
    FieldPanel& panel;
    Prompts& prompts;
    std::string directory;
    FolderIndex folders{};
};

}  // namespace ombrix
