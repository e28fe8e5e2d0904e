#include "check/fix_run.h"

#include "core/cancelling_prompts.h"
#include "script/workspace.h"

namespace ombrix {

FixRun RunFixBlocks(const FixBlocks& blocks, DryRun* dryRun, const FixListener& listener,
                    FileSystem* files) {
    // Nobody answers inside the run: the entries ask nothing a fix needs.
    CancellingPrompts prompts;
    Workspace workspace(prompts);
    FixRun run;
    RunOptions options{
        .explain = [&](const std::string& line) { run.told.push_back("stopped: " + line); },
        .dryRun = dryRun,
        // The script's remarks say nothing of the ROMs' files.
        .describe =
            [&](const std::string& line) {
                if (!line.ends_with(": remark")) {
                    run.told.push_back(line);
                }
            },
        .files = files,
        // The head's remarks run nowhere, yet count: each entry keeps its number in the script.
        .firstEntry = 1 + blocks.head.size(),
    };
    const std::size_t total = blocks.roms.size();
    for (const std::vector<std::string>& block : blocks.roms) {
        if (listener.cancel && listener.cancel()) {
            run.cancelled = true;
            break;
        }
        run.outcome = RunScriptLines(workspace.panel, prompts, block, "/", options);
        options.firstEntry += block.size();
        ++run.reached;
        if (listener.progress) {
            listener.progress(run.reached, total);
        }
        if (run.outcome != ScriptOutcome::ranThrough) {
            break;
        }
    }
    return run;
}

}  // namespace ombrix
