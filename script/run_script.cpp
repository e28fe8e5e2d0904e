#include "script/run_script.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "core/cancelling_prompts.h"
#include "core/dry_run.h"
#include "core/failure.h"
#include "core/field_reader.h"
#include "core/folder_of.h"
#include "core/number_text.h"
#include "core/prompts.h"
#include "core/text_ops.h"
#include "panel/field_panel.h"
#include "script/block_plan.h"
#include "script/entry_text.h"
#include "script/execute_command.h"
#include "script/part_head.h"
#include "script/planned_files.h"
#include "script/script_context.h"
#include "script/split_at_first_blank.h"

namespace ombrix {

namespace {

// A script that cannot be read as a whole, with the reason.
class UnreadableScript : public Failure {
  public:
    UnreadableScript(const std::string& path, const std::string& reason)
        : Failure(path + ": " + reason) {}
};

ScriptOutcome Aborted(Prompts& prompts, const RunOptions& options, const std::string& reason) {
    if (options.stopping) {
        options.stopping(ScriptOutcome::aborted, reason);
    }
    prompts.ShowMessage("Script error, commands aborted.", "Error", MessageIcon::critical,
                        MessageButtons::ok);
    if (options.explain) {
        options.explain(reason);
    }
    return ScriptOutcome::aborted;
}

struct Script {
    std::string path;
    std::vector<std::string> entries;
    std::string directory;
    bool inAFolder = false;  // a regular file's, not a pipe's or standard input's
};

// A pipe, /dev/stdin or /dev/fd/3 (also when it leads to a regular file) has
// no folder of the user's: relative paths are then taken where the user is.
bool HasAFolder(const std::string& path, const FieldReader& reader) {
    std::string folder = FolderOf(path);
    bool descriptors = folder == "/dev" || folder == "/dev/fd" ||
                       (folder.rfind("/proc/", 0) == 0 && folder.size() > 3 &&
                        folder.compare(folder.size() - 3, 3, "/fd") == 0);
    return reader.FromRegularFile() && !descriptors;
}

Script ReadScript(const std::string& path, const RunOptions& options) {
    Script script{path, {}, {}};
    FieldReader reader =
        options.readStreams ? FieldReader::OpenStream(path) : FieldReader::OpenFile(path);
    while (!reader.AtEnd()) {
        if (script.entries.size() == maxScriptEntries) {
            throw UnreadableScript(path,
                                   "more than " + std::to_string(maxScriptEntries) + " entries");
        }
        try {
            script.entries.push_back(reader.ReadField());
        } catch (const FieldTooLong& tooLong) {
            throw UnreadableScript(
                path, "entry " + std::to_string(script.entries.size() + 1) + ": " + tooLong.text());
        }
    }
    script.inAFolder = HasAFolder(path, reader);
    script.directory = script.inAFolder ? FolderOf(path) : ".";
    reader.Close();
    return script;
}

ScriptOutcome Halted(Prompts& prompts, const RunOptions& options, std::size_t number,
                     const std::string& reason) {
    if (options.stopping) {
        options.stopping(ScriptOutcome::halted, reason);
    }
    prompts.ShowMessage(
        "Script error, execution halted.\rLine " + SignedNumberText(static_cast<double>(number)),
        "Script Error", MessageIcon::critical, MessageButtons::ok);
    if (options.explain) {
        options.explain(reason);
    }
    return ScriptOutcome::halted;
}

// Why an entry did not run: a command that failed, or an entry that is no command at all.
struct EntryFailure {
    bool malformed = false;
    std::string reason;
};

// Runs the entry numbered `number`; `label` goes before each line told
// ("fix-2.crs: " when several scripts run, so a line says whose entry it is).
std::optional<EntryFailure> RunEntry(ScriptContext& context, const std::string& text,
                                     std::size_t number, const RunOptions& options,
                                     const std::string& label) {
    std::string entry = TrimmedText(text);
    SplitText split;
    try {
        split = SplitAtFirstBlank(entry);
    } catch (const InvalidArgument&) {
        return EntryFailure{true, label + MalformedEntryReason(number, entry)};
    }
    const std::string named = label + EntryLabel(number, entry);
    if (context.planning != nullptr) {
        context.planning->entry = named;
    }
    if (context.planned != nullptr) {
        context.planned->Enter(context.script, named);
    }
    if (!ExecuteCommand(context, split.head, split.tail)) {
        return EntryFailure{false, named + ": " + context.failure};
    }
    if (options.dryRun != nullptr && options.describe) {
        options.describe(named + ": " + context.done);
    }
    return std::nullopt;
}

// What the blocks of a fix script came to, over all its parts.
struct BlockTally {
    std::size_t fixed = 0;
    std::vector<std::size_t> failedEntries;  // the entry each failed block failed at
    std::string firstReason;
};

// Every ROM's block begins with the EXPECT that binds it to the file the check saw.
bool StartsBlock(const std::string& entry) {
    std::string word = UpperCaseText(TrimmedText(entry));
    return word.starts_with("EXPECT ");
}

// Runs a script's entries until one fails. A fix script's, given `tally`, are
// blocks instead: each runs whatever became of the ones before it, since each
// binds its own ROM; the remarks before the first block run as any script's
// entries do. A malformed entry still aborts: the script itself is damaged.
ScriptOutcome RunEntries(ScriptContext& context, const std::vector<std::string>& entries,
                         const RunOptions& options, const std::string& label,
                         BlockTally* tally = nullptr) {
    bool inBlock = false;
    bool failed = false;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        std::size_t number = i + options.firstEntry;
        if (tally != nullptr && StartsBlock(entries[i])) {
            tally->fixed += inBlock && !failed ? 1 : 0;
            inBlock = true;
            failed = false;
        }
        if (failed) {
            continue;
        }
        std::optional<EntryFailure> failure = RunEntry(context, entries[i], number, options, label);
        if (!failure) {
            continue;
        }
        if (failure->malformed) {
            return Aborted(context.prompts, options, failure->reason);
        }
        if (!inBlock) {
            return Halted(context.prompts, options, number, failure->reason);
        }
        failed = true;
        tally->failedEntries.push_back(number);
        if (tally->firstReason.empty()) {
            tally->firstReason = failure->reason;
        }
        if (options.explain) {
            options.explain(failure->reason);
        }
    }
    if (inBlock && !failed) {
        ++tally->fixed;
    }
    return ScriptOutcome::ranThrough;
}

// The end of a fix run in which some blocks failed: one message for them all,
// with the line of each (the first few), after each was told as it failed.
ScriptOutcome PartlyFixed(Prompts& prompts, const RunOptions& options, const BlockTally& tally) {
    constexpr std::size_t linesShown = 10;
    // A dry run has fixed nothing: it says what the run would come to.
    bool dry = options.dryRun != nullptr;
    std::string counts = std::to_string(tally.fixed) + (dry ? " would be fixed, " : " fixed, ") +
                         std::to_string(tally.failedEntries.size()) +
                         (dry ? " would not" : " not fixed");
    if (options.stopping) {
        options.stopping(ScriptOutcome::partlyFixed, counts + "; " + tally.firstReason);
    }
    std::string text = "Script error, some fixes failed.\r" + counts;
    for (std::size_t i = 0; i < tally.failedEntries.size() && i < linesShown; ++i) {
        text += "\rLine " + SignedNumberText(static_cast<double>(tally.failedEntries[i]));
    }
    if (tally.failedEntries.size() > linesShown) {
        text += "\rand " + std::to_string(tally.failedEntries.size() - linesShown) + " more";
    }
    prompts.ShowMessage(text, "Script Error", MessageIcon::critical, MessageButtons::ok);
    if (options.explain) {
        options.explain(counts);
    }
    return ScriptOutcome::partlyFixed;
}

std::optional<PartHead> HeadOf(const Script& script) {
    if (script.entries.empty()) {
        return std::nullopt;
    }
    return ReadPartHead(TrimmedText(script.entries.front()));
}

bool IsFixScript(const Script& script) {
    return HeadOf(script).has_value();
}

std::string PartWords(const PartHead& head) {
    return "part " + std::to_string(head.part) + " of " + std::to_string(head.parts) +
           " of check " + head.checkId;
}

// "2", "2 and 4", "2, 3 and 4".
std::string NumberList(const std::vector<std::size_t>& numbers) {
    std::string list;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        list += (i == 0                    ? ""
                 : i + 1 == numbers.size() ? " and "
                                           : ", ") +
                std::to_string(numbers[i]);
    }
    return list;
}

