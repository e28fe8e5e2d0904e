#pragma once

#include <cstddef>

namespace ombrix {

// What the check says of one ROM file.
enum class Verdict {
    match,       // the header's fields agree with the database
    differs,     // some of them do not
    unknown,     // no game in the database has this data
    headerless,  // the data is a game's, but the file has no header
    ambiguous,   // the database holds more than one game with this data
    error,       // the file could not be read or is no ROM
};
inline constexpr std::size_t verdictCount = 6;

// How a verdict weighs in the outcome of a check: nothing to do, something a
// fix script can change, or a file the check could not place.
enum class VerdictClass { agrees, toFix, unplaced };

// "match", "differs", "unknown", "headerless", "ambiguous", "error".
const char* VerdictWord(Verdict verdict);
VerdictClass ClassOf(Verdict verdict);

}  // namespace ombrix
