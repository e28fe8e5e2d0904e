// ombrix-run: runs a Corvalen Ombrix script without a window.
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/console_prompts.h"
#include "core/settings.h"
#include "script/run_script.h"
#include "script/workspace.h"

namespace {

constexpr int ranThrough = 0;
constexpr int stopped = 1;
constexpr int usageError = 2;

const char* const usage =
    "Usage: ombrix-run SCRIPT\n"
    "Runs a Corvalen Ombrix script (.crs) as File, Run Script does, without a window.\n"
    "Messages go to standard error. Exit status: 0 when the script ran through,\n"
    "1 when it was halted or aborted, 2 for a usage error.\n"
    "\n"
    "  --help     show this help\n"
    "  --version  show the version\n";

}  // namespace

int main(int argc, char** argv) {
    std::string script;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (!optionsEnded && argument == "--help") {
            std::fputs(usage, stdout);
            return ranThrough;
        }
        if (!optionsEnded && argument == "--version") {
            std::printf("ombrix-run (Corvalen Ombrix) %s\n", ombrix::settings::productVersion);
            return ranThrough;
        }
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
        } else if ((!optionsEnded && argument.size() > 1 && argument[0] == '-') ||
                   !script.empty()) {
            std::fprintf(stderr, "ombrix-run: unexpected argument '%s'\n%s", argv[i], usage);
            return usageError;
        } else {
            script = argument;
        }
    }
    if (script.empty()) {
        std::fputs(usage, stderr);
        return usageError;
    }

    ombrix::ConsolePrompts prompts(stderr);
    ombrix::Workspace workspace(prompts);
    ombrix::ScriptOutcome outcome = ombrix::RunScriptFile(workspace.panel, prompts, script);
    return outcome == ombrix::ScriptOutcome::ranThrough ? ranThrough : stopped;
}
