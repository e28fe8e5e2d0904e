#include "rom/rewrite_rom.h"

#include <cstdio>
#include <vector>

#include "core/failure.h"
#include "core/replace_whole.h"

namespace ombrix {
namespace {

std::string StatusText(const FileStatus& status) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", status.mode);
    return "owner " + std::to_string(status.owner) + ", group " + std::to_string(status.group) +
           ", mode " + mode;
}

// The name must still lead to the file read, or the rename would put the
// copy in place of another. (Files only read are closed when dropped: their
// close cannot lose a byte.)
void MustStillReach(FileSystem& files, const std::string& finalPath, const OpenFile& read) {
    if (files.Open(finalPath, FileAccess::read)->identity() != read.identity()) {
        throw FileError(finalPath, "was replaced or renamed while it was read");
    }
}

// `front`, then the old content from `skip` on, in large pieces; returns the
// count of bytes copied.
std::uint64_t CopyBehind(std::span<const std::uint8_t> front, std::uint64_t skip, OpenFile& from,
                         OpenFile& to) {
    if (!front.empty()) {
        to.WriteAt(0, front);
    }
    std::vector<std::uint8_t> chunk(std::size_t{1} << 20);
    std::uint64_t offset = 0;
    for (;;) {
        std::size_t count = from.ReadAt(skip + offset, chunk);
        if (count == 0) {
            return offset;
        }
        to.WriteAt(front.size() + offset, std::span(chunk).first(count));
        offset += count;
    }
}

}  // namespace

RewrittenRom RewriteRom(const std::string& path, OpenFile& old, std::span<const std::uint8_t> front,
                        std::uint64_t skip, FileSystem& files) {
    FileStatus status = old.status();
    if (status.links > 1) {
        throw FileError(old.path(), "Has " + std::to_string(status.links) +
                                        " hard links: a new file in its place would leave the "
                                        "other names with the old content");
    }
    RewrittenRom rewritten;
    rewritten.finalPath = files.FinalPath(path);
    MustStillReach(files, rewritten.finalPath, old);
    std::uint64_t copied = 0;
    ReplaceWhole(files, rewritten.finalPath, [&](OpenFile& file) {
        if (FileStatus given = file.status(); given.owner != status.owner ||
                                              given.group != status.group ||
                                              given.mode != status.mode) {
            throw FileError(rewritten.finalPath, "A new file here cannot keep " +
                                                     StatusText(status) + " (it would get " +
                                                     StatusText(given) + ")");
        }
        copied = CopyBehind(front, skip, old, file);
        MustStillReach(files, rewritten.finalPath, old);
    });
    rewritten.sizeBefore = skip + copied;
    rewritten.sizeAfter = front.size() + copied;
    return rewritten;
}

}  // namespace ombrix
