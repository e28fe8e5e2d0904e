#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "core/failure.h"
#include "core/file_stamp.h"
#include "core/file_system.h"
#include "core/header_bytes.h"
#include "gamedb/rom_digest.h"

namespace ombrix {

// A file too short to be an iNES ROM: shorter than a header.
class NotARom : public FileError {
  public:
    using FileError::FileError;
};

// The ROM sizes a header declares: iNES counts, or NES 2.0 sizes when byte 7
// marks the header as NES 2.0. A size beyond 64 bits is the largest 64-bit value.
struct DeclaredSizes {
    std::uint64_t prg = 0;
    std::uint64_t chr = 0;
    bool trainer = false;
    // An NES 2.0 header that counts misc ROMs gives them no size: they are
    // all that follows the CHR ROM, so the declared data ends with the file.
    bool miscRoms = false;
};
DeclaredSizes DeclaredSizesOf(const HeaderBytes& header);

// What one pass over a ROM file gives the lookup. A database hashes a trainer
// after the PRG and CHR ROM, so every digest here that includes one does too.
struct RomHashes {
    HeaderBytes header{};
    std::uint64_t fileSize = 0;
    // The data the header declares (trainer if flagged, PRG and CHR ROM, and
    // the rest of the file where it counts misc ROMs); nothing when the file
    // is shorter than that.
    std::optional<RomDigest> declared;
    // Everything after the header. Whether the first 512 bytes are a trainer
    // is read from the length (512 more than a multiple of 8 KiB, or not),
    // and only when the length cannot tell from the header's flag.
    RomDigest whole;
    bool wholeHasTrainer = false;
    // The CRC-32 of everything after the header in the file's own order (a
    // trainer first), as a fix script's EXPECT reads it.
    std::uint32_t dataCrc32 = 0;
    // The file as the open found it, before a byte was read: what a later
    // look at the file compares to tell whether it changed since.
    std::optional<FileStamp> stamp;
    // Its owner, group, permissions and links, as the same open found them.
    std::optional<FileStatus> status;
    // The PRG ROM where the header declares it, when the file holds it.
    std::optional<RomDigest> prg;
    // The size and CRC-32 of the CHR ROM after it (no SHA-1: it is worked out
    // from the running CRCs, not hashed again); nothing without CHR ROM.
    std::optional<std::uint64_t> chrSize;
    std::optional<std::uint32_t> chrCrc32;
    // For a file that does not start with the signature, which may never have
    // had a header: the whole file as ROM data, a trainer (512 bytes more than
    // whole 8 KiB banks) last. The digests above read its first 16 bytes as a
    // header whose signature is damaged.
    std::optional<RomDigest> headerless;

    bool operator==(const RomHashes&) const = default;
};

// Reads the file at `path` once, front to back in large chunks, and hashes it.
// Throws FileError when it cannot be read or is no regular file (never waits
// on a pipe), NotARom when it is shorter than a header. Only a file without
// the signature costs the digest of the whole file as well. Read on `files`.
RomHashes HashRomFile(const std::string& path, FileSystem& files = SystemFiles());

}  // namespace ombrix
