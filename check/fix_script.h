#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "check/check_roms.h"

namespace ombrix {

struct FixScript {
    // The text of each script file; most checks need one.
    std::vector<std::string> parts;
    std::size_t fixes = 0;    // ROMs the script fixes
    std::size_t leftOut = 0;  // ROMs that differ, with a REM entry saying why not
};

// The script that gives every ROM to fix the database's iNES fields: OPEN, a
// SET for each field that differs, SAVE; the paths of `roms` as they are
// written, so absolute. A ROM it cannot fix gets a
// REM entry saying why. Each part holds at most `maxEntries` entries and
// never splits one ROM's commands.
FixScript WriteFixScript(const std::vector<CheckedRom>& roms, const std::string& databaseName,
                         std::size_t maxEntries);

}  // namespace ombrix