// The parts of one check given: a fix script runs whole or not at all, since
// a run of some of its parts would end as if the collection were fixed.
std::string MissingParts(const std::vector<std::pair<const Script*, PartHead>>& seen) {
    if (seen.empty()) {
        return "";
    }
    const PartHead& head = seen.front().second;
    std::vector<bool> given(head.parts + 1, false);
    for (const auto& [script, partHead] : seen) {
        given[partHead.part] = true;
    }
    std::vector<std::size_t> missing;
    for (std::size_t part = 1; part <= head.parts; ++part) {
        if (!given[part]) {
            missing.push_back(part);
        }
    }
    if (missing.empty()) {
        return "";
    }
    return seen.front().first->path + " is " + PartWords(head) + ": " +
           (missing.size() == 1 ? "part " : "parts ") + NumberList(missing) + " of " +
           std::to_string(head.parts) + (missing.size() == 1 ? " is" : " are") +
           " missing; all the parts of a fix script run in one call";
}

// Why fix-script parts among `scripts` cannot run together: they come from
// two checks (whose fixes may contradict each other), or one part is given
// twice (its EXPECT entries stop the second run); "" when they can. Scripts
// without a head line are the user's own and run as given.
std::string RefusedParts(const std::vector<Script>& scripts) {
    std::vector<std::pair<const Script*, PartHead>> seen;
    for (const Script& script : scripts) {
        std::optional<PartHead> head = HeadOf(script);
        if (!head) {
            continue;
        }
        for (const auto& [other, otherHead] : seen) {
            if (otherHead.checkId != head->checkId || otherHead.parts != head->parts) {
                return other->path + " is " + PartWords(otherHead) + ", " + script.path + " " +
                       PartWords(*head) +
                       ": the parts of two checks do not run together; check again for one "
                       "fix script";
            }
            if (otherHead.part == head->part) {
                return other->path + " and " + script.path + " are both " + PartWords(*head) +
                       "; a part runs once";
            }
        }
        seen.emplace_back(&script, *head);
    }
    return MissingParts(seen);
}

}  // namespace

