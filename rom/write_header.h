#pragma once

#include <functional>
#include <string>

#include "core/file_system.h"
#include "core/prompts.h"
#include "panel/save_plan.h"

namespace ombrix {

class FieldPanel;

// Writes the planned header into the file, in place: opens it (a missing file
// is created), reads its NES 2.0 marker where the plan leaves the choice to
// it, writes offsets 4 to 15 and, with `clean`, the signature in front, and
// closes it. Nothing of the panel is read or changed. A planned value that
// failed is thrown before the file is opened where the panel's format needs
// it; an as-loaded panel that only an NES 2.0 target can hold fails without
// creating a file when the target is not NES 2.0. Through a dry run the
// bytes go into it, not into the file.
SavedAs WritePlannedHeader(const SavePlan& plan, const std::string& path, bool clean,
                           FileSystem& files = SystemFiles());

// A save of the panel as planned: from the menu (interactive) it first asks
// whether to clean the header too (signature and offsets 8 to 15) and ends
// with a closing message. A question closed without Yes or No writes
// nothing, leaves the panel as it is and returns false; otherwise it returns
// true. After the write the panel is reset.
bool WriteHeader(FieldPanel& panel, const SavePlan& plan, Prompts& prompts, const std::string& path,
                 Interaction interaction, FileSystem& files = SystemFiles());

// `stopped`: the caller's own check before the write said no, and why.
enum class SaveOutcome { noRomChosen, headerless, refused, stopped, cancelled, saved };

// What a window checks and asks after Save's checks, before its question;
// false stops the save.
using BeforeSaving = std::function<bool()>;

// File, Save: refuses a file that has no header (see RefuseHeaderless; the
// caller may know why in `knownHeaderless`) and a plan whose CHR, PRG or
// mapper text the checks refuse, lets the caller check what it knows, and
// writes the plan's `romPath` as planned. Does nothing while no file is chosen.
SaveOutcome SaveCommand(FieldPanel& panel, const SavePlan& plan, Prompts& prompts,
                        FileSystem& files = SystemFiles(), const std::string& knownHeaderless = "",
                        const BeforeSaving& beforeSaving = {});

}  // namespace ombrix
