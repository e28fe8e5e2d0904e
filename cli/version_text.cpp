#include "cli/version_text.h"

#include "core/settings.h"

namespace ombrix {

std::string VersionText(Command command) {
    return std::string(ProgramName(command)) + " (Corvalen Ombrix) " + settings::productVersion +
           "\n" + settings::copyright +
           "\n"
           "License MIT: <https://opensource.org/licenses/MIT>.\n"
           "This is free software: you are free to change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}

}  // namespace ombrix
