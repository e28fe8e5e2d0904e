#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gamedb/check_rom.h"

namespace ombrix {

// The header format a fix script writes.
enum class HeaderTarget {
    keep,  // NES 2.0 stays NES 2.0; iNES stays iNES unless the game needs NES 2.0 to run
    nes2,  // NES 2.0 for every ROM
    ines,  // iNES for every ROM; a game that needs more is left out
};

// "keep", "nes2", "ines"; nothing for another word.
std::optional<HeaderTarget> TargetNamed(std::string_view name);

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
    // Why the script cannot give the header the database's fields; "" when it can.
    std::string leftOut;

    bool operator==(const HeaderFix&) const = default;
    // Whether the fix loads the header, sets fields and saves it.
    bool WritesFields() const { return !before.empty() || nes20 || !sets.empty() || rewrite; }
    bool Any() const { return WritesFields() || clean || addHeader || !leftOut.empty(); }
};

// The header that holds the game's fields (`game`, as the check found them)
// in `version` (iNES or NES 2.0) and nothing else. Throws Overflow for a
// field the format cannot hold.
HeaderBytes HeaderOf(const FieldValues& game, HeaderVersion version);

// The fix for a ROM the check found in the database; nothing for any other.
// A headerless ROM's fix is the header it would be given.
HeaderFix FixFor(const CheckResult& result, HeaderTarget target);

}  // namespace ombrix
