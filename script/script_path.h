#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/file_stamp.h"
#include "core/file_system.h"
#include "script/folder_index.h"

namespace ombrix {

// Whether `path` is absolute and plain: no "." or ".." and no doubled or
// trailing slash, so that it names a file as an undo would name it.
bool IsPlainAbsolutePath(const std::string& path);

// `spelled` as a script wrote it, taken in `scriptDirectory` when relative;
// not matched against the names on disk.
std::string InScriptDirectory(const std::string& scriptDirectory, const std::string& spelled);

// A script path names a real file. Script commands see their paths upper
// cased, and Linux names are case-sensitive, so the path is matched:
// - a relative path is taken in `scriptDirectory`;
// - if `spelled` (the path as the script wrote it) names an existing file or
//   folder, it is used as it stands;
// - otherwise each component is matched against the directory's entries,
//   ignoring ASCII case; of several matches the one spelled as in the script,
//   or else the upper-case one, wins; if neither exists the match fails;
// - a last component that matches nothing is taken in upper case, so new
//   files get the upper-cased name.
// Resolving throws FileError when no single file can be chosen.
//
// The path of one script entry, resolved once by the rules above, and the
// run's files as the entry's file operation sees them: opening path() opens
// the file it names, and every other path is passed through. Whichever comes
// first, Resolved or an open, resolves it through the folders the run has
// listed. An open tries the path as it stands by opening it, so a path
// spelled as on disk costs nothing more than that open. A file the run has
// listed that has gone makes the run list its folders afresh, once. Once
// resolved, an open of Resolved() is an open of path(). A file
// replaced whole is made beside, and renamed to, the file the path names.
class ScriptPath final : public FileSystem {
  public:
    ScriptPath(FileSystem& files, FolderIndex& folders, std::string scriptDirectory,
               std::string spelled);

    // The path as the file operations are given it: as the script wrote it,
    // taken in the script's folder.
    const std::string& path() const { return asWritten_; }
    // The file the path names, found before anything opens it, for a dry run
    // to say which; the open that follows opens that file.
    std::string Resolved();
    // From now on an open of path() fails, before anything is read or
    // written, unless it reaches the file `stamp` names with the size and
    // times it holds.
    void MustReach(const FileStamp& stamp) { mustReach_ = stamp; }

    std::unique_ptr<OpenFile> Open(const std::string& path, FileAccess access) override;
    std::unique_ptr<OpenFile> OpenIfExists(const std::string& path, FileAccess access) override;
    bool Exists(const std::string& path) override;
    std::string FinalPath(const std::string& path) override;
    int List(const std::string& folder,
             const std::function<void(std::string_view name, bool folder)>& each) override;
    std::unique_ptr<OpenFile> CreateBeside(const std::string& path) override;
    void Rename(const std::string& from, const std::string& to) override;
    void Move(const std::string& from, const std::string& to) override;
    bool MakeFolder(const std::string& path) override;
    bool RemoveEmptyFolder(const std::string& path) override;
    void Remove(const std::string& path) override;
    void SyncFolderOf(const std::string& path) override;
    NameLimits LimitsIn(const std::string& folder) override;

  private:
    // `path`, or the file it names when it is the script's path.
    std::string Named(const std::string& path);
    enum class Found { notYet, asWritten, matched };

    // Resolves the path unless that is done: as it stands when `names` says
    // a file has that path, else matched.
    template <typename Names>
    void Resolve(Names names);
    std::unique_ptr<OpenFile> OpenMatch(FileAccess access);
    std::unique_ptr<OpenFile> Reached(std::unique_ptr<OpenFile> file) const;

    FileSystem& files_;
    FolderIndex& folders_;
    std::string directory_;
    std::string spelled_;
    std::string asWritten_;
    Found found_ = Found::notYet;
    FolderIndex::Match match_;
    std::optional<FileStamp> mustReach_;
};

}  // namespace ombrix
