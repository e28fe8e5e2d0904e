#pragma once

#include <nettle/sha1.h>

#include <cstdint>
#include <span>

#include "gamedb/rom_digest.h"

namespace ombrix {

// CRC-32 (zlib) and SHA-1 (nettle) of the bytes fed in so far. A plain value:
// copying it keeps a running hash at a point of the stream, so one pass over a
// file gives the digests of several of its prefixes.
class DataHash {
  public:
    DataHash();

    void Update(std::span<const std::uint8_t> bytes);
    // The digest of everything fed in; the hash itself goes on unchanged.
    RomDigest Digest() const;
    std::uint64_t size() const { return size_; }

    // The CRC-32 of B from those of A followed by B and of A alone: zlib's
    // combination run backwards, so B needs no pass of its own.
    static std::uint32_t Crc32OfRest(std::uint32_t whole, std::uint32_t head,
                                     std::uint64_t restSize);
    // The CRC-32 of A followed by B from those of A and of B.
    static std::uint32_t Crc32OfBoth(std::uint32_t head, std::uint32_t rest,
                                     std::uint64_t restSize);

  private:
    sha1_ctx sha1_;
    std::uint32_t crc32_;
    std::uint64_t size_ = 0;
};

}  // namespace ombrix
