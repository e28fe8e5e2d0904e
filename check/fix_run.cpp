/*
 * Runs fix blocks one ROM at a time through the script runner, on a single workspace that lasts
 * for the whole run. Planning and real runs share one loop: planning passes a dry run and keeps
 * only the plan it fills, while a real run can take that plan back to hold its writes to it. The
 * outcome of each block is gathered in the result, and a failure never ends the loop.
 */
#include "check/fix_run.h"

#include <optional>

#include "core/cancelling_prompts.h"
#include "script/planned_files.h"
#include "script/workspace.h"

namespace ombrix {

namespace {

FixRun RunBlocks(const FixBlocks& blocks, DryRun* dryRun, const FixListener& listener,
                 FileSystem* files, RunPlanning* planning, const RunPlan* plan) {
    std::optional<PlannedFiles> planned;
    if (plan != nullptr && dryRun == nullptr) {
        // Only a run that writes is held to the plan; a dry run ignores it.
        planned.emplace(files != nullptr ? *files : SystemFiles(), *plan);
    }
    // Nobody answers inside the run: the entries ask nothing a fix needs.
    CancellingPrompts prompts;
    Workspace workspace(prompts);
    FixRun run;
    std::string failure;
    RunOptions options{
        .explain = [&](const std::string& line) { failure = line; },
        .dryRun = dryRun,
        // The script's remarks say nothing of the ROMs' files.
        .describe =
            [&](const std::string& line) {
                // Remarks still use up an entry number.
                if (!line.ends_with(": remark")) {
                    run.told.push_back(line);
                }
            },
        .files = files,
        // The head's remarks run nowhere, yet count: each entry keeps its number in the script.
        .firstEntry = 1 + blocks.head.size(),
        .planning = planning,
        .planned = planned ? &*planned : nullptr,
    };
    const std::size_t total = blocks.roms.size();
    for (const std::vector<std::string>& block : blocks.roms) {
        if (listener.cancel && listener.cancel()) {
            run.cancelled = true;
            break;
        }
        // The explain callback overwrites this text, so a reason left from the last ROM would mark
        // this one as failed.
        failure.clear();
        if (RunScriptLines(workspace.panel, prompts, block, "/", options) !=
            ScriptOutcome::ranThrough) {
            run.outcome = ScriptOutcome::partlyFixed;
            // The text must not stay empty here, since RanWhole reads an empty one as success.
            failure = failure.empty() ? "its block failed" : failure;
            run.told.push_back("not fixed: " + failure);
        }
        run.notFixed.push_back(failure);
        // Moves on by the whole block even when it failed early: with 2 head entries and a first
        // block of 5, the blocks start at 3 and 8.
        options.firstEntry += block.size();
        ++run.reached;
        if (listener.progress) {
            listener.progress(run.reached, total);
        }
    }
    return run;
}

}  // namespace

FixRun RunFixBlocks(const FixBlocks& blocks, DryRun* dryRun, const FixListener& listener,
                    FileSystem* files, const RunPlan* plan) {
    return RunBlocks(blocks, dryRun, listener, files, nullptr, plan);
}

RunPlan PlanFixBlocks(const FixBlocks& blocks) {
    DryRun dryRun;
    RunPlanning planning;
    RunBlocks(blocks, &dryRun, {}, nullptr, &planning, nullptr);
    return std::move(planning.plan);
}

}  // namespace ombrix
