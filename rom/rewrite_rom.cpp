/*
 * Replaces a ROM with a new file made of an optional front piece, the old content from an offset
 * on and an optional tail. RewriteRom refuses hard links, resolves the final path and hands
 * ReplaceWhole a callback that does the work: it compares ownership and mode, streams the bytes
 * with CopyBehind and Put, then holds what was read against the caller's expectations. Those
 * checks run before the rename, so a throw leaves the old file under its name. Copied carries the
 * counts and checksums from the copy to the checks and the result.
 */
#include "rom/rewrite_rom.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "core/failure.h"
#include "core/header_bytes.h"
#include "core/replace_whole.h"
#include "rom/expect_rom.h"

namespace ombrix {
namespace {

// The mode is padded to four octal digits, so 0644 keeps its leading zero.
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
    // Opens the name afresh, since `read` stays with its own file whatever happens to the name.
    if (files.Open(finalPath, FileAccess::read)->identity() != read.identity()) {
        throw FileError(finalPath, "was replaced or renamed while it was read");
    }
}

// Two accounts of one copy, which part ways with a front, a skip, a cut or a tail. `count` leaves
// out the skipped bytes, so the old file's size is skip + count.
struct Copied {
    std::uint64_t count = 0;  // of the old file's bytes read
    std::uint64_t written = 0;
    // Of the bytes read that lie after the old file's first 16.
    std::uint32_t crcAfterHeader = 0;
    // Of the bytes written that lie after the new file's first 16.
    uLong newCrc = crc32(0L, Z_NULL, 0);
};

// Writes `bytes` at the end of what `to` holds so far.
void Put(OpenFile& to, Copied& copied, std::span<const std::uint8_t> bytes) {
    // With 10 bytes written and a piece of 20, 6 bytes still belong to the header and 14 enter the
    // checksum; a front of 16 bytes adds nothing to it.
    to.WriteAt(copied.written, bytes);
    std::size_t inHeader = copied.written >= headerSize
                               ? 0
                               : static_cast<std::size_t>(std::min<std::uint64_t>(
                                     headerSize - copied.written, bytes.size()));
    // zlib takes at most a uInt at a time; a piece is far smaller.
    copied.newCrc =
        crc32(copied.newCrc, bytes.data() + inHeader, static_cast<uInt>(bytes.size() - inHeader));
    // Advanced last: the write offset and the header share above both need the count from before
    // this piece.
    copied.written += bytes.size();
}

// `front`, then the old content from `skip` on (up to `end.keep`), then
// `end.tail`, in large pieces.
Copied CopyBehind(std::span<const std::uint8_t> front, std::uint64_t skip, const RewriteEnd& end,
                  OpenFile& from, OpenFile& to) {
    std::vector<std::uint8_t> chunk(std::size_t{1} << 20);
    uLong crc = crc32(0L, Z_NULL, 0);
    Copied copied;
    if (!front.empty()) {
        Put(to, copied, front);
    }
    for (;;) {
        std::size_t count = from.ReadAt(skip + copied.count, chunk);
        if (count == 0) {
            break;
        }
        std::uint64_t at = skip + copied.count;
        std::size_t kept = count;
        // With `keep` 100, a chunk of 30 bytes at offset 90 keeps 10. Past offset 100 the inner
        // min makes the difference 0, where a plain unsigned subtraction would wrap to a huge
        // count.
        if (end.keep) {
            kept = static_cast<std::size_t>(
                std::min<std::uint64_t>(count, *end.keep - std::min(*end.keep, at)));
        }
        if (kept != 0) {
            Put(to, copied, std::span(chunk).first(kept));
        }
        // Counted by offsets in the old file, not the new one: with a `skip` of 16 or more, no
        // byte is left out. The checksum takes the whole chunk, the part beyond `keep` included,
        // because it must describe the old file to its end.
        std::size_t inHeader =
            at >= headerSize
                ? 0
                : static_cast<std::size_t>(std::min<std::uint64_t>(headerSize - at, count));
        // zlib takes at most a uInt at a time; a chunk is far smaller.
        crc = crc32(crc, chunk.data() + inHeader, static_cast<uInt>(count - inHeader));
        copied.count += count;
    }
    copied.crcAfterHeader = static_cast<std::uint32_t>(crc);
    if (end.tail == nullptr) {
        return copied;
    }
    uLong tailCrc = crc32(0L, Z_NULL, 0);
    std::uint64_t tailCount = 0;
    // The tail has no header to leave out, so its own checksum starts at its first byte. The same
    // buffer serves again, as the old content is already written.
    while (std::size_t count = end.tail->ReadAt(tailCount, chunk)) {
        Put(to, copied, std::span(chunk).first(count));
        tailCrc = crc32(tailCrc, chunk.data(), static_cast<uInt>(count));
        tailCount += count;
    }
    // Known only once the tail has been copied; the throw still comes inside ReplaceWhole's
    // callback, before the new file takes the name.
    if (tailCount != end.tailSize || static_cast<std::uint32_t>(tailCrc) != end.tailCrc32) {
        throw FileError(end.tail->path(), "holds " + std::to_string(tailCount) + " bytes, CRC-32 " +
                                              Crc32Text(static_cast<std::uint32_t>(tailCrc)) +
                                              ", where " + std::to_string(end.tailSize) +
                                              " bytes, CRC-32 " + Crc32Text(end.tailCrc32) +
                                              " were expected: it is not the bytes that were cut");
    }
    return copied;
}

}  // namespace

