#pragma once

#include <string>

#include "core/file_path.h"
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

// A path of one script entry as the file operations open it: as it stands,
// and only when that names no file, matched by the rules above through the
// folders the run has listed. A file it has listed that has gone makes the
// run list its folders afresh.
class ScriptPath final : public PathMatcher {
  public:
    ScriptPath(FolderIndex& folders, std::string scriptDirectory, std::string spelled);

    // What the file operations take; valid while this lives.
    FilePath name();
    // The file the path names, found before anything opens it: as it stands
    // when that names a file, else matched. For a dry run, which says what it
    // would do; it costs a check that the open saves.
    std::string Resolved();

    std::string Match(const std::string& path) override;
    std::string Rematch(const std::string& path) override;
    void Opened(const std::string& path) override;

  private:
    FolderIndex& folders_;
    std::string directory_;
    std::string spelled_;
    FolderIndex::Match match_;
};

}  // namespace ombrix