ScriptOutcome RunScriptLines(FieldPanel& panel, Prompts& prompts,
                             const std::vector<std::string>& entries, const std::string& directory,
                             const RunOptions& options) {
    ScriptContext context{panel, prompts, directory};
    context.dryRun = options.dryRun;
    context.files = options.files;
    context.planning = options.dryRun != nullptr ? options.planning : nullptr;
    if (options.dryRun == nullptr && options.planned != nullptr) {
        context.planned = options.planned;
        context.files = options.planned;
    }
    return RunEntries(context, entries, options, "");
}

namespace {

ScriptOutcome RunAccepted(FieldPanel& panel, Prompts& prompts, const std::vector<Script>& scripts,
                          const RunOptions& options, RunPlanning* planning,
                          PlannedFiles* planned = nullptr);

// What the run of `scripts` from `panel` will write: the same run, dry, on a
// copy of the fields, telling nobody anything.
RunPlan PlanOf(const FieldPanel& panel, const std::vector<Script>& scripts,
               const RunOptions& options) {
    RunPlanning planning;
    for (const Script& script : scripts) {
        planning.plan.scripts.push_back(script.path);
        if (std::optional<PartHead> head = HeadOf(script)) {
            planning.plan.fixScript = true;
            if (head->part == 1 && script.inAFolder) {
                planning.plan.firstPart = script.path;
            }
        }
    }
    std::vector<PlannedScript> planned;
    for (const Script& script : scripts) {
        planned.push_back({&script.path, &script.entries});
    }
    if (std::optional<std::vector<PlannedWrite>> writes =
            PlanFixBlocks(panel, planned, options.firstEntry)) {
        planning.plan.writes = std::move(*writes);
        return std::move(planning.plan);
    }
    FieldPanel fields = panel.Unheard();
    CancellingPrompts quiet;
    DryRun dryRun(DryRun::Looks::once);
    RunOptions dry{.dryRun = &dryRun, .firstEntry = options.firstEntry};
    RunAccepted(fields, quiet, scripts, dry, &planning);
    return std::move(planning.plan);
}

// Scripts read whole run as one: refused together, or run in order.
ScriptOutcome RunScripts(FieldPanel& panel, Prompts& prompts, const std::vector<Script>& scripts,
                         const RunOptions& options) {
    if (std::string refused = RefusedParts(scripts); !refused.empty()) {
        return Aborted(prompts, options, refused);
    }
    bool fixScripts = std::any_of(scripts.begin(), scripts.end(), IsFixScript);
    std::optional<PlannedFiles> planned;
    RunOptions run = options;
    if (options.beforeFirstEntry && (fixScripts || options.planEveryRun)) {
        try {
            RunPlan plan = PlanOf(panel, scripts, options);
            plan.dryRun = options.dryRun != nullptr;
            options.beforeFirstEntry(plan);
            if (options.dryRun == nullptr) {
                planned.emplace(options.files != nullptr ? *options.files : SystemFiles(), plan);
                run.files = &*planned;
            }
        } catch (const Failure& failure) {
            return Aborted(prompts, options, failure.text());
        }
    }
    return RunAccepted(panel, prompts, scripts, run, nullptr, planned ? &*planned : nullptr);
}

ScriptOutcome RunAccepted(FieldPanel& panel, Prompts& prompts, const std::vector<Script>& scripts,
                          const RunOptions& options, RunPlanning* planning, PlannedFiles* planned) {
    // One run: the panel, the dry run's files and what EXPECT bound carry on
    // from one script to the next; only the folder of relative paths changes.
    ScriptContext context{panel, prompts, ""};
    context.dryRun = options.dryRun;
    context.files = options.files;
    context.planning = planning;
    context.planned = planned;
    BlockTally tally;
    for (const Script& script : scripts) {
        context.script = static_cast<std::size_t>(&script - scripts.data());
        if (planning != nullptr) {
            planning->script = context.script;
        }
        context.directory = script.directory;
        std::string label = scripts.size() > 1 ? script.path + ": " : "";
        ScriptOutcome outcome = RunEntries(context, script.entries, options, label,
                                           IsFixScript(script) ? &tally : nullptr);
        if (outcome != ScriptOutcome::ranThrough) {
            return outcome;
        }
    }
    return tally.failedEntries.empty() ? ScriptOutcome::ranThrough
                                       : PartlyFixed(prompts, options, tally);
}

}  // namespace

