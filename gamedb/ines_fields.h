#pragma once

#include <optional>

#include "core/header_bytes.h"

namespace ombrix {

// The fields of an iNES 1.0 header that the window shows and a script sets.
struct InesFields {
    int mapper = 0;
    int prg = 0;  // 16 KiB units
    int chr = 0;  // 8 KiB units
    bool vertical = false;
    bool battery = false;
    bool trainer = false;
    bool fourScreen = false;

    bool operator==(const InesFields&) const = default;
};

InesFields InesFieldsOf(const HeaderBytes& header);

// Byte 6 bit 3 and bit 0 for a database mirroring code. Mappers 30 and 218
// use both bits for their own modes; nothing when the mapper has no such code.
struct MirroringBits {
    bool fourScreen = false;
    bool vertical = false;
};
std::optional<MirroringBits> MirroringBitsOf(char code, int mapper);

}  // namespace ombrix
