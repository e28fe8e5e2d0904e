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

// The script that gives every ROM that differs the database's iNES fields:
// OPEN, a SET for each field that differs, SAVE. A ROM it cannot fix gets a
// REM entry saying why. Each part holds at most `maxEntries` entries and
// never splits one ROM's commands; most checks need one part.
std::vector<std::string> FixScriptParts(const std::vector<CheckedRom>& roms,
                                        const std::string& databaseName, std::size_t maxEntries);

}  // namespace ombrix
