#include "script/run_script.h"

#include "core/failure.h"
#include "core/field_reader.h"
#include "core/number_text.h"
#include "core/prompts.h"
#include "core/text_ops.h"
#include "script/execute_command.h"
#include "script/script_context.h"
#include "script/split_at_first_blank.h"

namespace ombrix {
namespace {

// More entries than a script may hold.
class TooManyEntries : public Failure {
  public:
    TooManyEntries() : Failure("more than 1000 script entries") {}
};

ScriptOutcome Aborted(Prompts& prompts) {
    prompts.ShowMessage("Script error, commands aborted.", "Error", MessageIcon::critical,
                        MessageButtons::ok);
    return ScriptOutcome::aborted;
}

std::vector<std::string> ReadEntries(const std::string& path) {
    std::vector<std::string> entries;
    FieldReader reader = FieldReader::OpenFile(path);
    while (!reader.AtEnd()) {
        if (entries.size() == maxScriptEntries) {
            throw TooManyEntries();
        }
        entries.push_back(reader.ReadField());
    }
    reader.Close();
    return entries;
}

std::string DirectoryOf(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

ScriptOutcome RunScriptLines(FieldPanel& panel, Prompts& prompts,
                             const std::vector<std::string>& entries,
                             const std::string& directory) {
    ScriptContext context{panel, prompts, directory};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SplitText split;
        try {
            split = SplitAtFirstBlank(TrimmedText(entries[i]));
        } catch (const InvalidArgument&) {
            return Aborted(prompts);
        }
        if (ExecuteCommand(context, split.head, split.tail) == 0) {
            prompts.ShowMessage("Script error, execution halted.\rLine " +
                                    SignedNumberText(static_cast<double>(i + 1)),
                                "Script Error", MessageIcon::critical, MessageButtons::ok);
            return ScriptOutcome::halted;
        }
    }
    return ScriptOutcome::ranThrough;
}

ScriptOutcome RunScriptFile(FieldPanel& panel, Prompts& prompts, const std::string& path) {
    std::vector<std::string> entries;
    try {
        // The reader is closed when this block is left, before any message.
        entries = ReadEntries(path);
    } catch (const Failure&) {
        return Aborted(prompts);
    }
    return RunScriptLines(panel, prompts, entries, DirectoryOf(path));
}

void RunScriptCommand(FieldPanel& panel, Prompts& prompts) {
    std::string path = prompts.ChooseFile(ChooserMode::open, "Corvalen Script", "*.crs");
    if (ExactEquals(path, "") || ExactEquals(path, "*.crs")) {
        return;
    }
    RunScriptFile(panel, prompts, path);
}

}  // namespace ombrix
