#pragma once

#include <optional>
#include <string>
#include <vector>

#include "check/check_roms.h"
#include "core/file_system.h"

namespace ombrix {

// Where the ROMs the check found are to go by the database's names.
struct NameAim {
    // Below this folder (absolute, every link followed), each in its game's
    // folders; else each in its own folder.
    std::optional<std::string> dest;
    // Each is given the database's name for its game; else only `unh` renames.
    bool databaseNames = true;
    // A ROM without a header after its fix, which it has or which its fix
    // takes off, ends in ".unh" (as sets that keep none name them), not ".nes".
    bool unh = false;
    // Whether the fix script gives headerless ROMs a header (--add-headers).
    bool headersGiven = false;
    // Whether it cuts what follows a game's data (--trim), which can be all
    // that kept a header from coming off.
    bool trimmed = false;
};

// Aims every ROM that holds a game at the database's file name for it
// (".unh" for one without a header after its fix, with `unh` or where it
// ends in ".unh" already), or with only `unh`, a ROM without a header after
// its fix at its own name ending in ".unh"
// (renameTo, with the folders to make first), or says why not
// (renameLeftOut): a name FileNameOf refuses; one another file has, or that
// two ROMs of the check want; one the system would refuse for its length
// (NewNameTooLong); a folder below DEST that is a file, or a link
// or lies through one; DEST on another file system than the ROM. A ROM
// already so named is left as it is; a name in other letter case alone is no
// other file's. Looks at the files through `files`, and changes none.
void AimNames(std::vector<CheckedRom>& roms, const NameAim& aim, FileSystem& files = SystemFiles());

}  // namespace ombrix
