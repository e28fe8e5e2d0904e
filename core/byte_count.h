#pragma once

#include <cstdint>
#include <string>

namespace ombrix {

// A count of bytes as the messages say it: "1 byte", "16 bytes".
std::string ByteCount(std::uint64_t count);

}  // namespace ombrix
