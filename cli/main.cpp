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
#include "cli/exit_status.h"
#include "cli/options.h"
#include "cli/run_command_line.h"
#include "cli/standard_streams.h"
#include "cli/version_text.h"
#include "core/dry_run.h"
#include "core/failure.h"
#include "core/printable_line.h"
#include "core/program_directory.h"
#include "core/program_files.h"
#include "script/part_head.h"
#include "script/run_script.h"
#include "script/script_parts.h"
#include "script/undo_script.h"
#include "script/workspace.h"

namespace {

using ombrix::Command;
using ombrix::ExitStatus;
using ombrix::OptionName;

// Only the prose is written here. The option lines come from the table through OptionHelp, so a
// new option for a script run appears without a change here. The exit statuses are spelled out by
// hand and have to agree with ExitStatus.
std::string Usage() {
    return "Usage: ombrix-run [OPTION]... SCRIPT...\n"
           "Runs Corvalen Ombrix scripts (.crs) as File, Run Script does, without a window.\n"
           "Several SCRIPTs are one run on one panel: all are read before the first\n"
           "entry runs, they run in the order given, and the first that is halted or\n"
           "aborted ends the run. So the parts of a fix script run in one call,\n"
           "ombrix-run fix.crs fix-2.crs fix-3.crs; parts of different checks, or some\n"
           "parts without the others, are refused before anything runs. In a fix script\n"
           "each ROM's entries are a block of their own: a block that fails is told and\n"
           "the next one runs, and the run ends with \"N fixed, M not fixed\". SCRIPT \"-\"\n"
           "reads a script from standard input. Relative paths in a script are taken in\n"
           "its folder, or in the current directory for a script that is no regular file\n"
           "(standard input, a pipe). Scripts write single header bytes into a ROM and\n"
           "nothing else, save ADDHEADER, which gives a ROM without a header one, and\n"
           "REMOVEHEADER, which takes a header off: a new file holds the content and\n"
           "takes the ROM's place.\n"
           "Messages go to standard error, each failure followed by a line that starts with\n"
           "\"ombrix-run: \" and tells the entry and the reason (and the script, when\n"
           "several run). Exit status: 0 when every script ran through, 1 when the run was\n"
           "halted or aborted or a fix script's block failed, 2 for a usage error or when\n"
           "standard output cannot be written.\n"
           "\n" +
           ombrix::OptionHelp(Command::run);
}

// Also passed to RunScriptFiles as its explain callback, so the run's reasons and those found in
// this file carry the same "ombrix-run: " prefix that Usage promises.
void Explain(const std::string& reason) {
    std::fprintf(stderr, "ombrix-run: %s\n", ombrix::PrintableLine(reason).c_str());
}

// Goes to standard output while messages go to standard error, so a dry run's listing can be
// redirected alone. The result of printf is not looked at here: FinishOutput tests the stream once
// at the end of main.
void Describe(const std::string& entry) {
    std::printf("%s\n", ombrix::PrintableLine(entry).c_str());
}

// Where --check stands before any "--", the rest is the check's command line.
std::optional<std::vector<std::string>> CheckArguments(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    // Without a "--" this is the end of the list, so one bounded search serves both cases. In
    // "ombrix-run -- --check" the search stops before "--check", which stays the name of a script.
    auto end = std::find(arguments.begin(), arguments.end(), "--");
    auto check = std::find(arguments.begin(), end, "--check");
    if (check == end) {
        return std::nullopt;
    }
    // Only the first --check is taken out and the rest keep their order: "--check --db x.xml roms"
    // leaves "--db x.xml roms".
    arguments.erase(check);
    return arguments;
}

// The database check is a program of its own, beside this one or in the
// installation's helper folder, which this one becomes, so that a script run
// loads none of the libraries the check needs. Its argv[0] is the name this
// program was started by, so that it can print the command that runs the fix
// script it writes.
ExitStatus RunCheckProgram(const char* runName, const std::vector<std::string>& arguments) {
    std::string program;
    std::vector<std::string> folders;
    // Both lookups are done before the exec, so that the message after a failed one can name the
    // folder.
    try {
        program = ombrix::FindProgramFile("ombrix-check", ombrix::ProgramPart::helper);
        folders = ombrix::ProgramFolders(ombrix::ProgramDirectory(), ombrix::ProgramPart::helper);
    } catch (const ombrix::Failure& failure) {
        Explain(failure.text());
        return ExitStatus::cannotRun;
    }
    // execv wants pointers to writable characters, so the name is copied into a string of its own,
    // which has to live until the call.
    std::string name = runName;
    std::vector<char*> argv{name.data()};
    for (const std::string& argument : arguments) {
        // The cast only satisfies the signature: execv does not write to the strings. The pointers
        // stay good because `arguments` is not changed before the call.
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    // execv finds the end of the list by this null pointer, as it is given no count.
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    // execv returns only when it failed, so reaching this line is already the error case and needs
    // no test of a result.
    Explain("cannot check: " + program + ": " + std::strerror(errno) +
            "; --check runs ombrix-check from the folder of ombrix-run" +
            (folders.size() > 1 ? " or from " + folders.back() : "") +
            ", and an ombrix-run copied or moved without it runs scripts only");
    return ExitStatus::cannotRun;
}

}  // namespace

int main(int argc, char** argv) {
    // These two come before anything that opens or writes a file, since they only protect what
    // happens after them.
    ombrix::OccupyClosedStandardStreams();
    ombrix::IgnoreFileSizeLimitSignal();
    // Looked for before the run's own parser, which would refuse the check's options: "--db"
    // belongs to Command::check. On success RunCheckProgram does not return, so a status from it
    // is always a failure.
    if (std::optional<std::vector<std::string>> check = CheckArguments(argc, argv)) {
        return Code(RunCheckProgram(argc > 0 ? argv[0] : "ombrix-run", *check));
    }
    ombrix::ParsedCommandLine parsed =
        ombrix::ParseCommandLine(Command::run, std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.line) {
        std::fputs(ombrix::UsageError(Command::run, parsed.error).c_str(), stderr);
        return Code(ExitStatus::cannotRun);
    }
    // --help and --version are answered before the operands are looked at, so both work without a
    // SCRIPT; with both given, the help wins.
    const ombrix::CommandLine& line = *parsed.line;
    if (line.Has(OptionName::help)) {
        std::fputs(Usage().c_str(), stdout);
        return ombrix::FinishOutput(ExitStatus::success);
    }
    if (line.Has(OptionName::version)) {
        std::fputs(ombrix::VersionText(Command::run).c_str(), stdout);
        return ombrix::FinishOutput(ExitStatus::success);
    }
    if (line.operands.empty()) {
        std::fputs(ombrix::UsageError(Command::run, "no SCRIPT to run").c_str(), stderr);
        return Code(ExitStatus::cannotRun);
    }
    // "-" is stored as "/dev/stdin", and the search is for that stored name, so a "/dev/stdin"
    // spelled out earlier counts as the first use too.
    std::vector<std::string> scripts;
    for (const std::string& operand : line.operands) {
        if (operand == "-" &&
            std::find(scripts.begin(), scripts.end(), "/dev/stdin") != scripts.end()) {
            // A second read would find standard input used up.
            std::fputs(
                ombrix::UsageError(Command::run, "standard input (\"-\") can be one SCRIPT only")
                    .c_str(),
                stderr);
            return Code(ExitStatus::cannotRun);
        }
        scripts.push_back(operand == "-" ? "/dev/stdin" : operand);
    }

    ombrix::ConsolePrompts prompts(stderr);
    ombrix::Workspace workspace(prompts);
    ombrix::DryRun dryRun;
    ombrix::RunOptions run{.readStreams = true, .explain = Explain};
    // Setting the pointer is what makes the run a dry one; describe is set only along with it, so
    // a real run prints no entry listing.
    if (line.Has(OptionName::dryRun)) {
        run.dryRun = &dryRun;
        run.describe = Describe;
    }
    std::vector<std::string> undoParts;
    run.planEveryRun = line.Has(OptionName::undo);
    // Picks the undo's path in order: the --undo value, else a name derived from the first part
    // (fix.undo.crs for fix.crs), else a refusal for a fix script, else no undo. It captures
    // locals of main by reference, so it must not be called after main's locals are gone.
    run.beforeFirstEntry = [&](const ombrix::RunPlan& plan) {
        std::optional<std::string> undo = line.Value(OptionName::undo);
        if (!undo && plan.firstPart) {
            undo = ombrix::DefaultUndoPath(*plan.firstPart);
        }
        if (!undo && plan.fixScript) {
            throw ombrix::Failure(
                "a fix script read from standard input or a pipe has no folder for its undo; "
                "name one with --undo FILE");
        }
        if (!undo) {
            return;
        }
        // Made for a dry run as well, which needs the number of blocks and the names of the parts
        // and cut files for its description.
        ombrix::UndoScript script = ombrix::WriteUndoScript(plan, ombrix::NewCheckId(), *undo);
        // A run that changes no ROM leaves nothing to take back, and no file saying so.
        if (script.blocks != 0 && plan.dryRun) {
            // The dry run is meant to end with the real run's exit status, and a real run does not
            // start while an undo of that name exists, so the names are tested although nothing is
            // written.
            ombrix::RefuseTakenUndoNames(*undo);
            std::string parts;
            for (std::size_t part = 0; part < script.parts.size(); ++part) {
                parts += (part == 0 ? "" : ", ") + ombrix::PartPath(*undo, part);
            }
            std::string cuts;
            // The joiner depends on whether anything has been added yet. With part u, two blocks
            // and cut files a and b the line reads "u, 2 blocks that take back its writes and a,
            // b, which keep the bytes its trims cut off".
            for (const ombrix::CutFile& cut : script.cuts) {
                cuts += (cuts.empty() ? " and " : ", ") + cut.path;
            }
            if (!script.cuts.empty()) {
                cuts += script.cuts.size() == 1 ? ", which keeps the bytes its trim cuts off"
                                                : ", which keep the bytes its trims cut off";
            }
            Describe("undo: the run first writes " + parts + ", " + std::to_string(script.blocks) +
                     (script.blocks == 1 ? " block that takes" : " blocks that take") +
                     " back its writes" + cuts);
        } else if (script.blocks != 0) {
            // Filled only here, so after a dry run or a run without blocks it stays empty and main
            // prints no "Undo it:" line.
            undoParts = ombrix::WriteUndoFiles(*undo, script);
        }
        // Told for dry and real runs alike, and also when there are no blocks at all.
        for (const std::string& note : script.notUndone) {
            Explain("the undo cannot take this back: " + note);
        }
    };
    ombrix::ScriptOutcome outcome = ombrix::RunScriptFiles(workspace.panel, prompts, scripts, run);
    // Does not depend on the outcome: a run that stopped halfway may already have changed ROMs,
    // and its undo is wanted then most.
    if (!undoParts.empty()) {
        // Last, so that the way back is the last thing a user reads.
        std::fputs(ombrix::UndoCommandLine(argc > 0 ? argv[0] : "ombrix-run", undoParts).c_str(),
                   stderr);
    }
    // Every outcome but ranThrough gives 1. FinishOutput can still turn either into 2, so a dry
    // run whose listing was lost does not pass for a success.
    return ombrix::FinishOutput(outcome == ombrix::ScriptOutcome::ranThrough ? ExitStatus::success
                                                                             : ExitStatus::stopped);
}
