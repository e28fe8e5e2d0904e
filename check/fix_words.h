#pragma once

#include <string>

#include "check/header_fix.h"
#include "gamedb/check_rom.h"

namespace ombrix {

// What `fix` does to the ROM the check found as `result`, in a reader's
// words rather than a script's: "mapper 2 -> 1, junk cleaned", "to NES 2.0:
// mapper 44 -> 300", "header added (iNES)", "header removed", "no fix: " and why; "" when it
// changes nothing. Made from the check and the fix alone, so a review, a
// dry run and a report can all say it without reading any script back.
std::string FixWords(const CheckResult& result, const HeaderFix& fix);

// The same with a trim asked for: "40 bytes cut off" in front of what else
// the fix does ("40 bytes cut off, mapper 2 -> 1"), for a ROM it cuts.
std::string FixWords(const CheckResult& result, const HeaderFix& fix, bool trim);

}  // namespace ombrix
