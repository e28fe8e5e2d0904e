#include "script/execute_command.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "core/dry_run.h"
#include "core/failure.h"
#include "core/text_ops.h"
#include "infosheet/infosheet_writer.h"
#include "panel/field_panel.h"
#include "panel/save_plan.h"
#include "panel/set_keys.h"
#include "rom/add_header.h"
#include "rom/clean_header.h"
#include "rom/expect_rom.h"
#include "rom/load_header.h"
#include "rom/put_header.h"
#include "rom/rename_rom.h"
#include "rom/trim_rom.h"
#include "rom/write_header.h"
#include "script/dry_run_text.h"
#include "script/expect_entry.h"
#include "script/rename_entry.h"
#include "script/run_plan.h"
#include "script/script_path.h"
#include "script/split_at_first_blank.h"

namespace ombrix {
namespace {

// Sets one field; returns what it did, for a dry run to say.
std::string Set(FieldPanel& panel, const std::string& argument) {
    SplitText keyValue = SplitAtFirstBlank(argument);
    bool knownKey = false;
    for (const SetKey& row : setKeys) {
        if (!ExactEquals(keyValue.head, row.key)) {
            continue;
        }
        knownKey = true;
        std::string quoted = "sets " + keyValue.head + " to \"" + keyValue.tail + "\"";
        if (row.kind == SetKind::text) {
            panel.SetText(row.field, keyValue.tail);
            return quoted;
        }
        if (row.kind == SetKind::nes20Text) {
            panel.SetNes20(row.nes20, keyValue.tail);
            return quoted;
        }
        if (ExactEquals(keyValue.tail, row.value)) {
            if (row.kind == SetKind::format) {
                panel.SetFormat(row.format);
            } else {
                panel.SetCheck(row.field, row.checked);
            }
            return "sets " + keyValue.head + " to " + keyValue.tail;
        }
    }
    return knownKey ? "a value that is neither TRUE nor FALSE, does nothing"
                    : "unknown key, does nothing";
}

// The path of `shown`, absolute, as an undo names the file: a link there
// leads an in-place write where it led the run's. Not followed here, for a
// plan must cost the run little, and following costs a look at every folder.
std::string UndoPath(const std::string& shown) {
    // Most paths are absolute and plain already; a plan takes one for every write.
    return IsPlainAbsolutePath(shown)
               ? shown
               : std::filesystem::absolute(shown).lexically_normal().string();
}

// The CRC-32 of the data of `finalPath` as the dry run has it: an EXPECT's
// where one was given, else read.
std::uint32_t DataCrc32Of(RunPlanning& planning, DryRun& dryRun, const std::string& finalPath) {
    auto known = planning.dataCrc32.find(finalPath);
    if (known != planning.dataCrc32.end()) {
        return known->second;
    }
    std::uint32_t crc = DataCrc32(*dryRun.Open(finalPath, FileAccess::read));
    planning.dataCrc32[finalPath] = crc;
    return crc;
}

// Notes a planned write to a ROM, from the file before and after it.
void Plan(ScriptContext& context, PlannedWrite::Kind kind, const std::string& finalPath,
          const FileGlimpse& before, const FileGlimpse& after) {
    RunPlanning& planning = *context.planning;
    PlannedWrite& write = planning.plan.writes.emplace_back();
    write.kind = kind;
    write.script = planning.script;
    write.entry = planning.entry;
    write.path = finalPath;
    write.existed = before.exists;
    write.before = before.header;
    write.after = after.header;
    write.sizeBefore = before.size;
    write.sizeAfter = after.size;
    if (kind != PlannedWrite::Kind::inPlace && kind != PlannedWrite::Kind::renamed) {
        // A new file: its data is other bytes, which the dry run holds.
        planning.dataCrc32.erase(finalPath);
    }
    write.dataCrc32After = DataCrc32Of(planning, *context.dryRun, finalPath);
}

// Runs a command that writes `path` and says what it would write: `describe`
// gets the file before and after. A ROM's header write is planned, `rom`.
template <typename Write, typename Describe>
void Written(ScriptContext& context, const std::string& path, Write write, Describe describe,
             bool rom = false) {
    if (context.dryRun == nullptr) {
        write();
        return;
    }
    FileGlimpse before = Glimpse(path, *context.dryRun);
    write();
    FileGlimpse after = Glimpse(path, *context.dryRun);
    if (context.planning == nullptr) {
        context.done = describe(before, after);
    } else if (rom) {
        // A plan is told to nobody; it only notes the write.
        Plan(context, PlannedWrite::Kind::inPlace, UndoPath(path), before, after);
    }
}

// The files the run's commands work on.
FileSystem& Files(const ScriptContext& context) {
    if (context.dryRun != nullptr) {
        return *context.dryRun;
    }
    return context.files != nullptr ? *context.files : SystemFiles();
}

bool IsExpected(const ScriptContext& context, const ScriptPath& path) {
    return context.expected &&
           ExactEquals(UpperCaseText(context.expected->path), UpperCaseText(path.path()));
}

// Runs `operation` on the file a script path names: given the path and the
// files through which it opens the file the path names and, in a dry run,
// that file. A dry run must say which file it means before it runs, so there
// the path is resolved first; a real run leaves that to the open, which
// costs nothing more for a path spelled as on disk.
template <typename Operation>
void OnScriptFile(ScriptContext& context, const std::string& spelled, Operation operation) {
    ScriptPath path(Files(context), context.folders, context.directory, spelled);
    if (IsExpected(context, path)) {
        // Ignoring case: whatever file this spelling comes to must be the one checked.
        path.MustReach(context.expected->stamp);
    }
    operation(path, context.dryRun != nullptr ? path.Resolved() : std::string());
}

// After the block's own write in place: its size and times are the ones the
// later opens must find. Taken by a fresh open of the file the path reached.
void Rebind(ScriptContext& context, ScriptPath& path) {
    if (!IsExpected(context, path)) {
        return;
    }
    std::unique_ptr<OpenFile> now = Files(context).Open(path.Resolved(), FileAccess::read);
    if (now->identity() != context.expected->stamp.identity) {
        throw FileError(now->path(),
                        "not the file that EXPECT checked: it was replaced or "
                        "renamed while this entry wrote it");
    }
    context.expected->stamp = now->stamp();
}

// A command's argument: as the script spells it, for paths matched to real,
// case-sensitive names, and upper-cased, for keywords and keys.
struct Argument {
    std::string spelled;
    std::string upper;
};

void Remark(ScriptContext& context, const Argument&) {
    // A remark does nothing, as an unknown word does, but is no mistake.
    if (context.dryRun != nullptr) {
        context.done = "remark";
    }
}

void Open(ScriptContext& context, const Argument& argument) {
    OnScriptFile(context, argument.spelled, [&](ScriptPath& path, const std::string& shown) {
        LoadHeader(context.panel, path.path(), path);
        if (context.dryRun != nullptr) {
            context.done = "reads " + shown;
        }
    });
}

void Save(ScriptContext& context, const Argument& argument) {
    OnScriptFile(context, argument.spelled, [&](ScriptPath& path, const std::string& shown) {
        // Only a dry run says so; the panel is read before the write resets it.
        bool dry = context.dryRun != nullptr;
        SavePlan plan = PlanSave(context.panel);
        std::string empty = dry ? EmptyFieldsText(plan) : "";
        std::string dropped = dry ? DroppedFieldsText(plan) : "";
        Written(
            context, shown,
            [&] {
                WriteHeader(context.panel, plan, context.prompts, path.path(), Interaction::quiet,
                            path);
                Rebind(context, path);
            },
            [&](const FileGlimpse& before, const FileGlimpse& after) {
                std::string text = HeaderWriteText(shown, before, after);
                for (const std::string& note : {empty, dropped}) {
                    text += note.empty() ? "" : "; " + note;
                }
                return text;
            },
            true);
    });
}

void Infosheet(ScriptContext& context, const Argument& argument) {
    std::string title = SplitAtFirstBlank(argument.upper).head;
    OnScriptFile(context, SplitAtFirstBlank(argument.spelled).tail,
                 [&](ScriptPath& path, const std::string& shown) {
                     Written(
                         context, shown,
                         [&] {
                             // The file found, not the path as written, so that a
                             // failure names the file on disk that was refused.
                             WriteInfosheet(context.panel, context.prompts, Interaction::quiet,
                                            title, path.Resolved(), path);
                         },
                         [&](const FileGlimpse& before, const FileGlimpse& after) {
                             return InfosheetWriteText(shown, before, after);
                         });
                 });
}

void Clean(ScriptContext& context, const Argument& argument) {
    OnScriptFile(context, argument.spelled, [&](ScriptPath& path, const std::string& shown) {
        Written(
            context, shown,
            [&] {
                CleanHeader(path.path(), path);
                Rebind(context, path);
            },
            [&](const FileGlimpse& before, const FileGlimpse& after) {
                return HeaderWriteText(shown, before, after);
            },
            true);
    });
}

// The file at `shown` before a write that a plan notes; nothing otherwise.
FileGlimpse Planned(ScriptContext& context, const std::string& shown) {
    return context.planning != nullptr ? Glimpse(shown, *context.dryRun) : FileGlimpse{};
}

// After a new file took the place of the one at `path`, `finalPath`.
// Its data after the first 16 bytes have the CRC-32 `dataCrc32`.
void Replaced(ScriptContext& context, const ScriptPath& path, const std::string& finalPath,
              std::uint32_t dataCrc32) {
    if (IsExpected(context, path)) {
        // The file EXPECT checked is gone; what took its place is this
        // command's own, and the later commands must reach it as it is,
        // and a later copy of it must hold what this one wrote.
        context.expected->file = Files(context).Open(finalPath, FileAccess::read);
        context.expected->stamp = context.expected->file->stamp();
        context.expected->rom.dataCrc32 = dataCrc32;
    }
}

// What a copy of the file EXPECT checked must hold, for a command that
// replaces it; nothing when no EXPECT binds the path.
std::optional<CheckedContent> MustCopy(const ScriptContext& context, const ScriptPath& path) {
    // A plan has not read the data EXPECT names, so it has nothing to compare.
    if (!IsExpected(context, path) || context.planning != nullptr) {
        return std::nullopt;
    }
    return CheckedContent{context.expected->stamp.size, context.expected->rom.dataCrc32};
}

// Runs a command that puts a new file in the place of the ROM `path` names:
// `rewrite` does it and returns what it did, which `describe` words for a
// dry run; a plan notes it as a write of `kind`.
template <typename Rewrite, typename Describe>
void Rewritten(ScriptContext& context, const ScriptPath& path, const std::string& shown,
               PlannedWrite::Kind kind, Rewrite rewrite, Describe describe) {
    FileGlimpse before = Planned(context, shown);
    auto rewritten = rewrite();
    Replaced(context, path, rewritten.finalPath, rewritten.dataCrc32After);
    if (context.planning != nullptr) {
        Plan(context, kind, rewritten.finalPath, before,
             Glimpse(rewritten.finalPath, *context.dryRun));
    }
    if (context.dryRun != nullptr) {
        context.done = describe(rewritten);
    }
}

void GiveHeader(ScriptContext& context, const Argument& argument) {
    OnScriptFile(context, argument.spelled, [&](ScriptPath& path, const std::string& shown) {
        Rewritten(
            context, path, shown, PlannedWrite::Kind::headerAdded,
            [&] { return AddHeader(context.panel, path.path(), path, MustCopy(context, path)); },
            [&](const HeaderRewrite& added) { return AddHeaderText(shown, added); });
    });
}

void TakeHeaderOff(ScriptContext& context, const Argument& argument) {
    OnScriptFile(context, argument.spelled, [&](ScriptPath& path, const std::string& shown) {
        Rewritten(
            context, path, shown, PlannedWrite::Kind::headerRemoved,
            [&] { return RemoveHeader(path.path(), path, MustCopy(context, path)); },
            [&](const HeaderRewrite& removed) { return RemoveHeaderText(shown, removed); });
    });
}

void RenameFile(ScriptContext& context, const Argument& argument) {
    RenameEntry entry = ParseRenameEntry(argument.spelled);
    // The new name as written, letter case and all: it is a name to give, not to find.
    std::string to = InScriptDirectory(context.directory, entry.to);
    OnScriptFile(context, entry.from, [&](ScriptPath& path, const std::string& shown) {
        FileGlimpse before = Planned(context, shown);
        RenameRom(path.path(), to, path);
        if (IsExpected(context, path)) {
            // The same file under its new name, which the block's later entries use;
            // the rename gave it a new change time.
            context.expected->path = to;
            context.expected->stamp = Files(context).Open(to, FileAccess::read)->stamp();
        }
        if (context.planning != nullptr) {
            RunPlanning& planning = *context.planning;
            std::string from = UndoPath(shown);
            if (auto known = planning.dataCrc32.find(from); known != planning.dataCrc32.end()) {
                planning.dataCrc32[UndoPath(to)] = known->second;
            }
            Plan(context, PlannedWrite::Kind::renamed, UndoPath(to), before,
                 Glimpse(to, *context.dryRun));
            planning.plan.writes.back().renamedFrom = from;
        }
        if (context.dryRun != nullptr) {
            context.done = RenameText(shown, to);
        }
    });
}

// The bytes of `finalPath` from `from` on, as the dry run has them: what a
// trim cuts off, which its undo puts back.
std::vector<std::uint8_t> BytesFrom(DryRun& dryRun, const std::string& finalPath,
                                    std::uint64_t from) {
    std::unique_ptr<OpenFile> file = dryRun.Open(finalPath, FileAccess::read);
    std::vector<std::uint8_t> bytes(file->size() - std::min(file->size(), from));
    bytes.resize(file->ReadAt(from, bytes));
    return bytes;
}

void Trim(ScriptContext& context, const Argument& argument) {
    TrimEntry entry = ParseTrimEntry(argument.spelled);
    OnScriptFile(context, entry.path, [&](ScriptPath& path, const std::string& shown) {
        std::vector<std::uint8_t> cut;
        if (context.planning != nullptr && entry.length >= headerSize) {
            cut = BytesFrom(*context.dryRun, UndoPath(shown), entry.length);
        }
        Rewritten(
            context, path, shown, PlannedWrite::Kind::trimmed,
            [&] { return TrimRom(path.path(), entry.length, path, MustCopy(context, path)); },
            [&](const RewrittenRom& trimmed) { return TrimText(shown, trimmed); });
        if (context.planning != nullptr) {
            context.planning->plan.writes.back().cut = std::move(cut);
        }
    });
}

void Append(ScriptContext& context, const Argument& argument) {
    AppendEntry entry = ParseAppendEntry(argument.spelled);
    // The cut file is found as any path of the script is, in its folder when relative.
    ScriptPath cutPath(Files(context), context.folders, context.directory, entry.cutPath);
    std::unique_ptr<OpenFile> cutFile = cutPath.Open(cutPath.path(), FileAccess::read);
    OnScriptFile(context, entry.path, [&](ScriptPath& path, const std::string& shown) {
        Rewritten(
            context, path, shown, PlannedWrite::Kind::appended,
            [&] {
                return AppendCut(path.path(), *cutFile, {entry.cutSize, entry.cutCrc32}, path,
                                 MustCopy(context, path));
            },
            [&](const RewrittenRom& appended) {
                return AppendText(shown, cutFile->path(), appended);
            });
    });
}

void MakeFolderWord(ScriptContext& context, const Argument& argument) {
    std::string folder = InScriptDirectory(context.directory, argument.spelled);
    bool made = Files(context).MakeFolder(folder);
    if (made && context.planning != nullptr) {
        PlannedWrite& write = context.planning->plan.writes.emplace_back();
        write.kind = PlannedWrite::Kind::folderMade;
        write.script = context.planning->script;
        write.entry = context.planning->entry;
        write.path = UndoPath(folder);
        write.existed = false;
    }
    if (context.dryRun != nullptr) {
        context.done = (made ? "makes the folder " : "finds the folder there: ") + folder;
    }
}

void RemoveFolderWord(ScriptContext& context, const Argument& argument) {
    std::string folder = InScriptDirectory(context.directory, argument.spelled);
    bool removed = Files(context).RemoveEmptyFolder(folder);
    if (context.dryRun != nullptr) {
        context.done = (removed ? "takes away the empty folder "
                                : "leaves the folder, which is not empty or not there: ") +
                       folder;
    }
}

void Header(ScriptContext& context, const Argument& argument) {
    // Read whole before any file is looked at: bad digits write nothing.
    HeaderEntry entry = ParseHeaderEntry(argument.spelled);
    OnScriptFile(context, entry.path, [&](ScriptPath& path, const std::string& shown) {
        Written(
            context, shown,
            [&] {
                PutHeader(path.path(), entry.header, path);
                Rebind(context, path);
            },
            [&](const FileGlimpse& before, const FileGlimpse& after) {
                return HeaderWriteText(shown, before, after);
            },
            true);
    });
}

void Expect(ScriptContext& context, const Argument& argument) {
    ExpectEntry expect = ParseExpectEntry(argument.spelled);
    context.expected.reset();
    OnScriptFile(context, expect.path, [&](ScriptPath& path, const std::string& shown) {
        // A plan reads no ROM's body: its EXPECT checks the header alone.
        ExpectDepth depth =
            context.planning != nullptr ? ExpectDepth::headerOnly : ExpectDepth::whole;
        std::shared_ptr<const OpenFile> file = ExpectRom(path.path(), expect.rom, path, depth);
        context.expected = {path.path(), file, expect.rom, file->stamp()};
        if (context.planning != nullptr) {
            context.planning->dataCrc32[UndoPath(shown)] = expect.rom.dataCrc32;
        }
        if (context.dryRun != nullptr && context.planning == nullptr) {
            context.done = ExpectText(shown, expect.rom);
        }
    });
}

void SetCommand(ScriptContext& context, const Argument& argument) {
    context.done = Set(context.panel, argument.upper);
}

// Every command word a script knows and what runs it; any other word does nothing.
struct CommandWord {
    const char* word;
    void (*run)(ScriptContext&, const Argument&);
};
constexpr std::array<CommandWord, 15> commandWords{{
    {"REM", Remark},
    {"OPEN", Open},
    {"SAVE", Save},
    {"IS", Infosheet},
    {"CLEAN", Clean},
    {"HEADER", Header},
    {"ADDHEADER", GiveHeader},
    {"REMOVEHEADER", TakeHeaderOff},
    {"RENAME", RenameFile},
    {"TRIM", Trim},
    {"APPEND", Append},
    {"FOLDER", MakeFolderWord},
    {"REMOVEFOLDER", RemoveFolderWord},
    {"EXPECT", Expect},
    {"SET", SetCommand},
}};

}  // namespace

std::string SetField(FieldPanel& panel, const std::string& argument) {
    return Set(panel, UpperCaseText(TrimmedText(argument)));
}

bool ExecuteCommand(ScriptContext& context, const std::string& command,
                    const std::string& argument) {
    try {
        std::string word = UpperCaseText(TrimmedText(command));
        Argument read{TrimmedText(argument), ""};
        read.upper = UpperCaseText(read.spelled);
        if (context.dryRun != nullptr) {
            context.done = "unknown command, does nothing";
        }
        for (const CommandWord& row : commandWords) {
            if (ExactEquals(word, row.word)) {
                row.run(context, read);
                break;
            }
        }
    } catch (const Failure& failure) {
        context.failure = failure.text();
        return false;
    }
    return true;
}

}  // namespace ombrix
