#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "gamedb/rom_digest.h"

namespace ombrix {

// One <game> of an NES 2.0 database, in its raw NES 2.0 values.
struct GameEntry {
    // The name comment as written, blanks at both ends removed: a relative path
    // in the database author's collection, "\"-separated, "&amp;" undecoded.
    std::string label;
    std::uint64_t line = 0;  // of the <game> start tag

    RomDigest prg;
    std::optional<RomDigest> chr;
    std::optional<RomDigest> trainer;
    std::optional<RomDigest> misc;
    // PRG, CHR and misc ROM in that order, then the trainer.
    RomDigest rom;
    int miscCount = 0;

    std::uint64_t prgRam = 0;
    std::uint64_t prgNvram = 0;
    std::uint64_t chrRam = 0;
    std::uint64_t chrNvram = 0;

    int mapper = 0;
    int submapper = 0;
    char mirroring = 'H';  // H, V, 4, 1 or 0; see MirroringBits
    bool battery = false;
    int consoleType = 0;
    int region = 0;
    int vsHardware = 0;
    int vsPpu = 0;
    int expansion = 0;

    bool operator==(const GameEntry&) const = default;
};

// Whether two games say the same of their ROM: all but their names and lines agree.
bool SameFields(const GameEntry& a, const GameEntry& b);

// The name to show: the last part of the label without ".nes", with "&amp;"
// read as "&", cut to a line's length.
std::string DisplayName(const GameEntry& entry);

// The first part of the label, the kind of game the database author filed
// it under ("Licensed Japan", "Unlicensed Taiwan & Hong Kong"), "&amp;" read
// as "&" and cut as a name is; "" for a label of one part.
std::string Category(const GameEntry& entry);

}  // namespace ombrix
