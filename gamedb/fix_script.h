#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "gamedb/check_rom.h"

namespace ombrix {

// A ROM file as the check saw it; the path absolute.
struct CheckedRom {
    std::string path;
    CheckResult result;
};

struct FixScript {
    // The text of each script file; most checks need one.
    std::vector<std::string> parts;
    std::size_t fixes = 0;    // ROMs the script fixes
    std::size_t leftOut = 0;  // ROMs that differ, with a REM entry saying why not
};

// The script that gives every ROM that differs the database's iNES fields:
// OPEN, a SET for each field that differs, SAVE. A ROM it cannot fix gets a
// REM entry saying why. Each part holds at most `maxEntries` entries and
// never splits one ROM's commands.
FixScript WriteFixScript(const std::vector<CheckedRom>& roms, const std::string& databaseName,
                         std::size_t maxEntries);

}  // namespace ombrix
