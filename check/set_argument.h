#pragma once

#include <cstdint>
#include <string>

#include "gamedb/check_rom.h"

namespace ombrix {

// What follows SET to give a field the database's value, "MAP 4" or
// "PRGSIZE 24576": a ROM size as its count of units where the count is at most
// `largestCount`, else in bytes; RAM sizes in bytes; flags TRUE or FALSE.
std::string SetArgument(const FieldDifference& difference, std::uint64_t largestCount);

}  // namespace ombrix
