/*
 * Turns what stat reports into a stamp, with the file's times and the moment of the look both in
 * nanoseconds since 1970 so that Racy can compare them.
 */
#include "core/file_stamp.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>

namespace ombrix {
namespace {

constexpr std::int64_t racyNanoseconds = 2'000'000'000;

std::int64_t Nanoseconds(const struct timespec& time) {
    // Widened before the multiplication, which would overflow a 32-bit time_t.
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

}  // namespace

FileStamp StampOfStatus(const struct stat& status) {
    return FileStamp{
        .identity = {static_cast<std::uint64_t>(status.st_dev),
                     static_cast<std::uint64_t>(status.st_ino)},
        .size = static_cast<std::uint64_t>(status.st_size),
        .modified = Nanoseconds(status.st_mtim),
        .changed = Nanoseconds(status.st_ctim),
        .taken = std::chrono::duration_cast<std::chrono::nanoseconds>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count(),
    };
}

bool FileStamp::Racy() const {
    // The later of the two times counts: a file changed at 10 s is racy in a stamp taken at 11.5
    // s, but not at 12 s.
    return std::max(modified, changed) > taken - racyNanoseconds;
}

std::optional<FileStamp> StampOf(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        return std::nullopt;
    }
    return StampOfStatus(status);
}

}  // namespace ombrix
