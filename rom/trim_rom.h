#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "core/file_system.h"
#include "rom/rewrite_rom.h"

namespace ombrix {

// Cuts a ROM to its first `length` bytes: a new file holds them and takes
// the old one's place as RewriteRom puts it there, under its refusals, so a
// kill leaves the old file whole or the new one. The old file is read to its
// end, so `checked` covers the bytes cut off too. Refused too, with nothing
// changed: a length below 16 (no header could be bound) and a file not
// longer than `length`.
RewrittenRom TrimRom(const std::string& path, std::uint64_t length,
                     FileSystem& files = SystemFiles(),
                     const std::optional<CheckedContent>& checked = std::nullopt);

// What the file of a trim's cut bytes must hold.
struct CutBytes {
    std::uint64_t size = 0;
    std::uint32_t crc32 = 0;
};

// Puts cut bytes back behind a ROM: a new file holds the old content and
// then those of `cutFile`, and takes the old one's place as RewriteRom puts it
// there, never growing the old file in place where a kill could leave it
// part grown. Refused, with nothing changed: a cut file whose length or
// CRC-32 is not `cut`'s (its length before a new file is made, its CRC-32 as
// it is copied, before the rename), and an empty cut.
RewrittenRom AppendCut(const std::string& path, OpenFile& cutFile, const CutBytes& cut,
                       FileSystem& files = SystemFiles(),
                       const std::optional<CheckedContent>& checked = std::nullopt);

// The CRC-32 of `bytes`, as APPEND checks a cut file's.
std::uint32_t BytesCrc32(std::span<const std::uint8_t> bytes);

}  // namespace ombrix
