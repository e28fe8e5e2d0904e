/*
 * Words byte counts for messages; only 1 is singular, so 0 gives "0 bytes".
 */
#include "core/byte_count.h"

namespace ombrix {

std::string ByteCount(std::uint64_t count) {
    return std::to_string(count) + (count == 1 ? " byte" : " bytes");
}

}  // namespace ombrix