RewrittenRom RewriteRom(const std::string& path, OpenFile& old, std::span<const std::uint8_t> front,
                        std::uint64_t skip, FileSystem& files,
                        const std::optional<CheckedContent>& checked, const RewriteEnd& end) {
    FileStatus status = old.status();
    if (status.links > 1) {
        throw FileError(old.path(), "Has " + std::to_string(status.links) +
                                        " hard links: a new file in its place would leave the "
                                        "other names with the old content");
    }
    RewrittenRom rewritten;
    rewritten.finalPath = files.FinalPath(path);
    // Looked at before the copy as well as after it, so a name that already leads elsewhere costs
    // no copying.
    MustStillReach(files, rewritten.finalPath, old);
    Copied copy;
    ReplaceWhole(files, rewritten.finalPath, [&](OpenFile& file) {
        // Compared before the first byte is copied, so a file that cannot keep the old owner,
        // group or mode is refused early.
        if (FileStatus given = file.status(); given.owner != status.owner ||
                                              given.group != status.group ||
                                              given.mode != status.mode) {
            throw FileError(rewritten.finalPath, "A new file here cannot keep " +
                                                     StatusText(status) + " (it would get " +
                                                     StatusText(given) + ")");
        }
        copy = CopyBehind(front, skip, end, old, file);
        // The name still holds the old file when this throws.
        if (checked && (skip + copy.count != checked->size ||
                        copy.crcAfterHeader != checked->crcAfterHeader)) {
            throw FileError(rewritten.finalPath,
                            "changed while it was copied: " + std::to_string(skip + copy.count) +
                                " bytes, CRC-32 " + Crc32Text(copy.crcAfterHeader) +
                                " after the first 16, where EXPECT checked " +
                                std::to_string(checked->size) + " bytes, CRC-32 " +
                                Crc32Text(checked->crcAfterHeader));
        }
        // Uses the size found by reading, as the file may have shrunk since the caller looked at
        // its length. A file of exactly `keep` bytes is refused too.
        if (end.keep && skip + copy.count <= *end.keep) {
            throw FileError(rewritten.finalPath, "is " + std::to_string(skip + copy.count) +
                                                     " bytes long now, not longer than the " +
                                                     std::to_string(*end.keep) +
                                                     " to keep: there is nothing to cut");
        }
        // Kept as the callback's last step, so that little time passes between this look at the
        // name and the rename.
        MustStillReach(files, rewritten.finalPath, old);
    });
    // `copy` was filled inside the callback, so these values count only once ReplaceWhole has
    // returned.
    rewritten.sizeBefore = skip + copy.count;
    rewritten.sizeAfter = copy.written;
    rewritten.dataCrc32After = static_cast<std::uint32_t>(copy.newCrc);
    return rewritten;
}

// Tests the path as given first, then the path it resolves to, since a short link can lead to a
// long name.
std::string RewriteNameTooLong(const std::string& path, FileSystem& files) {
    if (std::string tooLong = PathTooLong(files, path); !tooLong.empty()) {
        return tooLong;
    }
    std::string finalPath;
    try {
        finalPath = files.FinalPath(path);
    } catch (const FileError& error) {
        // Other errors are not about length, so they are left for the rewrite to report.
        if (error.errorNumber() != ENAMETOOLONG) {
            return "";
        }
        return "the path of the file it leads to is longer than the system takes";
    }
    return NameTooLongToReplace(files, finalPath);
}

}  // namespace ombrix