ScriptOutcome RunScriptFiles(FieldPanel& panel, Prompts& prompts,
                             const std::vector<std::string>& paths, const RunOptions& options) {
    std::vector<Script> scripts;
    for (const std::string& path : paths) {
        try {
            // The reader is closed when this block is left, before any message.
            scripts.push_back(ReadScript(path, options));
        } catch (const Failure& failure) {
            return Aborted(prompts, options, failure.text());
        }
    }
    return RunScripts(panel, prompts, scripts, options);
}

namespace {

ScriptRun RunChosenFile(FieldPanel& panel, Prompts& prompts, const std::string& path,
                        const RunOptions& options) {
    Script script;
    try {
        // The reader is closed when this block is left, before any message.
        script = ReadScript(path, options);
    } catch (const Failure& failure) {
        return {true, Aborted(prompts, options, failure.text()), 0};
    }
    return {true, RunScripts(panel, prompts, {script}, options), script.entries.size()};
}

}  // namespace

ScriptOutcome RunScriptFile(FieldPanel& panel, Prompts& prompts, const std::string& path,
                            const RunOptions& options) {
    return RunScriptFiles(panel, prompts, {path}, options);
}

ScriptRun RunScriptCommand(FieldPanel& panel, Prompts& prompts,
                           const std::function<void(ScriptOutcome, const std::string&)>& stopping,
                           const std::function<void(const RunPlan&)>& beforeFirstEntry) {
    std::string path = prompts.ChooseFile(ChooserMode::open, "Corvalen Script", "*.crs");
    if (ExactEquals(path, "") || ExactEquals(path, "*.crs")) {
        return {};
    }
    RunOptions options;
    options.stopping = stopping;
    options.beforeFirstEntry = beforeFirstEntry;
    options.planEveryRun = static_cast<bool>(beforeFirstEntry);
    return RunChosenFile(panel, prompts, path, options);
}

}  // namespace ombrix
