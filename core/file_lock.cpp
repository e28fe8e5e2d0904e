#include "core/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "core/failure.h"

namespace ombrix {
namespace {

int OpenLockFile(const std::string& path) {
    for (;;) {
        int descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (descriptor >= 0) {
            return descriptor;
        }
        if (errno != EINTR) {
            throw FileError::FromErrno(path, errno);
        }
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
    // that it has gone and locks the next one.
    ::unlink(path_.c_str());
    ::close(descriptor_);
}

}  // namespace ombrix
