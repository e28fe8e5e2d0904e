#pragma once

#include <string>

#include "check/check_roms.h"

namespace ombrix {

// What the collection window says of one checked ROM: the database's game,
// the 16 header bytes on disk, each field that differs, and what the fix
// script would do to the file, from a dry run of the script's own entries
// for it, so the bytes shown are the ones a run would write.
std::string RomDetailText(const CheckedRom& rom);

}  // namespace ombrix
