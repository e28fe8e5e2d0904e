#include "script/run_script.h"

#include "core/failure.h"
#include "core/field_reader.h"
#include "core/number_text.h"
#include "core/prompts.h"
#include "core/text_ops.h"
#include "script/entry_text.h"
#include "script/execute_command.h"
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
    prompts.ShowMessage("Script error, commands aborted.", "Error", MessageIcon::critical,
                        MessageButtons::ok);
    if (options.explain) {
        options.explain(reason);
    }
    return ScriptOutcome::aborted;
}

struct Script {
    std::vector<std::string> entries;
    std::string directory;
};

std::string DirectoryOf(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A pipe, /dev/stdin or /dev/fd/3 (also when it leads to a regular file) has
// no folder of the user's: relative paths are then taken where the user is.
bool HasAFolder(const std::string& path, const FieldReader& reader) {
    std::string folder = DirectoryOf(path);
    bool descriptors = folder == "/dev" || folder == "/dev/fd" ||
                       (folder.rfind("/proc/", 0) == 0 && folder.size() > 3 &&
                        folder.compare(folder.size() - 3, 3, "/fd") == 0);
    return reader.FromRegularFile() && !descriptors;
}

Script ReadScript(const std::string& path, const RunOptions& options) {
    Script script;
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
    script.directory = HasAFolder(path, reader) ? DirectoryOf(path) : ".";
    reader.Close();
    return script;
}

}  // namespace

ScriptOutcome RunScriptLines(FieldPanel& panel, Prompts& prompts,
                             const std::vector<std::string>& entries, const std::string& directory,
                             const RunOptions& options) {
    ScriptContext context{panel, prompts, directory};
    context.dryRun = options.dryRun;
    context.files = options.files;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        std::size_t number = i + 1;
        std::string entry = TrimmedText(entries[i]);
        SplitText split;
        try {
            split = SplitAtFirstBlank(entry);
        } catch (const InvalidArgument&) {
            return Aborted(prompts, options, MalformedEntryReason(number, entry));
        }
        if (!ExecuteCommand(context, split.head, split.tail)) {
            prompts.ShowMessage("Script error, execution halted.\rLine " +
                                    SignedNumberText(static_cast<double>(number)),
                                "Script Error", MessageIcon::critical, MessageButtons::ok);
            if (options.explain) {
                options.explain(EntryLabel(number, entry) + ": " + context.failure);
            }
            return ScriptOutcome::halted;
        }
        if (options.dryRun != nullptr && options.describe) {
            options.describe(EntryLabel(number, entry) + ": " + context.done);
        }
    }
    return ScriptOutcome::ranThrough;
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
    return {true, RunScriptLines(panel, prompts, script.entries, script.directory, options),
            script.entries.size()};
}

}  // namespace

ScriptOutcome RunScriptFile(FieldPanel& panel, Prompts& prompts, const std::string& path,
                            const RunOptions& options) {
    return RunChosenFile(panel, prompts, path, options).outcome;
}

ScriptRun RunScriptCommand(FieldPanel& panel, Prompts& prompts) {
    std::string path = prompts.ChooseFile(ChooserMode::open, "Corvalen Script", "*.crs");
    if (ExactEquals(path, "") || ExactEquals(path, "*.crs")) {
        return {};
    }
    return RunChosenFile(panel, prompts, path, {});
}

}  // namespace ombrix
