#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/file_system.h"
#include "script/run_plan.h"

namespace ombrix {

// The ombrix-run that first knew HEADER, REMOVEHEADER, TRIM and APPEND; an
// older one would pass over them. Every part of an undo script names it.
inline constexpr const char* undoScriptRunner = "1.2.0";

// The script that takes back the writes of a planned run, each ROM byte for
// byte: for every write, last first, a block of a remark, an EXPECT of the
// file as the write leaves it, and what puts back the file it found: HEADER
// with the 16 bytes before an in-place write, REMOVEHEADER after an
// ADDHEADER, ADDHEADER and HEADER after a REMOVEHEADER, a RENAME back after
// a RENAME, APPEND of the bytes a TRIM cut off (kept in a file of their own
// beside the undo), TRIM after an APPEND. So a block takes
// back its write only where the ROM is still as the run left it, and a run
// stopped part way leaves ROMs whose later blocks are refused harmlessly.
// Parts hold at most maxScriptEntries entries and start with a fix script's
// head line, so a run treats the blocks as independent; the undo of a later
// script comes in an earlier part, and each script's undo starts a part of
// its own: a fix script of N parts gets an undo of N parts.
// The bytes a trim cuts off, which the undo keeps beside it for its APPEND.
struct CutFile {
    std::string path;
    std::vector<std::uint8_t> bytes;
};
struct UndoScript {
    std::vector<std::string> parts;
    std::vector<CutFile> cuts;
    std::size_t blocks = 0;  // the writes it takes back
    // The writes it cannot take back, each with why ("/roms/new.nes: made by
    // entry 3, SAVE new.nes; remove it to take it back").
    std::vector<std::string> notUndone;
};
// The cut files lie beside `undoPath`, part 1's name; without it a trim
// cannot be taken back.
UndoScript WriteUndoScript(const RunPlan& plan, const std::string& checkId,
                           const std::string& undoPath = "");

// How many entries the undo of a script's `lines` takes, each line a
// command as a script file spells it: a remark, an EXPECT and what puts the
// file back for each that writes to a ROM (two, ADDHEADER and HEADER, for a
// REMOVEHEADER), nothing for the others. A script whose parts are to have
// undos of as many parts counts this against the entries of each.
std::size_t UndoEntries(const std::vector<std::string>& lines);

// The file of the bytes the undo at `undoPath` keeps for its cut `cut`
// (from 1): "fix.undo.crs" -> "fix.undo.cut-1.bin", blanks, commas and
// double quotes of the name made "_" so that an APPEND names it in one word.
std::string CutPath(const std::string& undoPath, std::size_t cut);

// The undo of a run of the fix script whose part 1 is `firstPart`, beside
// it: "fix.crs" -> "fix.undo.crs", whose parts "fix.undo-2.crs" ... no check
// writes for a fix script named "fix.crs".
std::string DefaultUndoPath(const std::string& firstPart);

// Writes the undo's cut files, each whole and synced, then its parts to
// `path` and the part names after it, whole and synced, every one or none
// (the cut files are removed again when the parts fail); returns the parts'
// names. Refused, with nothing written, when a file has one of the names or
// is a cut file of `path`: an earlier run's undo, which is kept. Throws
// FileError.
std::vector<std::string> WriteUndoFiles(const std::string& path, const UndoScript& undo,
                                        FileSystem& files = SystemFiles());

// The refusal of WriteUndoFiles where a file has one of the names, for a dry
// run to end as the real run would. Throws FileError.
void RefuseTakenUndoNames(const std::string& path, FileSystem& files = SystemFiles());

}  // namespace ombrix
