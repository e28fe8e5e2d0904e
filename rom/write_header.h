#pragma once

#include <string>

#include "core/file_system.h"
#include "core/prompts.h"

namespace ombrix {

class FieldPanel;
struct PanelValues;

// Writes the panel's PRG, CHR, mapper and flag fields into offsets 4 to 7 of
// the file, in place; from the menu (interactive) it first asks whether to clean the
// header too (signature and offsets 8 to 15) and ends with a closing message.
// A question closed without Yes or No writes nothing, leaves the panel as it
// is and returns false; otherwise it returns true.
// Every byte is computed before the file is opened, so a value that cannot be
// converted (Overflow) fails with nothing written and no file created. A
// missing file is created. After the write the panel is reset.
// Through a dry run the bytes go into it, not into the file.
bool WriteHeader(FieldPanel& panel, Prompts& prompts, const std::string& path,
                 Interaction interaction, FileSystem& files = SystemFiles());
// The same from the panel's values as ReadPanel read them, for a caller that
// read them already.
bool WriteHeader(FieldPanel& panel, const PanelValues& values, Prompts& prompts,
                 const std::string& path, Interaction interaction,
                 FileSystem& files = SystemFiles());

enum class SaveOutcome { noRomChosen, refused, cancelled, saved };

// File, Save: checks the CHR, PRG and mapper texts and writes `romPath`.
// Does nothing while no file is chosen.
SaveOutcome SaveCommand(FieldPanel& panel, Prompts& prompts, FileSystem& files = SystemFiles());

}  // namespace ombrix
