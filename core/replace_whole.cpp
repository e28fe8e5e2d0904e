#include "core/replace_whole.h"

#include <cstdint>
#include <memory>
#include <span>

#include "core/failure.h"

namespace ombrix {

void ReplaceWhole(FileSystem& files, const std::string& path, std::string_view bytes) {
    ReplaceWhole(files, path, [bytes](OpenFile& file) {
        file.WriteAt(0, {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
    });
}

void ReplaceWhole(FileSystem& files, const std::string& path,
                  const std::function<void(OpenFile& file)>& write) {
    bool hadFile = files.Exists(path);
    // Set once the new file is closed: from then on it no longer removes itself.
    std::string closed;
    try {
        std::unique_ptr<OpenFile> file = files.CreateBeside(path);
        write(*file);
        file->Sync();
        file->Close();
        closed = file->path();
        files.Rename(closed, path);
    } catch (const FileError& error) {
        if (!closed.empty()) {
            files.Remove(closed);
        }
        throw FileError(
            path, hadFile ? error.reason() + "; the old file is kept as it was" : error.reason(),
            error.errorNumber());
    }
    try {
        files.SyncFolderOf(path);
    } catch (const FileError& error) {
        throw FolderNotSynced(path, error.reason() + "; the new file is in place whole",
                              error.errorNumber());
    }
}

}  // namespace ombrix
