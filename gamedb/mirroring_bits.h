#pragma once

#include <optional>

namespace ombrix {

// Byte 6 bit 3 and bit 0 for a database mirroring code. Mappers 30 and 218
// use both bits for their own modes; nothing when the mapper has no such code.
struct MirroringBits {
    bool fourScreen = false;
    bool vertical = false;
};
std::optional<MirroringBits> MirroringBitsOf(char code, int mapper);

}  // namespace ombrix
