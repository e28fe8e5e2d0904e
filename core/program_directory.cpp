/*
 * Resolves the kernel's link to the running executable and cuts the file name off the target.
 */
#include "core/program_directory.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

#include "core/failure.h"

namespace ombrix {

std::string ProgramDirectory() {
    const char* self = "/proc/self/exe";
    std::vector<char> buffer(4096);
    ssize_t length = ::readlink(self, buffer.data(), buffer.size());
    if (length < 0) {
        throw FileError::FromErrno(self, errno);
    }
    // readlink cuts a long target without an error, so a full buffer may hold only part of it;
    // 4095 bytes is the longest accepted.
    if (static_cast<std::size_t>(length) == buffer.size()) {
        throw FileError(self, "path too long");
    }
    std::string path(buffer.data(), static_cast<std::size_t>(length));
    // No slash stays at the end: "/opt/app/run" gives "/opt/app", and "/run" gives "".
    return path.substr(0, path.find_last_of('/'));
}

}  // namespace ombrix
