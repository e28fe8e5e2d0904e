#include "rom/rename_rom.h"

#include <memory>

#include "core/failure.h"
#include "core/folder_of.h"

namespace ombrix {

void RenameRom(const std::string& from, const std::string& to, FileSystem& files) {
    std::unique_ptr<OpenFile> rom = files.Open(from, FileAccess::read);
    // Taken before the move: what an open file says of itself may follow its name.
    FileIdentity identity = rom->identity();
    files.Move(from, to);
    if (files.Open(to, FileAccess::read)->identity() != identity) {
        // Another file took the old name between the open and the move.
        files.Move(to, from);
        throw FileError(rom->path(),
                        "was replaced while it was renamed; the file that took its place is "
                        "back under its name");
    }
    try {
        files.SyncFolderOf(to);
        if (FolderOf(to) != FolderOf(rom->path())) {
            files.SyncFolderOf(from);
        }
    } catch (const FileError& error) {
        throw FolderNotSynced(to,
                              error.reason() +
                                  "; the file has its new name, which a crash "
                                  "may yet take back",
                              error.errorNumber());
    }
}

}  // namespace ombrix
