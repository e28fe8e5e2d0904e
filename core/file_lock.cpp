#include "core/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>

#include "core/failure.h"

namespace ombrix {
namespace {

// Refuses what has the lock's name but cannot be a lock this program left:
// it makes the file empty and never writes into it, so a file that holds
// bytes is someone's notes, and a folder, a link, a pipe or a device is no
// file of its at all. They are left as they are; an empty file is taken over.
void RefuseForeign(const std::string& path, const struct stat& status) {
    const std::string kept = ", so it is not this program's lock; it is left as it is";
    if (S_ISDIR(status.st_mode)) {
        throw FileError(path, "Is a directory" + kept);
    }
    if (S_ISLNK(status.st_mode)) {
        throw FileError(path, "Is a symbolic link" + kept);
    }
    if (!S_ISREG(status.st_mode)) {
        throw FileError(path, "Not a regular file" + kept);
    }
    if (status.st_size != 0) {
        throw FileError(path, "Holds " + std::to_string(status.st_size) + " bytes" + kept);
    }
}

// The lock file, made empty when missing; what has the name is looked at
// before it is opened, and the open then checked to be that same file.
// Returns -1 when the name changed hands meanwhile.
int OpenLockFile(const std::string& path) {
    for (;;) {
        struct stat named {};
        bool exists = ::lstat(path.c_str(), &named) == 0;
        if (!exists && errno != ENOENT) {
            throw FileError::FromErrno(path, errno);
        }
        if (exists) {
            RefuseForeign(path, named);
        }
        int flags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | (exists ? 0 : O_CREAT | O_EXCL);
        int descriptor = ::open(path.c_str(), flags, 0666);
        if (descriptor < 0) {
            if (errno == EINTR) {
                continue;
            }
            // Made, removed or put in another's place since it was looked at.
            if (exists ? (errno == ENOENT || errno == ELOOP) : errno == EEXIST) {
                return -1;
            }
            throw FileError::FromErrno(path, errno);
        }
        struct stat open {};
        if (::fstat(descriptor, &open) != 0) {
            int error = errno;
            ::close(descriptor);
            throw FileError::FromErrno(path, error);
        }
        if (exists && (open.st_dev != named.st_dev || open.st_ino != named.st_ino)) {
            ::close(descriptor);
            return -1;
        }
        return descriptor;
    }
}

// Whether `descriptor` is still the file at `path`: the one that held the lock
// before may have removed it after this open, and a newcomer then locks a new file.
bool StillNamed(const std::string& path, int descriptor) {
    struct stat open {};
    struct stat named {};
    if (::fstat(descriptor, &open) != 0) {
        throw FileError::FromErrno(path, errno);
    }
    if (::lstat(path.c_str(), &named) != 0) {
        if (errno == ENOENT) {
            return false;
        }
        throw FileError::FromErrno(path, errno);
    }
    return open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

}  // namespace

FileLock::FileLock(std::string path, std::chrono::milliseconds patience) : path_(std::move(path)) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point giveUp = Clock::now() + patience;
    for (;;) {
        int descriptor = OpenLockFile(path_);
        if (descriptor < 0) {
            continue;
        }
        int error;
        for (;;) {
            error = ::flock(descriptor, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
            if (error == EINTR) {
                continue;
            }
            if (error != EWOULDBLOCK || Clock::now() >= giveUp) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (error != 0) {
            ::close(descriptor);
            if (error == EWOULDBLOCK) {
                throw FileError(path_,
                                "another program holds this lock (a check writing the "
                                "same fix script?); try again when it is done");
            }
            throw FileError::FromErrno(path_, error);
        }
        try {
            if (StillNamed(path_, descriptor)) {
                descriptor_ = descriptor;
                return;
            }
        } catch (const FileError&) {
            ::close(descriptor);
            throw;
        }
        ::close(descriptor);
    }
}

FileLock::~FileLock() {
    // Removed while still locked, so that whoever waits on this file sees
    // that it has gone and locks the next one; but not when someone has
    // written into it or put another file in its place meanwhile.
    struct stat open {};
    if (::fstat(descriptor_, &open) == 0 && open.st_size == 0 && StillNamed(path_, descriptor_)) {
        ::unlink(path_.c_str());
    }
    ::close(descriptor_);
}

}  // namespace ombrix
