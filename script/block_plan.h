#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "script/run_plan.h"

namespace ombrix {

class FieldPanel;

// A script as the plan reads it: its path and its entries.
struct PlannedScript {
    const std::string* path;
    const std::vector<std::string>* entries;
};

// The writes a run of fix scripts will make, worked out from their blocks
// with one look at each ROM: its kind, size and first 16 bytes, which must
// be the header its EXPECT names; the commands then run on those 16 bytes
// alone. So a plan costs the run little, as a dry run of every entry does
// not. Nothing when an entry is anything but a remark, or EXPECT, OPEN, SET,
// SAVE, CLEAN or HEADER of the file its block's EXPECT names by an absolute
// path spelled as on disk: the dry run plans that run. The writes come as
// the dry run notes them, from the same fields.
std::optional<std::vector<PlannedWrite>> PlanFixBlocks(const FieldPanel& panel,
                                                       const std::vector<PlannedScript>& scripts,
                                                       std::size_t firstEntry);

}  // namespace ombrix
