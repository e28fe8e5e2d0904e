#pragma once

#include <cstddef>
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

// The name the new file has beside `path` until it takes path's place (and,
// where the system makes it without a name, once it is whole): hidden, after
// the file it replaces, cut to 200 bytes so that the tail still fits into a
// folder entry, then `tail`, nameBesideTail letters drawn at random.
inline constexpr std::size_t nameBesideTail = 8;
std::string NameBeside(const std::string& path, std::string_view tail);
// Whether `name`, a name in a folder, is one NameBeside gives for a file named `base`.
bool NamedBeside(std::string_view name, std::string_view base);

// Why the system would refuse `path` for its length alone: "" when it takes
// it. The limit is the one `files` gives for the path's folder.
std::string PathTooLong(FileSystem& files, const std::string& path);

// Why the system would refuse `path` as the name of a file or folder made or
// moved there, for its length alone: the path is longer than it takes, or
// its last part longer than its folder takes. The limits are asked where the
// folder is, or of the nearest folder above it that is there. "" when it fits.
std::string NewNameTooLong(FileSystem& files, const std::string& path);

// Why ReplaceWhole would fail at `path` for the length of a name it uses: the
// path itself, or the name beside it that the new file has first, is longer
// than the system takes there (the longest path, the folder's longest name).
// "" when they fit. Asked of `files`, so that a dry run and a stand-in answer
// for the files they stand for.
std::string NameTooLongToReplace(FileSystem& files, const std::string& path);

}  // namespace ombrix
