/*
 * Builds a ROM image in memory whose bytes depend on the size alone, so runs measure identical
 * input.
 */
#include "bench/rom_bytes.h"

namespace ombrix::bench {

std::string RomBytes(std::size_t size) {
    std::string bytes = std::string("NES\x1a\x02\x01\x41\x00", 8) + std::string(8, '\0');
    bytes.reserve(size);
    for (std::size_t i = bytes.size(); i < size; ++i) {
        bytes += static_cast<char>(i * 31 % 251);
    }
    bytes.resize(size);
    return bytes;
}

}  // namespace ombrix::bench
