#pragma once

#include <string>
#include <vector>

#include "core/file_system.h"
#include "core/prompts.h"

namespace ombrix {

class FieldPanel;

// What the chooser of Create Infosheet lists: text files, by the ".txt" of
// the name it proposes.
inline constexpr const char* infosheetChooserFilter = "Text files";

// The lines of an infosheet for the panel, without line ends: 14, and for an
// NES 2.0 header the lines of its NES 2.0 fields after them. Throws Overflow
// when a size is not a finite number (or a field cannot be read as one).
std::vector<std::string> InfosheetLines(const FieldPanel& panel, const std::string& title);

// Writes the infosheet, each line ended by CR LF, replacing an older text file
// at the path whole (ReplaceWhole: a failure keeps the old file) but never a
// ROM (RefuseToReplaceRom: FileError). From the menu (interactive) the title and the
// path come from the user, whose chooser lists text files (and `title` and
// `path` are not used); nothing is written when no ROM was chosen or the user
// cancels. The panel is only read. Through a dry run the sheet goes into it,
// not into the file.
void WriteInfosheet(const FieldPanel& panel, Prompts& prompts, Interaction interaction,
                    const std::string& title, const std::string& path,
                    FileSystem& files = SystemFiles());

// File, Create Infosheet.
void CreateInfosheetCommand(const FieldPanel& panel, Prompts& prompts);

}  // namespace ombrix
