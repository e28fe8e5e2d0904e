#pragma once

#include <string>
#include <vector>

#include "check/check_roms.h"
#include "check/fix_script.h"
#include "core/file_system.h"
#include "gamedb/game_database.h"

namespace ombrix {

// What writing a fix script came to.
struct FixScriptFiles {
    FixScript script;
    std::vector<std::string> written;  // the files, the first part first
    // Parts of an earlier, longer script that would be left beside the new
    // one; then nothing was written.
    std::vector<std::string> stale;
    std::string failure;  // why a file could not be written; "" when none failed
    // The failure came after every part took its name (the folder could not
    // be synced): the script is there whole, but a crash may yet lose it.
    bool inPlace = false;
};

// Writes the fix script for `roms` to `path`, a longer one in parts beside it
// ("fix.crs", "fix-2.crs", ...), each of at most the entries a script may
// hold. The parts of an earlier script are the user's files: the check names
// them rather than remove them, and writes nothing, so no folder holds a
// script whose parts come from two checks. Each part replaces an older file
// whole or not at all (ReplaceWhole) through `fileSystem`. A ROM is never
// written over (RefuseToReplaceRom). `addHeaders` and `trim` as for WriteFixScript.
FixScriptFiles WriteFixScriptFiles(const std::string& path, const std::vector<CheckedRom>& roms,
                                   const GameDatabase& database,
                                   FileSystem& fileSystem = SystemFiles(), bool addHeaders = false,
                                   bool trim = false);

}  // namespace ombrix
