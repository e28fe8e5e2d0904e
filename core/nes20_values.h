#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/failure.h"
#include "core/header_bytes.h"

namespace ombrix {

// The values an NES 2.0 save sets, each checked to fit its field before any
// file is opened; a field it does not set keeps what the target has.
struct Nes20Values {
    std::uint32_t mapper = 0;
    std::uint64_t prgBytes = 0;
    std::uint64_t chrBytes = 0;
    std::uint8_t flagNibble = 0;  // the low nibble of byte 6
    std::optional<std::uint32_t> consoleType;
    // The other fields in the order they are written; RAM sizes in bytes.
    std::vector<std::pair<HeaderField, std::uint64_t>> fields;
    // A Vs. or extended console field set to other than 0: the console type
    // it needs, and the failure of a header whose console type is another.
    std::vector<std::pair<std::uint32_t, Overflow>> consoleNeeds;
};

// The header an NES 2.0 save writes over `target`: the values, and the fields
// they do not set as the target has them when it is marked NES 2.0, else 0;
// reserved bits as the target has them. Throws Overflow for a Vs. or extended
// console field without its console type.
HeaderBytes Nes20Header(const Nes20Values& values, HeaderBytes target);

}  // namespace ombrix
