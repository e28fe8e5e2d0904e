#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "check/check_roms.h"
#include "script/part_head.h"

namespace ombrix {

struct FixScript {
    // The text of each script file; most checks need one.
    std::vector<std::string> parts;
    std::size_t fixes = 0;    // ROMs the script fixes
    std::size_t leftOut = 0;  // ROMs that differ, with a REM entry saying why not
};

// Whether a fix script has something for the ROM: a fix, a trim asked for,
// or a rename it leaves out (with `trim`, as for WriteFixScript).
bool InScript(const CheckedRom& rom, bool trim);

// The script that gives every ROM to fix the database's header fields in
// the format its fix chose: EXPECT (the header and data CRC-32 the check
// saw), OPEN, a SET for each field that differs (NES2 where the format
// changes), SAVE; the paths of `roms` as they are written, so absolute. A
// ROM it cannot fix gets a REM entry saying why. Each part holds at most
// `maxEntries` entries, never splits one ROM's commands, and starts with the
// head line of PartHead, which names `checkId`; a part's undo fits one part
// too. A headerless ROM gets, with
// `addHeaders`, EXPECT (its first 16 bytes and the CRC-32 of the rest), SET
// NES2 and a SET for every field of its game, and ADDHEADER; without it, a REM
// entry saying how to ask for that. With `trim`, a ROM with bytes after its
// game's data gets TRIM to the game's length after its EXPECT, matched or
// not, and a ROM it cannot trim (unknown, misc ROMs, hard links) a REM entry
// saying why.
FixScript WriteFixScript(const std::vector<CheckedRom>& roms, const std::string& databaseName,
                         std::size_t maxEntries, const std::string& checkId,
                         bool addHeaders = false, bool trim = false);

// The same script as one run of entries cut per ROM, for a run that may
// stop between two ROMs and never inside one: the head lines, then for each
// of `roms` its entries (none for a ROM without toFix), each entry without its
// line end. The paths of `roms` as they are written; `addHeaders` as for
// WriteFixScript.
struct FixBlocks {
    std::vector<std::string> head;
    std::vector<std::vector<std::string>> roms;
};
FixBlocks WriteFixBlocks(const std::vector<CheckedRom>& roms, const std::string& databaseName,
                         const std::string& checkId, bool addHeaders = false, bool trim = false);

// The ombrix-run that first knew EXPECT. Every part's first line, after its
// PartHead, names it as the oldest that runs the part as meant (an older one
// would pass over EXPECT, whose word it does not know); a script that takes
// headers off names the one that first knew REMOVEHEADER.
inline constexpr const char* fixScriptRunner = "1.1.0";

}  // namespace ombrix
