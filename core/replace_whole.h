#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/file_system.h"

namespace ombrix {

// Puts `bytes` at `path` whole or not at all. They go into a new file beside
// it, which is synced and renamed over `path`; then the folder is synced. So
// the name holds the old file or the new one, after a crash too, and never a
// cut or a mix. The rename replaces the name itself: a symbolic link there is
// replaced, not followed, and other hard links to the old file keep it.
//
// A failure throws FileError for `path`. Before the rename it removes the new
// file and, where a file had the name, says that it is kept as it was; after
// the rename (the folder could not be synced) it throws FolderNotSynced and
// says that the new file is in place whole.
void ReplaceWhole(FileSystem& files, const std::string& path, std::string_view bytes);

// As above, with the new file's bytes written by `write`, which may also
// refuse the new file (throwing FileError) before it takes the name.
void ReplaceWhole(FileSystem& files, const std::string& path,
                  const std::function<void(OpenFile& file)>& write);

}  // namespace ombrix
