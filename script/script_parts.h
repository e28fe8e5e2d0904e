#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/file_lock.h"
#include "core/file_system.h"

namespace ombrix {

// A script too long for one file comes in parts: "fix.crs", then
// "fix-2.crs", "fix-3.crs". The name of part `part` (from 0) of `path`.
std::string PartPath(const std::string& path, std::size_t part);

// Every file named as a part of `path` beyond its first `parts`, whatever
// gaps lie between them: the folder is listed, not probed part by part. A
// name is a part whatever it holds (a dangling link too), since a run that
// takes the parts by name would take it. Throws FileError when the folder
// cannot be listed (a missing folder holds no parts).
std::vector<std::string> StaleParts(const std::string& path, std::size_t parts,
                                    FileSystem& fileSystem);

// Writes `parts` to `path` and the part names after it; returns the names.
// A script of one part replaces an older file whole. A script of several is
// one set: every part is written beside its name and synced before the first
// takes the place of an older part, so a refusal (a full disk, a size limit)
// leaves every older part as it was, never new parts beside old ones. No
// part replaces a ROM (RefuseToReplaceRom, naming `writer`). Throws
// FileError, FolderNotSynced once every part has its name.
std::vector<std::string> WriteScriptParts(const std::string& path,
                                          const std::vector<std::string>& parts,
                                          FileSystem& fileSystem, const std::string& writer);

// The lock beside the first part, "fix.crs.lock", held while parts are
// looked for and written, so that no two writers leave a set made of both.
FileLock LockParts(const std::string& path);

}  // namespace ombrix
