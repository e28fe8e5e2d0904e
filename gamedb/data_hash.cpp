/*
 * Advances a CRC-32, a SHA-1 and a byte count together as data comes in pieces, so that a digest
 * taken between two updates describes exactly the bytes fed so far, and joins or splits finished
 * CRCs by arithmetic alone.
 */
#include "gamedb/data_hash.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace ombrix {

DataHash::DataHash() : crc32_(static_cast<std::uint32_t>(::crc32(0, nullptr, 0))) {
    sha1_init(&sha1_);
}

void DataHash::Update(std::span<const std::uint8_t> bytes) {
    sha1_update(&sha1_, bytes.size(), bytes.data());
    // zlib takes a length of at most 32 bits at a time.
    for (std::span<const std::uint8_t> rest = bytes; !rest.empty();) {
        std::size_t piece = std::min<std::size_t>(rest.size(), std::numeric_limits<uInt>::max());
        crc32_ = static_cast<std::uint32_t>(::crc32(crc32_, rest.data(), static_cast<uInt>(piece)));
        rest = rest.subspan(piece);
    }
    size_ += bytes.size();
}

std::uint32_t DataHash::Crc32OfRest(std::uint32_t whole, std::uint32_t head,
                                    std::uint64_t restSize) {
    // crc(A B) = crc32_combine(crc(A), crc(B), |B|) = shift(crc(A), |B|) ^ crc(B).
    auto shifted = ::crc32_combine(head, 0, static_cast<z_off_t>(restSize));
    // With restSize 0, whole equals head and the shift changes nothing, so the result is 0, the
    // CRC-32 of no bytes.
    return whole ^ static_cast<std::uint32_t>(shifted);
}

std::uint32_t DataHash::Crc32OfBoth(std::uint32_t head, std::uint32_t rest,
                                    std::uint64_t restSize) {
    return static_cast<std::uint32_t>(::crc32_combine(head, rest, static_cast<z_off_t>(restSize)));
}

RomDigest DataHash::Digest() const {
    RomDigest digest;
    digest.size = size_;
    digest.crc32 = crc32_;
    // sha1_digest finishes the context and resets it, so it works on a copy and the running hash
    // can take more data.
    sha1_ctx copy = sha1_;
    sha1_digest(&copy, digest.sha1.size(), digest.sha1.data());
    return digest;
}

}  // namespace ombrix
