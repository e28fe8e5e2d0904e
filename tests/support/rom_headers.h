#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace ombrix::testing {

// One real ROM's header from the test data: where it came from, its size and
// its first 16 bytes.
struct RomHeader {
    std::string name;
    std::uint64_t size;
    std::array<std::uint8_t, 16> header;
};

// Every header of tests/data/rom-headers.tsv; fails the test if it cannot be read.
std::vector<RomHeader> RealRomHeaders();

// A file of `header` followed by `size - 16` bytes of a repeating pattern, so
// that any change after the header shows.
std::string RomFileBytes(const RomHeader& rom);

}  // namespace ombrix::testing
