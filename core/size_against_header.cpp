/*
 * Words the gap between two sizes, taking the smaller from the larger so that the unsigned
 * difference cannot wrap.
 */
#include "core/size_against_header.h"

#include "core/byte_count.h"
#include "core/saturating.h"

namespace ombrix {

std::string SizeAgainstHeader(std::uint64_t size, std::uint64_t declared) {
    // Tested first, since a count taken from `saturated` would mean nothing.
    if (declared == saturated) {
        return "shorter than its header says";
    }
    if (size < declared) {
        return ByteCount(declared - size) + " shorter than its header says";
    }
    if (size > declared) {
        return ByteCount(size - declared) + " longer than its header says";
    }
    return "";
}

}  // namespace ombrix
