// ombrix-check: the database check that `ombrix-run --check` starts. A program
// of its own, so that a script run does not load the XML, zlib and crypto
// libraries it never uses.
#include <string>
#include <vector>

#include "cli/check_command.h"
#include "cli/standard_streams.h"

namespace {

// ombrix-run starts the check under its own name, the one to run a fix
// script with; started by its own name, the check names the ombrix-run beside it.
std::string RunnerName(int argc, char** argv) {
    std::string name = argc > 0 ? argv[0] : "ombrix-run";
    const std::string own = "ombrix-check";
    std::size_t slash = name.find_last_of('/');
    std::size_t base = slash == std::string::npos ? 0 : slash + 1;
    if (name.compare(base, std::string::npos, own) == 0) {
        name.replace(base, own.size(), "ombrix-run");
    }
    return name;
}

}  // namespace

int main(int argc, char** argv) {
    ombrix::OccupyClosedStandardStreams();
    ombrix::IgnoreFileSizeLimitSignal();
    return ombrix::FinishOutput(ombrix::RunCheckCommand(
        std::vector<std::string>(argv + 1, argv + argc), stdout, stderr, RunnerName(argc, argv)));
}
