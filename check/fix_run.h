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
    ScriptOutcome outcome = ScriptOutcome::ranThrough;
    // What each entry did (told on a dry run only), then why the run stopped.
    std::vector<std::string> told;
    // The ROMs whose entries ran, wholly or up to the one that failed.
    std::size_t reached = 0;
    bool cancelled = false;  // stopped between two ROMs when asked
};

// What a caller hears while RunFixBlocks runs, on the thread that called it.
struct FixListener {
    // After each ROM: how many of `total` have run.
    std::function<void(std::size_t done, std::size_t total)> progress = nullptr;
    // Asked before each ROM; true runs no further ROM.
    std::function<bool()> cancel = nullptr;
};

// Runs the blocks' entries on a panel of their own, one ROM's block after the
// other, and stops at the first entry that fails. A cancel takes effect only
// between two ROMs, so no ROM is left half fixed. Given `dryRun`, the run
// writes nothing and keeps what it would write there; else it writes on
// `files`, the system's unless given.
FixRun RunFixBlocks(const FixBlocks& blocks, DryRun* dryRun, const FixListener& listener = {},
                    FileSystem* files = nullptr);

}  // namespace ombrix
