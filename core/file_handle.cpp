/*
 * Makes each kind of handle by asking the given FileSystem for the matching access, so what an
 * open accepts or creates is decided there.
 */
#include "core/file_handle.h"

namespace ombrix {

FileHandle FileHandle::OpenForReading(const std::string& path, FileSystem& files) {
    return FileHandle(files.Open(path, FileAccess::read));
}

FileHandle FileHandle::OpenStream(const std::string& path, FileSystem& files) {
    return FileHandle(files.Open(path, FileAccess::stream));
}

FileHandle FileHandle::OpenForUpdate(const std::string& path, FileSystem& files) {
    return FileHandle(files.Open(path, FileAccess::update));
}

}  // namespace ombrix
