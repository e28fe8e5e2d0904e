#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "core/file_system.h"

namespace ombrix {

// What putting a new file in a ROM's place came to (in a dry run, would come to).
struct RewrittenRom {
    std::string finalPath;  // the file the path leads to, every link followed
    std::uint64_t sizeBefore = 0;
    std::uint64_t sizeAfter = 0;
    // The CRC-32 of the new file's bytes after its first 16, as an EXPECT of it reads them.
    std::uint32_t dataCrc32After = 0;
};

// What the file must hold for a copy of it to take its place: its size and
// the CRC-32 of its bytes after the first 16, as EXPECT checked them.
struct CheckedContent {
    std::uint64_t size = 0;
    std::uint32_t crcAfterHeader = 0;
};

// Where the new file's bytes end. By default the old content runs to its
// end; `keep` cuts it after that many bytes of the old file (counted from
// its start, `skip` included); `tail`, read whole, follows it and must be
// `tailSize` bytes with the CRC-32 `tailCrc32` as it is copied. The old file
// is read to its end either way, so `checked` still covers all of it.
struct RewriteEnd {
    std::optional<std::uint64_t> keep;
    OpenFile* tail = nullptr;
    std::uint64_t tailSize = 0;
    std::uint32_t tailCrc32 = 0;
};

// Puts a new file in the place of `old`, opened for reading from `path`:
// `front`, then the old content from offset `skip` on byte for byte. The new
// file is made in the folder of the file the path leads to (a symbolic link
// is followed and stays) and renamed over it, so the name holds the old file
// or the new one and never a mix. It keeps the old one's owner, group and
// permissions or is not made. Refused, with nothing changed: a file with more
// than one hard link (the others would keep the old content) and a file that
// the path no longer reaches when the new one is ready. Given `checked`, the
// bytes copied must be those it says (the file truncated, grown or rewritten
// while it was copied is refused before the rename).
RewrittenRom RewriteRom(const std::string& path, OpenFile& old, std::span<const std::uint8_t> front,
                        std::uint64_t skip, FileSystem& files,
                        const std::optional<CheckedContent>& checked = std::nullopt,
                        const RewriteEnd& end = {});

// Why RewriteRom would fail at `path` for the length of a name alone (see
// NameTooLongToReplace): the new file goes beside the file the path leads
// to. "" when the names fit, or when the path leads to no file, which the
// rewrite itself then reports.
std::string RewriteNameTooLong(const std::string& path, FileSystem& files);

}  // namespace ombrix
