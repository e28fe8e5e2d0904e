#pragma once

#include <memory>
#include <string>

#include "core/file_system.h"

namespace ombrix {

// The system's files through its own calls: one open, the positioned reads
// or writes, one close. SystemFiles gives the one instance.
class RealFileSystem final : public FileSystem {
  public:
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

    // As Open, but never creates a file: a missing one fails as any other.
    std::unique_ptr<OpenFile> OpenExisting(const std::string& path, FileAccess access);
    // Throws the failure that creating `path` would meet: a missing folder, a
    // file where the folder should be, a folder that may not be written, or a
    // name too long for it.
    void CheckCreatable(const std::string& path);
    // Throws unless what has the name `path` is a regular file or a symbolic
    // link (which a rename replaces, not what it leads to), or nothing has it:
    // a folder, a device or a named pipe is never replaced.
    void RefuseToReplace(const std::string& path);
    // Throws unless a new file could take the place of the regular file at
    // `path` keeping all it has: it may be written (a write in place could
    // change it), its owner and group may be given, and its extended
    // attributes (ACLs among them) set. Nothing at `path` passes.
    void CheckKeepable(const std::string& path);
    // The owner, group and permissions CreateBeside gives a new file beside
    // `path`, asked of the file there now.
    FileStatus StatusBeside(const std::string& path);
    // Throws what Move would refuse of the regular file `from`, or of a file
    // in its folder for a `from` that is not there (a dry run's own), given
    // to a name in the folder of `to`: a folder that is missing, may not be
    // written or lies on another file system. Whether `to` is free is not
    // asked: the caller knows what has that name.
    void CheckMovable(const std::string& from, const std::string& to);
    // Whether a folder has the name `path`; throws for a symbolic link or a
    // file of another kind there, which MakeFolder refuses.
    bool FolderThere(const std::string& path);
    // Throws what MakeFolder would refuse of a folder `path` not yet there:
    // its folder missing, a link or not writable.
    void CheckFolderMakeable(const std::string& path);
};

}  // namespace ombrix
