#pragma once

#include <string>

#include "cli/options.h"

namespace ombrix {

// What --version prints for the program of `command`: its name and the release's
// version, the copyright line and the licence, as GNU tools print them.
std::string VersionText(Command command);

}  // namespace ombrix
