#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "core/file_system.h"

namespace ombrix {

// What one script run has learnt of the folders its paths lead through, so
// that matching a path to a real file (the rules are ScriptPath's)
// lists each folder at most once however many entries name files in it. The
// run keeps it up to date with the files it creates; anything else that
// changes a folder during the run shows as a listed file that has gone, and
// Forget starts afresh.
class FolderIndex {
  public:
    struct Folder;

    // A script path matched to a file, and where its last name was looked up.
    struct Match {
        std::string path;
        // The folder the last name was looked up in; null when that name is
        // "." or "..", or lies below one that does not exist.
        Folder* folder = nullptr;
        std::string name;     // the last name as matched, when `folder` is set
        bool listed = false;  // the folder's listing holds that name
    };

    FolderIndex();
    ~FolderIndex();
    FolderIndex(const FolderIndex&) = delete;
    FolderIndex& operator=(const FolderIndex&) = delete;

    // `spelled` matched name by name, from `directory` when it is relative,
    // with the folders listed through `files`. Throws FileError when several
    // files match a name and none wins.
    Match Resolve(const std::string& directory, const std::string& spelled,
                  FileSystem& files = SystemFiles());
    // The file `match` names has been opened: it exists now, whether the run
    // created it or found it.
    void Opened(const Match& match);
    // Drops every listing: the folders of earlier matches are gone.
    void Forget();

  private:
    std::unordered_map<std::string, std::unique_ptr<Folder>> starts_;
};

}  // namespace ombrix
