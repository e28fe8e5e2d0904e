#include "core/file_handle.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "core/failure.h"

namespace ombrix {

FileHandle FileHandle::Open(const std::string& path, int flags) {
    int descriptor;
    do {
        descriptor = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) {
        throw FileError::FromErrno(path, errno);
    }
    return FileHandle(path, descriptor);
}

FileHandle FileHandle::OpenForReading(const std::string& path) {
    return Open(path, O_RDONLY);
}

FileHandle FileHandle::OpenForUpdate(const std::string& path) {
    return Open(path, O_RDWR | O_CREAT);
}

FileHandle FileHandle::CreateForWriting(const std::string& path) {
    return Open(path, O_WRONLY | O_CREAT | O_TRUNC);
}

FileHandle::FileHandle(FileHandle&& other) noexcept
    : path_(std::move(other.path_)), descriptor_(other.descriptor_) {
    other.descriptor_ = -1;
}

FileHandle::~FileHandle() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
}

std::size_t FileHandle::ReadAt(std::uint64_t offset, std::span<std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t count = ::pread(descriptor_, bytes.data() + done, bytes.size() - done,
                                static_cast<off_t>(offset + done));
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw FileError::FromErrno(path_, errno);
        }
        if (count == 0) {
            break;
        }
        done += static_cast<std::size_t>(count);
    }
    return done;
}

std::size_t FileHandle::ReadNext(std::span<char> bytes) {
    for (;;) {
        ssize_t count = ::read(descriptor_, bytes.data(), bytes.size());
        if (count >= 0) {
            return static_cast<std::size_t>(count);
        }
        if (errno != EINTR) {
            throw FileError::FromErrno(path_, errno);
        }
    }
}

void FileHandle::WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t count = ::pwrite(descriptor_, bytes.data() + done, bytes.size() - done,
                                 static_cast<off_t>(offset + done));
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw FileError::FromErrno(path_, errno);
        }
        if (count == 0) {
            throw FileError(path_, "no byte could be written");
        }
        done += static_cast<std::size_t>(count);
    }
}

void FileHandle::WriteNext(std::span<const char> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t count = ::write(descriptor_, bytes.data() + done, bytes.size() - done);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw FileError::FromErrno(path_, errno);
        }
        if (count == 0) {
            throw FileError(path_, "no byte could be written");
        }
        done += static_cast<std::size_t>(count);
    }
}

void FileHandle::Close() {
    int descriptor = descriptor_;
    descriptor_ = -1;
    if (::close(descriptor) < 0 && errno != EINTR) {
        throw FileError::FromErrno(path_, errno);
    }
}

}  // namespace ombrix
