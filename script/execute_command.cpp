#include "script/execute_command.h"

#include <array>
#include <cstdint>
#include <optional>

#include "core/dry_run.h"
#include "core/failure.h"
#include "core/text_ops.h"
#include "infosheet/infosheet_writer.h"
#include "panel/field_panel.h"
#include "panel/read_panel.h"
#include "rom/add_header.h"
#include "rom/clean_header.h"
#include "rom/expect_rom.h"
#include "rom/load_header.h"
#include "rom/write_header.h"
#include "script/dry_run_text.h"
#include "script/expect_entry.h"
#include "script/script_path.h"
#include "script/split_at_first_blank.h"

namespace ombrix {
namespace {

// The keys of SET in the order they are tested. Check and format rows need
// their exact value; text rows (no value) take any.
enum class SetKind : std::uint8_t { check, text, nes20Text, format };
struct SetRow {
    const char* key;
    const char* value;
    SetKind kind;
    PanelField field = PanelField::mapper;
    bool checked = false;
    Nes20Field nes20 = Nes20Field::submapper;
    PanelFormat format = PanelFormat::asLoaded;
};

constexpr SetRow CheckRow(const char* key, const char* value, PanelField field, bool checked) {
    return {key, value, SetKind::check, field, checked};
}
constexpr SetRow TextRow(const char* key, PanelField field) {
    return {key, nullptr, SetKind::text, field};
}
constexpr SetRow Nes20Row(Nes20Field field) {
    return {Nes20FieldKey(field), nullptr, SetKind::nes20Text, PanelField::mapper, false, field};
}
constexpr SetRow FormatRow(const char* value, PanelFormat format) {
    return {"NES2", value, SetKind::format, PanelField::mapper, false, Nes20Field::submapper,
            format};
}

constexpr std::array<SetRow, 29> setRows{{
    CheckRow("HM", "FALSE", PanelField::hm, false),
    CheckRow("HM", "TRUE", PanelField::hm, true),
    CheckRow("VM", "FALSE", PanelField::vm, false),
    CheckRow("VM", "TRUE", PanelField::vm, true),
    CheckRow("4S", "FALSE", PanelField::vram, false),
    CheckRow("4S", "TRUE", PanelField::vram, true),
    CheckRow("T", "FALSE", PanelField::train, false),
    CheckRow("T", "TRUE", PanelField::train, true),
    CheckRow("B", "FALSE", PanelField::bat, false),
    CheckRow("B", "TRUE", PanelField::bat, true),
    TextRow("MAP", PanelField::mapper),
    TextRow("PRG", PanelField::prg),
    TextRow("CHR", PanelField::chrs),
    FormatRow("FALSE", PanelFormat::ines),
    FormatRow("TRUE", PanelFormat::nes20),
    Nes20Row(Nes20Field::submapper),
    Nes20Row(Nes20Field::prgRam),
    Nes20Row(Nes20Field::prgNvram),
    Nes20Row(Nes20Field::chrRam),
    Nes20Row(Nes20Field::chrNvram),
    Nes20Row(Nes20Field::prgSize),
    Nes20Row(Nes20Field::chrSize),
    Nes20Row(Nes20Field::consoleType),
    Nes20Row(Nes20Field::extendedConsoleType),
    Nes20Row(Nes20Field::vsPpu),
    Nes20Row(Nes20Field::vsHardware),
    Nes20Row(Nes20Field::timing),
    Nes20Row(Nes20Field::miscRoms),
    Nes20Row(Nes20Field::expansionDevice),
}};

constexpr bool EveryNes20FieldHasAKey() {
    std::size_t keys = 0;
    for (const SetRow& row : setRows) {
        keys += row.kind == SetKind::nes20Text ? 1 : 0;
    }
    return keys == nes20FieldCount;
}
static_assert(EveryNes20FieldHasAKey());

// Sets one field; returns what it did, for a dry run to say.
std::string Set(FieldPanel& panel, const std::string& argument) {
    SplitText keyValue = SplitAtFirstBlank(argument);
    bool knownKey = false;
    for (const SetRow& row : setRows) {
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

// Runs a command that writes `path` and says what it would write: `describe`
// gets the file before and after.
template <typename Write, typename Describe>
void Written(ScriptContext& context, const std::string& path, Write write, Describe describe) {
    if (context.dryRun == nullptr) {
        write();
        return;
    }
    FileGlimpse before = Glimpse(path, *context.dryRun);
    write();
    context.done = describe(before, Glimpse(path, *context.dryRun));
}

// The files the run's commands work on.
FileSystem& Files(const ScriptContext& context) {
    if (context.dryRun != nullptr) {
        return *context.dryRun;
    }
    return context.files != nullptr ? *context.files : SystemFiles();
}

// Runs `operation` on the file a script path names: given the path and the
// files through which it opens the file the path names and, in a dry run,
// that file. A dry run must say which file it means before it runs, so there
// the path is resolved first; a real run leaves that to the open, which
// costs nothing more for a path spelled as on disk.
template <typename Operation>
void OnScriptFile(ScriptContext& context, const std::string& spelled, Operation operation) {
    ScriptPath path(Files(context), context.folders, context.directory, spelled);
    if (context.expected &&
        ExactEquals(UpperCaseText(context.expected->path), UpperCaseText(path.path()))) {
        // Ignoring case: whatever file this spelling comes to must be the one checked.
        path.MustReach(context.expected->file->identity());
    }
    operation(path, context.dryRun != nullptr ? path.Resolved() : std::string());
}

}  // namespace

bool ExecuteCommand(ScriptContext& context, const std::string& command,
                    const std::string& argument) {
    try {
        std::string word = UpperCaseText(TrimmedText(command));
        // Keywords and keys are read upper-cased; paths keep the script's
        // spelling so they can be matched to real, case-sensitive names.
        std::string spelled = TrimmedText(argument);
        std::string upper = UpperCaseText(spelled);
        DryRun* dryRun = context.dryRun;
        if (dryRun != nullptr) {
            // A remark does nothing, as an unknown word does, but is no mistake.
            context.done = ExactEquals(word, "REM") ? "remark" : "unknown command, does nothing";
        }
        if (ExactEquals(word, "OPEN")) {
            OnScriptFile(context, spelled, [&](ScriptPath& path, const std::string& shown) {
                LoadHeader(context.panel, path.path(), path);
                if (dryRun != nullptr) {
                    context.done = "reads " + shown;
                }
            });
        }
        if (ExactEquals(word, "SAVE")) {
            OnScriptFile(context, spelled, [&](ScriptPath& path, const std::string& shown) {
                // Only a dry run says so; the panel is read before the write resets it.
                PanelValues values = ReadPanel(context.panel);
                std::string empty = dryRun != nullptr ? EmptyFieldsText(values) : "";
                std::string dropped = dryRun != nullptr ? DroppedFieldsText(values) : "";
                Written(
                    context, shown,
                    [&] {
                        WriteHeader(context.panel, values, context.prompts, path.path(), 0, path);
                    },
                    [&](const FileGlimpse& before, const FileGlimpse& after) {
                        std::string text = HeaderWriteText(shown, before, after);
                        for (const std::string& note : {empty, dropped}) {
                            text += note.empty() ? "" : "; " + note;
                        }
                        return text;
                    });
            });
        }
        if (ExactEquals(word, "IS")) {
            std::string title = SplitAtFirstBlank(upper).head;
            OnScriptFile(context, SplitAtFirstBlank(spelled).tail,
                         [&](ScriptPath& path, const std::string& shown) {
                             Written(
                                 context, shown,
                                 [&] {
                                     WriteInfosheet(context.panel, context.prompts, 0, title,
                                                    path.path(), path);
                                 },
                                 [&](const FileGlimpse& before, const FileGlimpse& after) {
                                     return InfosheetWriteText(shown, before, after);
                                 });
                         });
        }
        if (ExactEquals(word, "CLEAN")) {
            OnScriptFile(context, spelled, [&](ScriptPath& path, const std::string& shown) {
                Written(
                    context, shown, [&] { CleanHeader(context.prompts, path.path(), 0, path); },
                    [&](const FileGlimpse& before, const FileGlimpse& after) {
                        return HeaderWriteText(shown, before, after);
                    });
            });
        }
        if (ExactEquals(word, "ADDHEADER")) {
            OnScriptFile(context, spelled, [&](ScriptPath& path, const std::string& shown) {
                AddedHeader added = AddHeader(context.panel, path.path(), path);
                if (context.expected && ExactEquals(UpperCaseText(context.expected->path),
                                                    UpperCaseText(path.path()))) {
                    // The file EXPECT checked is gone; what took its place is
                    // this command's own, and the later commands must reach it.
                    context.expected->file = Files(context).Open(added.finalPath, FileAccess::read);
                }
                if (dryRun != nullptr) {
                    context.done = AddHeaderText(shown, added);
                }
            });
        }
        if (ExactEquals(word, "EXPECT")) {
            ExpectEntry expect = ParseExpectEntry(spelled);
            context.expected.reset();
            OnScriptFile(context, expect.path, [&](ScriptPath& path, const std::string& shown) {
                context.expected = {path.path(), ExpectRom(path.path(), expect.rom, path)};
                if (dryRun != nullptr) {
                    context.done = ExpectText(shown, expect.rom);
                }
            });
        }
        if (ExactEquals(word, "SET")) {
            context.done = Set(context.panel, upper);
        }
    } catch (const Failure& failure) {
        context.failure = failure.text();
        return false;
    }
    return true;
}

}  // namespace ombrix
