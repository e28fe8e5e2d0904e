#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ombrix {

// A ROM file to check, by the path the user's arguments lead to it. A folder
// the walk could not list is one too, with the reason.
struct RomPath {
    std::string path;
    std::optional<std::string> walkError;
};

// The endings of the files a folder's walk takes for ROMs, in any case.
inline constexpr std::array<std::string_view, 2> romExtensions{".nes", ".unh"};

// The files at `paths`: a file as named, whatever its name; a folder's ".nes"
// and ".unh" files (in any case) in name order, each folder's files before its
// subfolders, links to folders not followed. A file reached twice (named
// again, inside a folder also named, through a link) comes once, where it is
// first met. Throws FileError for a relative path when the working folder
// cannot be found.
std::vector<RomPath> CollectRomPaths(const std::vector<std::string>& paths);

// An absolute path, for a fix script. "." parts go; ".." parts stay, since
// they mean something else after a link to a folder. Throws FileError when
// a relative path's working folder cannot be found.
std::string AbsolutePath(const std::string& path);

// The folder that holds `path`, relative to `top`, the folder whose walk
// found it: "" for `top` itself, "sub/deeper" below it. By the texts alone,
// so a path outside `top` (a file named on its own) keeps its folder whole.
std::string FolderWithin(const std::string& top, const std::string& path);

}  // namespace ombrix
