#pragma once

#include <string>

#include "gamedb/check_rom.h"

namespace ombrix {

// The window's status line for a loaded ROM: "Database: NAME: header agrees",
// "Database: NAME: mapper 4, vertical (header: 1, horizontal)" or "Not in the
// database"; "" for a file that is no ROM, of which the header report speaks.
std::string DatabaseLine(const CheckResult& result);

}  // namespace ombrix
