#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/file_system.h"
#include "core/prompts.h"

namespace ombrix {

// What Choose Database came to.
struct DatabaseChoice {
    enum class Outcome {
        cancelled,  // no file chosen
        refused,    // not a database this program can read; said why, nothing copied
        declined,   // the user said no to the copy
        inPlace,    // the file chosen is the one both programs find already
        copied,     // copied to the first place both programs look
    };
    Outcome outcome = Outcome::cancelled;
    // Where the window and ombrix-run now find the database (inPlace, copied).
    std::string path;
    std::size_t games = 0;
};

// Choose Database: asks for an NES 2.0 XML database and makes it the one the
// window and `ombrix-run --check` find. The file is read whole first; one
// that cannot be read, is no NES 2.0 database or holds no game is refused
// with the reason. Unless it is the database `places` (DatabasePlaces, in
// order, never empty) already lead to, the user is asked, and it is then copied whole to
// the first place, whose folder is made when missing: a copy rather than a
// link, so that moving or editing the chosen file later changes nothing
// behind the user's back. A failure of the copy throws FileError for that
// place, which holds its old file or the new one whole.
DatabaseChoice ChooseDatabaseCommand(Prompts& prompts, const std::vector<std::string>& places,
                                     FileSystem& files = SystemFiles());

}  // namespace ombrix
