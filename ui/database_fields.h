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

// Sets the fields into the panel as a script's SET commands would; writes nothing.
void ApplyDatabaseFields(const DatabaseFields& fields, FieldPanel& panel);

}  // namespace ombrix
