// ombrix-run: runs a Corvalen Ombrix script without a window.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "cli/console_prompts.h"
#include "cli/standard_streams.h"
#include "core/dry_run.h"
#include "core/failure.h"
#include "core/program_directory.h"
#include "core/settings.h"
#include "script/entry_text.h"
#include "script/run_script.h"
#include "script/workspace.h"

namespace {

constexpr int ranThrough = 0;
constexpr int stopped = 1;
constexpr int usageError = 2;

struct Options {
    bool help = false;
    bool version = false;
    bool dryRun = false;
    std::vector<std::string> operands;
};

// One row per option: its name, the name of its value (nullptr for a flag),
// its line in --help, and what it sets.
struct OptionRow {
    const char* name;
    const char* valueName;
    const char* help;
    void (*set)(Options& options, const char* value);
};

const OptionRow optionRows[] = {
    {"--help", nullptr, "show this help", [](Options& o, const char*) { o.help = true; }},
    {"--version", nullptr, "show the version", [](Options& o, const char*) { o.version = true; }},
    {"--dry-run", nullptr,
     "write nothing: print what each entry would do, on standard output,\n"
     "                and end with the exit status of the real run",
     [](Options& o, const char*) { o.dryRun = true; }},
};

std::string Usage() {
    std::string usage =
        "Usage: ombrix-run [OPTION]... SCRIPT\n"
        "Runs a Corvalen Ombrix script (.crs) as File, Run Script does, without a window.\n"
        "SCRIPT \"-\" reads the script from standard input. Relative paths in a script are\n"
        "taken in its folder, or in the current directory for a script that is no regular\n"
        "file (standard input, a pipe).\n"
        "Messages go to standard error, each failure followed by a line that starts with\n"
        "\"ombrix-run: \" and tells the entry and the reason. Exit status: 0 when the script\n"
        "ran through, 1 when it was halted or aborted, 2 for a usage error or when\n"
        "standard output cannot be written.\n"
        "\n";
    for (const OptionRow& row : optionRows) {
        std::string option = std::string("  ") + row.name;
        if (row.valueName != nullptr) {
            option += std::string(" ") + row.valueName;
        }
        option.resize(std::max<std::size_t>(option.size() + 1, 16), ' ');
        usage += option + row.help + "\n";
    }
    usage += "  --            end of options: a script name that starts with a dash follows\n";
    usage +=
        "  --check ...   check ROM headers against the NES 2.0 database instead of running\n"
        "                a script; see ombrix-run --check --help\n";
    return usage;
}

// Reads the command line into `options`; false, after a message, for a usage error.
bool ParseArguments(int argc, char** argv, Options& options) {
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (optionsEnded || argument == "-" || argument.empty() || argument[0] != '-') {
            options.operands.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        const OptionRow* match = nullptr;
        for (const OptionRow& row : optionRows) {
            if (argument == row.name) {
                match = &row;
            }
        }
        if (match == nullptr || (match->valueName != nullptr && i + 1 == argc)) {
            std::fprintf(stderr, "ombrix-run: unexpected argument '%s'\n%s", argv[i],
                         Usage().c_str());
            return false;
        }
        match->set(options, match->valueName != nullptr ? argv[++i] : nullptr);
    }
    return true;
}

void Explain(const std::string& reason) {
    std::fprintf(stderr, "ombrix-run: %s\n", ombrix::PrintableLine(reason).c_str());
}

void Describe(const std::string& entry) {
    std::printf("%s\n", ombrix::PrintableLine(entry).c_str());
}

// Where --check stands before any "--", the rest is the check's command line.
std::optional<std::vector<std::string>> CheckArguments(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    auto end = std::find(arguments.begin(), arguments.end(), "--");
    auto check = std::find(arguments.begin(), end, "--check");
    if (check == end) {
        return std::nullopt;
    }
    arguments.erase(check);
    return arguments;
}

// The database check is a program of its own beside this one, which it
// becomes, so that a script run loads none of the libraries the check needs.
int RunCheckProgram(const std::vector<std::string>& arguments) {
    std::string program;
    try {
        program = ombrix::ProgramDirectory() + "/ombrix-check";
    } catch (const ombrix::Failure& failure) {
        Explain(failure.text());
        return usageError;
    }
    std::vector<char*> argv{program.data()};
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    Explain("cannot start " + program + ": " + std::strerror(errno));
    return usageError;
}

}  // namespace

int main(int argc, char** argv) {
    ombrix::OccupyClosedStandardStreams();
    if (std::optional<std::vector<std::string>> check = CheckArguments(argc, argv)) {
        return RunCheckProgram(*check);
    }
    Options options;
    if (!ParseArguments(argc, argv, options)) {
        return usageError;
    }
    if (options.help) {
        std::fputs(Usage().c_str(), stdout);
        return ombrix::FinishOutput(ranThrough);
    }
    if (options.version) {
        std::printf("ombrix-run (Corvalen Ombrix) %s\n", ombrix::settings::productVersion);
        return ombrix::FinishOutput(ranThrough);
    }
    if (options.operands.size() != 1) {
        if (options.operands.size() > 1) {
            std::fprintf(stderr, "ombrix-run: unexpected argument '%s'\n",
                         options.operands[1].c_str());
        }
        std::fputs(Usage().c_str(), stderr);
        return usageError;
    }
    std::string script = options.operands.front() == "-" ? "/dev/stdin" : options.operands.front();

    ombrix::ConsolePrompts prompts(stderr);
    ombrix::Workspace workspace(prompts);
    ombrix::DryRun dryRun;
    ombrix::RunOptions run{.readStreams = true, .explain = Explain};
    if (options.dryRun) {
        run.dryRun = &dryRun;
        run.describe = Describe;
    }
    ombrix::ScriptOutcome outcome = ombrix::RunScriptFile(workspace.panel, prompts, script, run);
    return ombrix::FinishOutput(outcome == ombrix::ScriptOutcome::ranThrough ? ranThrough
                                                                             : stopped);
}
