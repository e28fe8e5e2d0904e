/*
 * Cuts a ROM to a given length, puts cut bytes back behind it, and computes the checksum that
 * identifies such bytes. Both changes test sizes first and then leave the work to RewriteRom with
 * an empty front and a skip of 0; a cut sets `keep` in its RewriteEnd, an append sets the tail.
 */
#include "rom/trim_rom.h"

#include <zlib.h>

#include <algorithm>
#include <memory>

#include "core/failure.h"
#include "core/header_bytes.h"

namespace ombrix {

RewrittenRom TrimRom(const std::string& path, std::uint64_t length, FileSystem& files,
                     const std::optional<CheckedContent>& checked) {
    if (length < headerSize) {
        throw InvalidArgument("TRIM keeps at least " + std::to_string(headerSize) + " bytes, not " +
                              std::to_string(length));
    }
    std::unique_ptr<OpenFile> old = files.Open(path, FileAccess::read);
    // RewriteRom repeats this test on the bytes it reads, since the file can shrink after this
    // look.
    if (old->size() <= length) {
        throw FileError(old->path(), "Is " + std::to_string(old->size()) +
                                         " bytes long, not longer than the " +
                                         std::to_string(length) +
                                         " to keep: there is nothing "
                                         "to cut");
    }
    return RewriteRom(path, *old, {}, 0, files, checked, {.keep = length});
}

RewrittenRom AppendCut(const std::string& path, OpenFile& cutFile, const CutBytes& cut,
                       FileSystem& files, const std::optional<CheckedContent>& checked) {
    if (cut.size == 0) {
        throw InvalidArgument("APPEND puts back at least one byte, not 0");
    }
    // Only the length is tested here; the CRC-32 is compared in RewriteRom, after the tail has
    // been copied.
    if (cutFile.size() != cut.size) {
        throw FileError(cutFile.path(), "Is " + std::to_string(cutFile.size()) +
                                            " bytes long, not the " + std::to_string(cut.size) +
                                            " that were cut: it is not the bytes to put back");
    }
    std::unique_ptr<OpenFile> old = files.Open(path, FileAccess::read);
    return RewriteRom(
        path, *old, {}, 0, files, checked,
        {.keep = std::nullopt, .tail = &cutFile, .tailSize = cut.size, .tailCrc32 = cut.crc32});
}

// 2.5 GiB go to zlib as pieces of 1, 1 and 0.5 GiB, each continuing the checksum of the last. An
// empty span gives 0.
std::uint32_t BytesCrc32(std::span<const std::uint8_t> bytes) {
    uLong crc = crc32(0L, Z_NULL, 0);
    constexpr std::size_t piece = std::size_t{1} << 30;  // zlib takes a uInt at a time
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        std::size_t count = std::min(piece, bytes.size() - at);
        crc = crc32(crc, bytes.data() + at, static_cast<uInt>(count));
    }
    return static_cast<std::uint32_t>(crc);
}

}  // namespace ombrix
