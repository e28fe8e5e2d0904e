#pragma once

#include <string>
#include <vector>

#include "check/check_roms.h"
#include "check/fix_run.h"

namespace ombrix {

// What the collection window says of one checked ROM: the database's game,
// the 16 header bytes on disk, each field that differs, and what the fix
// script would do to the file, from a dry run of the script's own entries
// for it, so the bytes shown are the ones a run would write.
std::string RomDetailText(const CheckedRom& rom);

// The fix script's entries for `roms`, their paths made absolute, as one run
// of entries. Throws Failure when a relative path's folder cannot be found.
std::vector<std::string> FixEntries(const std::vector<CheckedRom>& roms);

// Runs `entries` on a panel of their own, the form's untouched; `dry` writes nothing.
FixRun RunFixEntries(const std::vector<std::string>& entries, bool dry);

}  // namespace ombrix
