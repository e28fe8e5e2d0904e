#pragma once

#include <string>

#include "script/folder_index.h"

namespace ombrix {

// The real file a script path names. Script commands see their paths upper
// cased, and Linux names are case-sensitive, so the path is matched:
// - a relative path is taken in `scriptDirectory`;
// - if `spelled` (the path as the script wrote it) names an existing file or
//   folder, it is used as it stands;
// - otherwise each component is matched against the directory's entries,
//   ignoring ASCII case; of several matches the one spelled as in the script,
//   or else the upper-case one, wins; if neither exists the match fails;
// - a last component that matches nothing is taken in upper case, so new
//   files get the upper-cased name.
// Throws FileError when no single file can be chosen.
std::string ResolveScriptPath(const std::string& scriptDirectory, const std::string& spelled);

// The same, with the folders one script run has listed so far.
FolderIndex::Match ResolveScriptPath(FolderIndex& folders, const std::string& scriptDirectory,
                                     const std::string& spelled);

}  // namespace ombrix
