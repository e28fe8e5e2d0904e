#pragma once

#include <string>
#include <vector>

#include "gamedb/check_rom.h"

namespace ombrix {

class FieldPanel;

// What Apply Database Fields gives the panel for a checked ROM: the SET
// arguments that make the header the database entry's ("MAP 4", "NES2 TRUE"),
// in the order a fix script of the `keep` target sets them, or why there are
// none.
struct DatabaseFields {
    std::vector<std::string> sets;
    std::string none;  // "" when `sets` holds what to apply

    bool operator==(const DatabaseFields&) const = default;
};

DatabaseFields DatabaseFieldsFor(const CheckResult& result);
// The same for the header the window's fields would write, `fields`, against
// the game the check found: what is on screen, not what is on disk.
DatabaseFields DatabaseFieldsFor(const GameEntry& game, const HeaderBytes& fields);

// Sets the fields into the panel as a script's SET commands would; writes nothing.
void ApplyDatabaseFields(const DatabaseFields& fields, FieldPanel& panel);

}  // namespace ombrix
