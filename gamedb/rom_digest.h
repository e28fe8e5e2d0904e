#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ombrix {

using Sha1Digest = std::array<std::uint8_t, 20>;

// The size, CRC-32 and SHA-1 of one stretch of ROM data, as the database
// gives them for each area and as the hashing computes them for a file.
struct RomDigest {
    std::uint64_t size = 0;
    std::uint32_t crc32 = 0;
    Sha1Digest sha1{};

    bool operator==(const RomDigest&) const = default;
};

// 40 hexadecimal digits, either case; nothing when the text is anything else.
std::optional<Sha1Digest> ParseSha1(std::string_view hex);
// 40 upper-case digits, as the database writes them.
std::string Sha1Text(const Sha1Digest& digest);

}  // namespace ombrix
