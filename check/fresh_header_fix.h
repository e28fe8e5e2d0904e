#pragma once

#include <vector>

#include "gamedb/check_rom.h"

namespace ombrix {

// The fields a fix script sets before it gives a headerless ROM its header:
// every field its game has (`game`, as the check found them) that an NES
// 2.0 header (`nes20`) or an iNES header holds, so that nothing comes from
// what the panel held before, and the header the panel then says is the
// game's (HeaderOf).
std::vector<FieldDifference> FreshHeaderSets(const FieldValues& game, bool nes20);

}  // namespace ombrix
