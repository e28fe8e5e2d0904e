// ombrix-check: the database check that `ombrix-run --check` starts. A program
// of its own, so that a script run does not load the XML, zlib and crypto
// libraries it never uses.
#include <string>
#include <vector>

#include "cli/check_command.h"
#include "cli/standard_streams.h"

int main(int argc, char** argv) {
    ombrix::OccupyClosedStandardStreams();
    return ombrix::FinishOutput(
        ombrix::RunCheckCommand(std::vector<std::string>(argv + 1, argv + argc), stdout, stderr));
}
