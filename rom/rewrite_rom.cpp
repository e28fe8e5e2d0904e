#include "rom/rewrite_rom.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "core/failure.h"
#include "core/header_bytes.h"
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

struct Copied {
    std::uint64_t count = 0;
    // Of the bytes copied that lie after the old file's first 16.
    std::uint32_t crcAfterHeader = 0;
};

// `front`, then the old content from `skip` on, in large pieces.
Copied CopyBehind(std::span<const std::uint8_t> front, std::uint64_t skip, OpenFile& from,
                  OpenFile& to) {
    if (!front.empty()) {
        to.WriteAt(0, front);
    }
    std::vector<std::uint8_t> chunk(std::size_t{1} << 20);
    uLong crc = crc32(0L, Z_NULL, 0);
    std::uint64_t offset = 0;
    for (;;) {
        std::size_t count = from.ReadAt(skip + offset, chunk);
        if (count == 0) {
            return {offset, static_cast<std::uint32_t>(crc)};
        }
        to.WriteAt(front.size() + offset, std::span(chunk).first(count));
        std::uint64_t at = skip + offset;
        std::size_t inHeader =
            at >= headerSize
                ? 0
                : static_cast<std::size_t>(std::min<std::uint64_t>(headerSize - at, count));
        // zlib takes at most a uInt at a time; a chunk is far smaller.
        crc = crc32(crc, chunk.data() + inHeader, static_cast<uInt>(count - inHeader));
        offset += count;
    }
}

std::string CrcText(std::uint32_t crc) {
    char text[9];
    std::snprintf(text, sizeof text, "%08X", crc);
    return text;
}

}  // namespace

RewrittenRom RewriteRom(const std::string& path, OpenFile& old, std::span<const std::uint8_t> front,
                        std::uint64_t skip, FileSystem& files,
                        const std::optional<CheckedContent>& checked) {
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
        Copied copy = CopyBehind(front, skip, old, file);
        copied = copy.count;
        // The name still holds the old file when this throws.
        if (checked && (skip + copy.count != checked->size ||
                        copy.crcAfterHeader != checked->crcAfterHeader)) {
            throw FileError(rewritten.finalPath,
                            "changed while it was copied: " + std::to_string(skip + copy.count) +
                                " bytes, CRC-32 " + CrcText(copy.crcAfterHeader) +
                                " after the first 16, where EXPECT checked " +
                                std::to_string(checked->size) + " bytes, CRC-32 " +
                                CrcText(checked->crcAfterHeader));
        }
        MustStillReach(files, rewritten.finalPath, old);
    });
    rewritten.sizeBefore = skip + copied;
    rewritten.sizeAfter = front.size() + copied;
    return rewritten;
}

std::string RewriteNameTooLong(const std::string& path, FileSystem& files) {
    if (std::string tooLong = PathTooLong(files, path); !tooLong.empty()) {
        return tooLong;
    }
    std::string finalPath;
    try {
        finalPath = files.FinalPath(path);
    } catch (const FileError& error) {
        if (error.errorNumber() != ENAMETOOLONG) {
            return "";
        }
        return "the path of the file it leads to is longer than the system takes";
    }
    return NameTooLongToReplace(files, finalPath);
}

}  // namespace ombrix
