#pragma once

#include <string>

#include "core/file_system.h"

namespace ombrix {

// Gives the ROM at `from` the name `to`, in its folder or in another on the
// same file system, through FileSystem::Move: an existing file is never
// replaced, a symbolic link is not moved, and a file system is not crossed.
// The file is opened first, so only a regular file is renamed and what
// `files` checks on an open (a script's EXPECT) holds for it. Afterwards the
// name `to` must lead to the file opened, or it is moved back and refused;
// then the folders are synced, so the new name lasts a crash.
void RenameRom(const std::string& from, const std::string& to, FileSystem& files = SystemFiles());

}  // namespace ombrix
