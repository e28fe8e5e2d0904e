#pragma once

#include <string>
#include <vector>

#include "check/check_roms.h"
#include "check/fix_run.h"

namespace ombrix {

// What the collection window says of one checked ROM: the database's game
// and its category, the 16 header bytes on disk and those the fix script
// would write, every field of both side by side with the changed ones
// marked, each field that differs from the database, and what the script
// would do to the file. The bytes the fix writes are read back from a dry
// run of the script's own entries for the ROM, so they are the ones a run
// would write; a headerless ROM's are those of a script made with
// --add-headers.
std::string RomDetailText(const CheckedRom& rom);

// The fix script's entries for `roms`, their paths made absolute, as one run
// of entries. Throws Failure when a relative path's folder cannot be found.
std::vector<std::string> FixEntries(const std::vector<CheckedRom>& roms);

// Runs `entries` on a panel of their own, the form's untouched; `dry` writes nothing.
FixRun RunFixEntries(const std::vector<std::string>& entries, bool dry);

}  // namespace ombrix
