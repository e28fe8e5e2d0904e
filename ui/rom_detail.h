#pragma once

#include <string>
#include <vector>

#include "check/check_roms.h"
#include "check/fix_run.h"
#include "check/fix_script.h"

namespace ombrix {

// What the collection window says of one checked ROM: the database's game
// and its category, the 16 header bytes on disk and those the fix script
// would write, every field of both side by side with the changed ones
// marked, each field that differs from the database, and what the script
// would do to the file. The bytes the fix writes are read back from a dry
// run of the script's own entries for the ROM, so they are the ones a run
// would write; a headerless ROM's are those of a script made with
// --add-headers.
// With `trim`, the fix cuts the bytes after the game's data first.
std::string RomDetailText(const CheckedRom& rom, bool trim = false);

// The fix script's entries for `roms` cut per ROM, their paths made
// absolute, for RunFixBlocks: what Fix Selected runs and the pane runs dry.
// `addHeaders` and `trim` as the command line's --add-headers and --trim.
// Throws Failure when a relative path's folder cannot be found.
FixBlocks FixBlocksFor(std::vector<CheckedRom> roms, bool addHeaders, bool trim = false);

}  // namespace ombrix
