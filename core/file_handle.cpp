#include "core/file_handle.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "core/failure.h"

namespace ombrix {
namespace {

// Runs a system call again while a signal interrupts it; any other failure
// throws FileError with the system's reason.
template <typename Call>
auto Retried(const std::string& path, Call call) {
    for (;;) {
        auto result = call();
        if (result >= 0) {
            return result;
        }
        if (errno != EINTR) {
            throw FileError::FromErrno(path, errno);
        }
    }
}

// Never waits for the writer of a named pipe, and never makes a terminal the
// controlling one; a regular file reads and writes the same with O_NONBLOCK.
constexpr int openFlags = O_CLOEXEC | O_NOCTTY;
constexpr int regularOnly = O_NONBLOCK;

void RefuseNul(const std::string& path) {
    // The system would see the path cut at the NUL and name another file.
    if (path.find('\0') != std::string::npos) {
        throw FileError(path, "A file name cannot hold a NUL byte");
    }
}

// What creating `path` would meet in a real run: a missing or unusable folder.
void CheckCreatable(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    std::string folder = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0) {
        throw FileError::FromErrno(path, errno);
    }
    if (!S_ISDIR(status.st_mode)) {
        throw FileError::FromErrno(path, ENOTDIR);
    }
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        throw FileError::FromErrno(path, errno);
    }
}

// Whether a failed open says that no file has the name, as the system's own
// existence check (access F_OK) would: a folder on the way that may not be
// searched does, a file that may not be opened does not.
bool NamesNothing(const std::string& path, int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return true;
        case EACCES:
            return ::access(path.c_str(), F_OK) != 0;
        default:
            return false;
    }
}

}  // namespace

FileHandle::FileHandle(std::string path, int descriptor, bool created)
    : path_(std::move(path)), descriptor_(descriptor), created_(created) {}

FileHandle FileHandle::Open(const std::string& path, int flags, bool created) {
    RefuseNul(path);
    int descriptor = Retried(path, [&] { return ::open(path.c_str(), flags | openFlags, 0666); });
    return Adopt(path, descriptor, flags, created);
}

std::optional<FileHandle> FileHandle::OpenIfNamed(const std::string& path, int flags) {
    RefuseNul(path);
    int descriptor;
    do {
        descriptor = ::open(path.c_str(), flags | openFlags, 0666);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) {
        int error = errno;
        if (NamesNothing(path, error)) {
            return std::nullopt;
        }
        throw FileError::FromErrno(path, error);
    }
    return Adopt(path, descriptor, flags, false);
}

FileHandle FileHandle::Adopt(const std::string& path, int descriptor, int flags, bool created) {
    // From here the handle owns the descriptor and, if it made the file, removes it on a throw.
    FileHandle file(path, descriptor, created);
    struct stat status {};
    Retried(path, [&] { return ::fstat(descriptor, &status); });
    if (S_ISDIR(status.st_mode)) {
        throw FileError::FromErrno(path, EISDIR);
    }
    file.regular_ = S_ISREG(status.st_mode);
    if ((flags & regularOnly) != 0 && !file.regular_) {
        throw FileError(path, "Not a regular file");
    }
    file.size_ = file.regular_ ? static_cast<std::uint64_t>(status.st_size) : 0;
    return file;
}

// A name a matcher goes with is tried as it stands first by `existing`,
// which creates nothing and gives nothing when the name names no file; only
// then is the file it means looked for, and that is opened by `open`. A
// match that has gone meanwhile is matched once more.
template <typename Existing, typename OpenPath>
FileHandle FileHandle::OpenNamed(const FilePath& name, Existing existing, OpenPath open) {
    if (name.matcher == nullptr) {
        return open(name.path);
    }
    if (std::optional<FileHandle> file = existing(name.path)) {
        return std::move(*file);
    }
    std::string path = name.matcher->Match(name.path);
    try {
        FileHandle file = open(path);
        name.matcher->Opened(path);
        return file;
    } catch (const FileError& error) {
        std::string again = error.errorNumber() == ENOENT ? name.matcher->Rematch(path) : path;
        if (again == path) {
            throw;
        }
        FileHandle file = open(again);
        name.matcher->Opened(again);
        return file;
    }
}

// What an open in a dry run gives when the path names nothing: no file, as
// OpenIfNamed gives, where a real run's open would not throw either.
template <typename OpenPath>
std::optional<FileHandle> FileHandle::DryIfNamed(const std::string& path, OpenPath open) {
    try {
        return open(path);
    } catch (const FileError& error) {
        if (NamesNothing(path, error.errorNumber())) {
            return std::nullopt;
        }
        throw;
    }
}

FileHandle FileHandle::OpenForReading(const FilePath& name, DryRun* dryRun) {
    constexpr int flags = O_RDONLY | regularOnly;
    auto open = [dryRun](const std::string& path) {
        return dryRun != nullptr ? OpenInDryRun(path, false, false, *dryRun)
                                 : Open(path, flags, false);
    };
    auto existing = [dryRun, open](const std::string& path) {
        return dryRun != nullptr ? DryIfNamed(path, open) : OpenIfNamed(path, flags);
    };
    return OpenNamed(name, existing, open);
}

FileHandle FileHandle::OpenStream(const std::string& path) {
    return Open(path, O_RDONLY, false);
}

FileHandle FileHandle::OpenForUpdate(const FilePath& name, DryRun* dryRun) {
    auto existing = [dryRun](const std::string& path) {
        auto dryOpen = [dryRun](const std::string& dryPath) {
            return OpenInDryRun(dryPath, true, false, *dryRun);
        };
        return dryRun != nullptr ? DryIfNamed(path, dryOpen)
                                 : OpenIfNamed(path, O_RDWR | regularOnly);
    };
    auto open = [dryRun](const std::string& path) {
        return dryRun != nullptr ? OpenInDryRun(path, true, true, *dryRun) : OpenUpdate(path);
    };
    return OpenNamed(name, existing, open);
}

