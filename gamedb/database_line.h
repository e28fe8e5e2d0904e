#pragma once

#include <string>

#include "gamedb/check_rom.h"

namespace ombrix {

// The window's status line for a loaded ROM as the file is: "Database: NAME:
// header as loaded agrees", "Database: NAME: mapper 4, vertical (header as
// loaded: 1, horizontal)", "Database: NAME: the whole file is its data, with no
// header in front" or "Not in the database"; "" for a file that is no
// ROM, of which the header report speaks.
std::string DatabaseLine(const CheckResult& result);

// The line for the header the window's fields would write, compared with the
// game: "Database: NAME: fields agree", or "Database: NAME: fields differ from
// the database: mapper 1, database 4; horizontal, database vertical".
std::string FieldsLine(const GameEntry& entry, const HeaderBytes& fields);

}  // namespace ombrix
