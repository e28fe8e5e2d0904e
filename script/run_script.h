#pragma once

#include <functional>
#include <string>
#include <vector>

#include "script/run_plan.h"

namespace ombrix {

class DryRun;
class FieldPanel;
class FileSystem;
class PlannedFiles;
class Prompts;

// How a script run ended.
enum class ScriptOutcome {
    ranThrough,  // every entry ran
    halted,      // a command failed: "Script error, execution halted." with its number
    aborted,     // "Script error, commands aborted.": unreadable, too long, or a malformed entry
    // A fix script ran every ROM's block, and at least one of them failed:
    // "N fixed, M not fixed".
    partlyFixed,
};

// The most entries a script file may hold.
constexpr std::size_t maxScriptEntries = 1000;

// What a run without a window adds to File, Run Script.
struct RunOptions {
    // Scripts that are no regular file (a pipe, standard input) are read too.
    bool readStreams = false;
    // Told after the message why the run stopped, in one line such as
    // "entry 3, OPEN GAME.NES: /roms/GAME.NES: No such file or directory".
    std::function<void(const std::string&)> explain = {};
    // Told the same line, and how the run ends, before the message: a window
    // says why behind the message box while it is up.
    std::function<void(ScriptOutcome, const std::string&)> stopping = {};
    // A dry run: nothing is written (the writes go into `dryRun`), and after
    // each entry that ran `describe` is told what it did, in one line such as
    // "entry 4, SAVE game.nes: writes /roms/Game.nes: header 4E ... -> 4E ...".
    DryRun* dryRun = nullptr;
    std::function<void(const std::string&)> describe = {};
    // The files the commands work on when it is no dry run; the system's
    // unless given (a test gives files that fail or count).
    FileSystem* files = nullptr;
    // The number the first entry is told by: entries run a piece at a time
    // are told by their numbers in the whole.
    std::size_t firstEntry = 1;
    // Told, once the scripts are read and accepted and before the first entry
    // of a run of fix scripts, what the run will write, from the same fields:
    // worked out from the blocks where PlanFixBlocks can, else by a dry run of
    // the whole run (a dry run is told too, to say what it would write
    // first). A Failure it throws stops the run before anything is written,
    // "Script error, commands aborted." with its text (the undo of the run is
    // written here, or the run does not start). With planEveryRun, told of
    // any run; the plan costs a look at every ROM at least, which a run that
    // wants no undo is spared.
    std::function<void(const RunPlan&)> beforeFirstEntry = {};
    bool planEveryRun = false;
    // With dryRun, RunScriptLines plans the run it is a dry run of: each
    // write to a ROM is noted here, and an EXPECT trusts the CRC-32 it names.
    RunPlanning* planning = nullptr;
    // Without dryRun, RunScriptLines writes through these, which refuse a
    // write the run's plan (and so its undo) does not hold.
    PlannedFiles* planned = nullptr;
};

// Runs entries 1 to entries.size() in order and stops at the first that
// fails, after its message. Relative paths are taken in `directory`.
ScriptOutcome RunScriptLines(FieldPanel& panel, Prompts& prompts,
                             const std::vector<std::string>& entries, const std::string& directory,
                             const RunOptions& options = {});

// Reads the whole script file (at most maxScriptEntries entries) and runs it. Relative
// paths are taken in the script's folder, or in the current directory for a
// script that is no regular file or is read through /dev or /proc
// (/dev/stdin, /dev/fd/3).
ScriptOutcome RunScriptFile(FieldPanel& panel, Prompts& prompts, const std::string& path,
                            const RunOptions& options = {});

// Runs several script files as one run: every file is read first (one that
// cannot be read aborts the run before any entry runs, and so do parts of a
// fix script that come from different checks, one part given twice, or a
// part without the others of its check), then they run in order on the one
// panel and, for a dry run, the one view of the files, each taking relative
// paths in its own folder as RunScriptFile does. The first script that does
// not run through ends the run. With more than one script, the lines told
// start with the script's path: "fix-2.crs: entry 3, ...".
//
// A fix script (one whose first entry is a PartHead) is a row of independent
// blocks, each from an EXPECT to the next: a block that fails is told through
// `explain` with its reason and the run goes on with the next block. When a
// block failed, the run ends with one message that counts the blocks fixed
// and not fixed, and the outcome partlyFixed.
ScriptOutcome RunScriptFiles(FieldPanel& panel, Prompts& prompts,
                             const std::vector<std::string>& paths, const RunOptions& options = {});

// What a Run Script command did, for the window to tell the user.
struct ScriptRun {
    bool chosen = false;  // false: the chooser was cancelled and nothing ran
    ScriptOutcome outcome = ScriptOutcome::ranThrough;
    std::size_t entries = 0;  // the entries the file held; 0 when it could not be read
};

// File, Run Script: asks for a ".crs" file and runs it; `stopping` as in
// RunOptions, and `beforeFirstEntry` too, told of every run.
ScriptRun RunScriptCommand(
    FieldPanel& panel, Prompts& prompts,
    const std::function<void(ScriptOutcome, const std::string&)>& stopping = {},
    const std::function<void(const RunPlan&)>& beforeFirstEntry = {});

}  // namespace ombrix
