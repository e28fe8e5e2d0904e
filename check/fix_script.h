#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check/check_roms.h"

namespace ombrix {

struct FixScript {
    // The text of each script file; most checks need one.
    std::vector<std::string> parts;
    std::size_t fixes = 0;    // ROMs the script fixes
    std::size_t leftOut = 0;  // ROMs that differ, with a REM entry saying why not
};

// The script that gives every ROM to fix the database's header fields in
// the format its fix chose: EXPECT (the header and data CRC-32 the check
// saw), OPEN, a SET for each field that differs (NES2 where the format
// changes), SAVE; the paths of `roms` as they are written, so absolute. A
// ROM it cannot fix gets a REM entry saying why. Each part holds at most
// `maxEntries` entries, never splits one ROM's commands, and starts with the
// head line of PartHead, which names `checkId`.
FixScript WriteFixScript(const std::vector<CheckedRom>& roms, const std::string& databaseName,
                         std::size_t maxEntries, const std::string& checkId);

// What the first line of every part of a fix script says: the check that
// wrote it (the same for all its parts), which part it is of how many, and
// the oldest ombrix-run that runs it as meant (an older one would pass over
// EXPECT, whose word it does not know).
struct PartHead {
    std::string checkId;
    std::size_t part = 1;  // from 1
    std::size_t parts = 1;

    bool operator==(const PartHead&) const = default;
};

// The ombrix-run that first knew EXPECT.
inline constexpr const char* fixScriptRunner = "1.1.0";

// A new check id: 16 hexadecimal digits, random.
std::string NewCheckId();

// The head that `line` (a part's first line) gives; nothing when it is none.
std::optional<PartHead> ReadPartHead(std::string_view line);

}  // namespace ombrix
