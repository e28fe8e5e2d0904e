#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/file_system.h"
#include "script/run_plan.h"

namespace ombrix {

// The ombrix-run that first knew HEADER and REMOVEHEADER; an older one
// would pass over them. Every part of an undo script names it.
inline constexpr const char* undoScriptRunner = "1.2.0";

// The script that takes back the writes of a planned run, each ROM byte for
// byte: for every write, last first, a block of a remark, an EXPECT of the
// file as the write leaves it, and what puts back the file it found: HEADER
// with the 16 bytes before an in-place write, REMOVEHEADER after an
// ADDHEADER, ADDHEADER and HEADER after a REMOVEHEADER, a RENAME back after
// a RENAME. So a block takes
// back its write only where the ROM is still as the run left it, and a run
// stopped part way leaves ROMs whose later blocks are refused harmlessly.
// Parts hold at most maxScriptEntries entries and start with a fix script's
// head line, so a run treats the blocks as independent; the undo of a later
// script comes in an earlier part, and each script's undo starts a part of
// its own: a fix script of N parts gets an undo of N parts.
struct UndoScript {
    std::vector<std::string> parts;
    std::size_t blocks = 0;  // the writes it takes back
    // The writes it cannot take back, each with why ("/roms/new.nes: made by
    // entry 3, SAVE new.nes; remove it to take it back").
    std::vector<std::string> notUndone;
};
UndoScript WriteUndoScript(const RunPlan& plan, const std::string& checkId);

// The undo of a run of the fix script whose part 1 is `firstPart`, beside
// it: "fix.crs" -> "fix.undo.crs", whose parts "fix.undo-2.crs" ... no check
// writes for a fix script named "fix.crs".
std::string DefaultUndoPath(const std::string& firstPart);

// Writes the undo's parts to `path` and the part names after it, whole and
// synced, every one or none; returns their names. Refused, with nothing
// written, when a file has one of the names: an earlier run's undo, which is
// kept. Throws FileError.
std::vector<std::string> WriteUndoFiles(const std::string& path, const UndoScript& undo,
                                        FileSystem& files = SystemFiles());

// The refusal of WriteUndoFiles where a file has one of the names, for a dry
// run to end as the real run would. Throws FileError.
void RefuseTakenUndoNames(const std::string& path, FileSystem& files = SystemFiles());

}  // namespace ombrix
