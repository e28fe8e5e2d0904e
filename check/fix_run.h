#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "check/fix_script.h"
#include "core/dry_run.h"
#include "core/file_system.h"
#include "script/run_script.h"

namespace ombrix {

struct FixRun {
    // partlyFixed when some ROM's block failed; the blocks after it ran all the same.
    ScriptOutcome outcome = ScriptOutcome::ranThrough;
    // What each entry did (told on a dry run only), and for each block that
    // failed "not fixed: " and why.
    std::vector<std::string> told;
    // The ROMs whose entries ran, wholly or up to the one that failed.
    std::size_t reached = 0;
    // For each ROM reached, why its block failed; "" when it ran whole.
    std::vector<std::string> notFixed;
    bool cancelled = false;  // stopped between two ROMs when asked

    bool RanWhole(std::size_t rom) const { return rom < reached && notFixed[rom].empty(); }
};

// What a caller hears while RunFixBlocks runs, on the thread that called it.
struct FixListener {
    // After each ROM: how many of `total` have run.
    std::function<void(std::size_t done, std::size_t total)> progress = nullptr;
    // Asked before each ROM; true runs no further ROM.
    std::function<bool()> cancel = nullptr;
};

// Runs the blocks' entries on a panel of their own, one ROM's block after the
// other; a block that fails is told and the next one runs, as a fix script's
// blocks do in ombrix-run. A cancel takes effect only
// between two ROMs, so no ROM is left half fixed. Given `dryRun`, the run
// writes nothing and keeps what it would write there; else it writes on
// `files`, the system's unless given. Given the `plan` its undo was written
// from, a write the plan does not hold is refused and its block not fixed.
FixRun RunFixBlocks(const FixBlocks& blocks, DryRun* dryRun, const FixListener& listener = {},
                    FileSystem* files = nullptr, const RunPlan* plan = nullptr);

// What running the blocks will write, for the undo written before they run:
// a dry run that reads only the headers. A ROM whose EXPECT already fails
// has no write in it.
RunPlan PlanFixBlocks(const FixBlocks& blocks);

}  // namespace ombrix
