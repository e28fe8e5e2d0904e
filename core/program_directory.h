#pragma once

#include <string>

namespace ombrix {

// The directory of the running executable, also when it was started through a
// symlink or from another working directory. Throws FileError when the
// system cannot tell.
std::string ProgramDirectory();

}  // namespace ombrix