FileHandle FileHandle::OpenUpdate(const std::string& path) {
    try {
        return Open(path, O_RDWR | regularOnly, false);
    } catch (const FileError& error) {
        if (error.errorNumber() != ENOENT) {
            throw;
        }
    }
    try {
        return Open(path, O_RDWR | O_CREAT | O_EXCL | regularOnly, true);
    } catch (const FileError& error) {
        if (error.errorNumber() != EEXIST) {
            throw;
        }
    }
    // Made by someone else meanwhile, or a symbolic link to a missing file that
    // this open creates: not ours to remove.
    return Open(path, O_RDWR | O_CREAT | regularOnly, false);
}

FileHandle FileHandle::OpenInDryRun(const std::string& path, bool forUpdate, bool create,
                                    DryRun& dryRun) {
    auto known = dryRun.files_.find(path);
    DryRun::File* file = known == dryRun.files_.end() ? nullptr : &known->second;
    if (file == nullptr || file->onDisk) {
        try {
            // The same open as a real run's, for the same failures; it writes nothing.
            FileHandle real = Open(path, (forUpdate ? O_RDWR : O_RDONLY) | regularOnly, false);
            real.dryRun_ = &dryRun;
            real.dryFile_ = file;
            return real;
        } catch (const FileError& error) {
            if (!create || error.errorNumber() != ENOENT || file != nullptr) {
                throw;
            }
        }
        RefuseNul(path);
        CheckCreatable(path);
        file = &dryRun.files_[path];
        file->onDisk = false;
    }
    FileHandle made(path, -1, false);
    made.regular_ = true;
    made.dryRun_ = &dryRun;
    made.dryFile_ = file;
    return made;
}

FileHandle::FileHandle(FileHandle&& other) noexcept
    : path_(std::move(other.path_)),
      descriptor_(other.descriptor_),
      created_(other.created_),
      regular_(other.regular_),
      size_(other.size_),
      dryRun_(other.dryRun_),
      dryFile_(other.dryFile_) {
    other.descriptor_ = -1;
    other.created_ = false;
}

FileHandle::~FileHandle() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
    if (created_) {
        ::unlink(path_.c_str());
    }
}

std::uint64_t FileHandle::size() const {
    return dryFile_ != nullptr ? dryFile_->size : size_;
}

DryRun::File& FileHandle::DryFile() {
    if (dryFile_ == nullptr) {
        dryFile_ = &dryRun_->files_[path_];
        dryFile_->size = size_;
        dryFile_->realLimit = size_;
    }
    return *dryFile_;
}

std::size_t FileHandle::ReadAt(std::uint64_t offset, std::span<std::uint8_t> bytes) {
    if (dryFile_ == nullptr) {
        return ReadRealAt(offset, bytes);
    }
    const DryRun::File& file = *dryFile_;
    std::size_t count =
        offset >= file.size ? 0 : std::min<std::uint64_t>(bytes.size(), file.size - offset);
    std::span<std::uint8_t> read = bytes.first(count);
    std::fill(read.begin(), read.end(), 0);
    if (descriptor_ >= 0 && offset < file.realLimit) {
        ReadRealAt(offset, read.first(std::min<std::uint64_t>(count, file.realLimit - offset)));
    }
    for (auto byte = file.written.lower_bound(offset);
         byte != file.written.end() && byte->first < offset + count; ++byte) {
        read[byte->first - offset] = byte->second;
    }
    return count;
}

std::size_t FileHandle::ReadRealAt(std::uint64_t offset, std::span<std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t count = Retried(path_, [&] {
            return ::pread(descriptor_, bytes.data() + done, bytes.size() - done,
                           static_cast<off_t>(offset + done));
        });
        if (count == 0) {
            break;
        }
        done += static_cast<std::size_t>(count);
    }
    return done;
}

std::size_t FileHandle::ReadNext(std::span<char> bytes) {
    return static_cast<std::size_t>(
        Retried(path_, [&] { return ::read(descriptor_, bytes.data(), bytes.size()); }));
}

void FileHandle::WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    if (dryRun_ != nullptr) {
        DryRun::File& file = DryFile();
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            file.written[offset + i] = bytes[i];
        }
        file.size = std::max(file.size, offset + bytes.size());
        return;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t count = Retried(path_, [&] {
            return ::pwrite(descriptor_, bytes.data() + done, bytes.size() - done,
                            static_cast<off_t>(offset + done));
        });
        if (count == 0) {
            throw FileError(path_, "no byte could be written");
        }
        done += static_cast<std::size_t>(count);
    }
}

void FileHandle::WriteAt(std::uint64_t offset, std::string_view text) {
    WriteAt(offset, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

void FileHandle::Truncate(std::uint64_t length) {
    if (dryRun_ != nullptr) {
        DryRun::File& file = DryFile();
        file.size = length;
        file.realLimit = std::min(file.realLimit, length);
        file.written.erase(file.written.lower_bound(length), file.written.end());
        return;
    }
    Retried(path_, [&] { return ::ftruncate(descriptor_, static_cast<off_t>(length)); });
}

void FileHandle::Close() {
    int descriptor = descriptor_;
    descriptor_ = -1;
    if (descriptor >= 0 && ::close(descriptor) < 0 && errno != EINTR) {
        throw FileError::FromErrno(path_, errno);
    }
    created_ = false;
}

}  // namespace ombrix
