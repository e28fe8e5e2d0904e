#pragma once

#include <cstdint>
#include <string>

namespace ombrix {

// How a file's `size` stands to the size its header says (`declared`):
// "N bytes shorter than its header says", "N bytes longer than its header
// says", or "" when they agree. A declared size beyond any file (saturated)
// is "shorter than its header says", with no count.
std::string SizeAgainstHeader(std::uint64_t size, std::uint64_t declared);

}  // namespace ombrix
