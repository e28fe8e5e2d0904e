#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/file_system.h"

struct stat;

namespace ombrix {

// What the system says of a file that changes whenever its bytes do: which
// file it is, its size and the times of its last write and of its last
// change of any kind, to the nanosecond the file system keeps.
struct FileStamp {
    FileIdentity identity;
    std::uint64_t size = 0;
    std::int64_t modified = 0;  // nanoseconds since 1970
    std::int64_t changed = 0;
    // When the stamp was taken, by the system's clock.
    std::int64_t taken = 0;

    // Whether `now` finds the file as this stamp found it, as far as stamps can tell.
    bool Same(const FileStamp& now) const {
        return identity == now.identity && size == now.size && modified == now.modified &&
               changed == now.changed;
    }
    // Whether the file had changed so shortly before the stamp was taken
    // that a write just after it could have kept its times: a file system's
    // clock ticks coarsely (a FAT file's times in 2 seconds).
    bool Racy() const;
};

// The stamp of what `status` says of a file, taken now.
FileStamp StampOfStatus(const struct stat& status);

// The stamp of the file that `path` names now, links followed; nothing when
// it cannot be looked at (gone, or a folder on the way refuses).
std::optional<FileStamp> StampOf(const std::string& path);

}  // namespace ombrix
