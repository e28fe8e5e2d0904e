#pragma once

#include <string>

namespace ombrix {

// The folder that holds `path`, by its text alone: "." for a bare name, "/"
// for a name in the root.
std::string FolderOf(const std::string& path);

}  // namespace ombrix
