#include "core/file_handle.h"

#include <cerrno>

#include "core/failure.h"

namespace ombrix {

// A name a matcher goes with is tried as it stands first, which creates
// nothing and gives nothing when the name names no file; only then is the
// file it means looked for and opened. A match that has gone meanwhile is
// matched once more.
FileHandle FileHandle::OpenNamed(const FilePath& name, FileSystem& files, FileAccess access) {
    if (name.matcher == nullptr) {
        return FileHandle(files.Open(name.path, access));
    }
    if (std::unique_ptr<OpenFile> file = files.OpenIfExists(name.path, access)) {
        return FileHandle(std::move(file));
    }
    std::string path = name.matcher->Match(name.path);
    try {
        FileHandle file(files.Open(path, access));
        name.matcher->Opened(path);
        return file;
    } catch (const FileError& error) {
        std::string again = error.errorNumber() == ENOENT ? name.matcher->Rematch(path) : path;
        if (again == path) {
            throw;
        }
        FileHandle file(files.Open(again, access));
        name.matcher->Opened(again);
        return file;
    }
}

FileHandle FileHandle::OpenForReading(const FilePath& name, FileSystem& files) {
    return OpenNamed(name, files, FileAccess::read);
}

FileHandle FileHandle::OpenStream(const std::string& path, FileSystem& files) {
    return FileHandle(files.Open(path, FileAccess::stream));
}

FileHandle FileHandle::OpenForUpdate(const FilePath& name, FileSystem& files) {
    return OpenNamed(name, files, FileAccess::update);
}

}  // namespace ombrix
