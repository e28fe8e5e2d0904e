/*
 * Turns the checked ROMs into script text, then writes the parts to disk under a lock. File errors
 * raised while locking, looking or writing come back in the result instead of being thrown, and
 * the script's counts are filled in either way.
 */
#include "check/fix_script_files.h"

#include <filesystem>

#include "check/rom_paths.h"
#include "core/failure.h"
#include "core/file_lock.h"
#include "core/file_system.h"
#include "script/run_script.h"
#include "script/script_parts.h"

namespace ombrix {

FixScriptFiles WriteFixScriptFiles(const std::string& path, const std::vector<CheckedRom>& roms,
                                   const GameDatabase& database, FileSystem& fileSystem,
                                   bool addHeaders, bool trim) {
    std::vector<CheckedRom> toFix;
    for (const CheckedRom& rom : roms) {
        if (InScript(rom, trim)) {
            toFix.push_back(rom);
            // Only the copy's path changes; an absolute one means the same file from whatever
            // folder the script is run.
            toFix.back().path = AbsolutePath(rom.path);
        }
    }
    std::string name = std::filesystem::path(database.path()).filename().string();
    if (!database.date().empty()) {
        name += " (" + database.date() + ")";
    }
    FixScriptFiles files;
    files.script = WriteFixScript(toFix, name, maxScriptEntries, NewCheckId(), addHeaders, trim);
    try {
        // One check at a time looks for stale parts and writes its own, so
        // that no two checks leave a script made of parts of both.
        FileLock lock = LockParts(path);
        // The lock lives to the end of the try block, so it covers both this look and the write
        // below.
        files.stale = StaleParts(path, files.script.parts.size(), fileSystem);
        if (!files.stale.empty()) {
            return files;
        }
        files.written = WriteScriptParts(path, files.script.parts, fileSystem, "a fix script");
    } catch (const FolderNotSynced& failure) {
        files.failure = failure.text();
        files.inPlace = true;
    } catch (const FileError& failure) {
        files.failure = failure.text();
    }
    return files;
}

}  // namespace ombrix
