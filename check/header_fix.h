#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gamedb/check_rom.h"

namespace ombrix {

// What a fix script makes of the ROMs' headers.
enum class HeaderTarget {
    keep,        // NES 2.0 stays NES 2.0; iNES stays iNES unless the game needs NES 2.0 to run
    nes2,        // NES 2.0 for every ROM
    ines,        // iNES for every ROM; a game that needs more is left out
    headerless,  // no header: a headered ROM's comes off
    ntmini,      // NES 2.0 with nothing in bytes 14 and 15
};

// The header format a target writes.
enum class TargetFormat { keep, nes2, ines, none };

// One target: its word for --target and its caption in the window's "Fix
// to:" list, the format it writes, and the fields it leaves out: a device
// that refuses a header holding them gets 0 there whatever the game has, and
// the check compares them with 0.
struct TargetProfile {
    HeaderTarget target;
    const char* word;
    const char* caption;
    TargetFormat format;
    std::span<const ComparedField> zeroed;
};

// Every target, in the order the help and the window list them.
std::span<const TargetProfile> TargetProfiles();
const TargetProfile& ProfileOf(HeaderTarget target);

// The target a word of TargetProfiles names; nothing for another word.
std::optional<HeaderTarget> TargetNamed(std::string_view name);

// `result` as `target` sees it: under headerless a ROM without a header
// matches, and so does one with a header the database's game is in, its
// fields unsaid, as the fix takes it off; a field the target leaves out is
// the game's only when 0, and not among what NES 2.0 would add. For a result
// as the check found it; what it changes is its verdict, its differences,
// what NES 2.0 would add and the game's values.
void SeeAsTarget(CheckResult& result, HeaderTarget target);

// What a fix script does to one ROM's header: the fields it sets in order,
// with a switch of format between those before and those after it.
struct HeaderFix {
    // Set while the header still reads in its old format (values the new one
    // would refuse to drop).
    std::vector<FieldDifference> before;
    std::optional<bool> nes20;  // switch to NES 2.0 (true) or iNES (false)
    std::vector<FieldDifference> sets;
    // CLEAN before the fields: the signature, or bytes 8 to 15 of a header
    // not marked NES 2.0, are not what a clean header holds.
    bool clean = false;
    // A load and save though no field differs: byte 7 holds text, whose low
    // bits a save clears.
    bool rewrite = false;
    // For a headerless ROM: the 16 bytes that giving it a header puts in
    // front of its data, the game's fields in the target's format.
    std::optional<HeaderBytes> addHeader;
    // For a headered ROM under the headerless target: REMOVEHEADER takes its
    // header off.
    bool removeHeader = false;
    // Why the script cannot give the header the database's fields; "" when it can.
    std::string leftOut;
    // Left out for the bytes after the game's data alone, which a trim cuts
    // first: with a trim, the header comes off after it.
    bool removeHeaderAfterTrim = false;
    // What a trim (asked for by name) does with bytes after the game's data:
    // cut the file to `trimTo` bytes, or leave them for the reason
    // `notTrimmed`. Neither for a file with nothing after its data.
    std::optional<std::uint64_t> trimTo;
    std::string notTrimmed;

    bool operator==(const HeaderFix&) const = default;
    // Whether the fix loads the header, sets fields and saves it.
    bool WritesFields() const { return !before.empty() || nes20 || !sets.empty() || rewrite; }
    bool Any() const {
        return WritesFields() || clean || addHeader || removeHeader || !leftOut.empty();
    }
    // Whether the fix puts a new file in the ROM's place.
    bool Replaces() const { return addHeader || removeHeader; }
    // Whether a trim has something to say of the ROM: a cut or why not.
    bool Trims() const { return trimTo || !notTrimmed.empty(); }
};

// The header that holds the game's fields (`game`, as the check found them)
// in `version` (iNES or NES 2.0) and nothing else. Throws Overflow for a
// field the format cannot hold.
HeaderBytes HeaderOf(const FieldValues& game, HeaderVersion version);

// The fix for a ROM the check found in the database, seen as `target` sees
// it (SeeAsTarget); nothing for any other. A headerless ROM's fix is the
// header it would be given, a headered ROM's under headerless the header's removal.
// A ROM is trimmed only where the game was found by the data its header
// declares, so the bytes after it are no part of the game by the database's
// sizes, and neither game nor header has misc ROMs; for a ROM the database
// does not know, the fix holds only why it is not trimmed.
HeaderFix FixFor(const CheckResult& result, HeaderTarget target);

}  // namespace ombrix
