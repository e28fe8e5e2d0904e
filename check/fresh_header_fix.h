#pragma once

#include <vector>

#include "gamedb/check_rom.h"
#include "gamedb/game_entry.h"

namespace ombrix {

// The fields a fix script sets before it gives a headerless ROM of `entry`
// its header: every field the game has that an NES 2.0 header (`nes20`) or
// an iNES header holds, so that nothing comes from what the panel held
// before, and the header the panel then says is the game's (HeaderOf).
std::vector<FieldDifference> FreshHeaderSets(const GameEntry& entry, bool nes20);

}  // namespace ombrix
