#pragma once

#include <cstddef>
#include <string>

namespace ombrix::bench {

// An iNES file of `size` bytes: a header for mapper 4 and a data pattern.
std::string RomBytes(std::size_t size);

}  // namespace ombrix::bench
