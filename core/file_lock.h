#pragma once

#include <chrono>
#include <string>

namespace ombrix {

// An exclusive lock on a name, held by this object: a lock file at `path`
// (flock), made empty when missing and removed when the lock is let go.
// Programs that lock the same name take turns; the lock of a program that dies
// goes with it, so an empty lock file left by one is simply taken over.
// Nothing is ever written into the file, so anything else at its name (a file
// that holds bytes, a folder, a link, a pipe, a device) is not this program's:
// it is refused by a FileError that names it, and never removed.
class FileLock {
  public:
    // Waits up to `patience` while another holds the lock, then throws
    // FileError saying so; any other failure throws FileError too.
    FileLock(std::string path, std::chrono::milliseconds patience);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

  private:
    std::string path_;
    int descriptor_ = -1;
};

}  // namespace ombrix
