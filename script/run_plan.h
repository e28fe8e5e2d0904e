#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ombrix {

// One write a run will make to a ROM, as a dry run of the run before it
// finds it: what the file is before and after, enough to take it back.
struct PlannedWrite {
    enum class Kind {
        inPlace,        // SAVE, CLEAN, HEADER: the first 16 bytes alone
        headerAdded,    // ADDHEADER: a new file, the header in front of the old content
        headerRemoved,  // REMOVEHEADER: a new file, the old content from byte 16 on
        renamed,        // RENAME: the file unchanged under a new name, `path`
        trimmed,        // TRIM: a new file, the old content up to sizeAfter
        appended,       // APPEND: a new file, the old content and cut bytes behind it
        folderMade,     // FOLDER: a new, empty folder, `path`; no ROM, but a run's all the same
    };
    Kind kind = Kind::inPlace;
    std::size_t script = 0;   // which of the run's scripts makes it, from 0
    std::string entry;        // the entry that makes it, "fix-2.crs: entry 14, SAVE /roms/a.nes"
    std::string path;         // the file, absolute, every link followed
    std::string renamedFrom;  // the name a RENAME took the file from, as `path` is told
    bool existed = true;      // false: the write makes the file
    std::vector<std::uint8_t> before;  // the first 16 bytes, fewer for a shorter file
    std::vector<std::uint8_t> after;
    std::uint64_t sizeBefore = 0;
    std::uint64_t sizeAfter = 0;
    std::uint32_t dataCrc32After = 0;  // of everything after the first 16 bytes
    std::vector<std::uint8_t> cut;     // what a trim cuts off, for the undo to keep
};

// What a run will write: the scripts it runs and, in the order the run makes
// them, its writes to ROMs (infosheets are no ROMs and are left out).
struct RunPlan {
    std::vector<std::string> scripts;
    // Whether a script of the run is a fix script, and its part 1 when that
    // is a file in a folder: the undo is named after it, beside it.
    bool fixScript = false;
    std::optional<std::string> firstPart;
    // The plan of a dry run: nothing is to be written, only said.
    bool dryRun = false;
    std::vector<PlannedWrite> writes;
};

// What a planning dry run keeps while it runs: the writes so far, and the
// CRC-32 of the data of each file as far as it is known without reading
// (an EXPECT's), by PlannedWrite::path.
struct RunPlanning {
    RunPlan plan;
    std::map<std::string, std::uint32_t> dataCrc32;
    std::size_t script = 0;  // the script that runs now
    std::string entry;       // the entry that runs now, as PlannedWrite::entry says it
};

}  // namespace ombrix
