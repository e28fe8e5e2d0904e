#include "ui/database_fields.h"

#include <array>
#include <cstdint>

#include "check/header_fix.h"
#include "core/cancelling_prompts.h"
#include "core/field_panel.h"
#include "gamedb/ines_field.h"
#include "script/execute_command.h"
#include "script/script_context.h"

namespace ombrix {
namespace {

struct Key {
    InesField field;
    const char* key;
};

// The SET key of each field given as a number (RAM sizes in bytes).
constexpr std::array<Key, 13> numberKeys{{
    {InesField::mapper, "MAP"},
    {InesField::submapper, "SUB"},
    {InesField::prgRam, "PRGRAM"},
    {InesField::prgNvram, "PRGNVRAM"},
    {InesField::chrRam, "CHRRAM"},
    {InesField::chrNvram, "CHRNVRAM"},
    {InesField::consoleType, "CONSOLE"},
    {InesField::extendedConsoleType, "EXTCONSOLE"},
    {InesField::vsPpu, "VSPPU"},
    {InesField::vsHardware, "VSHW"},
    {InesField::timing, "TIMING"},
    {InesField::miscRoms, "MISC"},
    {InesField::expansionDevice, "EXP"},
}};

// A ROM size as a count of units where the count field holds it, else in bytes.
std::string RomSize(const FieldDifference& difference, const char* countKey, const char* bytesKey) {
    constexpr std::uint64_t largestCount = 0xEFF;
    std::uint64_t unit = WordsOf(difference.field).unit;
    if (difference.database % unit == 0 && difference.database / unit <= largestCount) {
        return std::string(countKey) + " " + std::to_string(difference.database / unit);
    }
    return std::string(bytesKey) + " " + std::to_string(difference.database);
}

std::string SetArgument(const FieldDifference& difference) {
    auto flag = [&](const char* key) {
        return std::string(key) + (difference.database != 0 ? " TRUE" : " FALSE");
    };
    switch (difference.field) {
        case InesField::prg:
            return RomSize(difference, "PRG", "PRGSIZE");
        case InesField::chr:
            return RomSize(difference, "CHR", "CHRSIZE");
        case InesField::mirroring:
            // The pair rule unchecks the other box.
            return difference.database != 0 ? "VM TRUE" : "HM TRUE";
        case InesField::battery:
            return flag("B");
        case InesField::trainer:
            return flag("T");
        case InesField::fourScreen:
            return flag("4S");
        default:
            break;
    }
    for (const Key& key : numberKeys) {
        if (key.field == difference.field) {
            return std::string(key.key) + " " + std::to_string(difference.database);
        }
    }
    return "";
}

}  // namespace

DatabaseFields DatabaseFieldsFor(const CheckResult& result) {
    switch (result.verdict) {
        case Verdict::differs:
            break;
        case Verdict::match:
            return {{}, "the header already has the database's fields"};
        case Verdict::unknown:
            return {{}, "the ROM is not in the database"};
        case Verdict::ambiguous:
            return {{}, "the database holds more than one game with this ROM's data"};
        case Verdict::headerless:
            return {{}, "the file has no header to fill"};
        case Verdict::error:
            return {{}, "the ROM could not be checked"};
    }
    HeaderFix fix = FixFor(result, HeaderTarget::keep);
    if (!fix.leftOut.empty()) {
        return {{}, fix.leftOut};
    }
    DatabaseFields fields;
    for (const FieldDifference& difference : fix.before) {
        fields.sets.push_back(SetArgument(difference));
    }
    if (fix.nes20) {
        fields.sets.push_back(*fix.nes20 ? "NES2 TRUE" : "NES2 FALSE");
    }
    for (const FieldDifference& difference : fix.sets) {
        fields.sets.push_back(SetArgument(difference));
    }
    if (fields.sets.empty()) {
        fields.none = "the header already has the database's fields";
    }
    return fields;
}

void ApplyDatabaseFields(const DatabaseFields& fields, FieldPanel& panel) {
    CancellingPrompts prompts;
    ScriptContext context{panel, prompts, ""};
    for (const std::string& set : fields.sets) {
        ExecuteCommand(context, "SET", set);
    }
}

}  // namespace ombrix
