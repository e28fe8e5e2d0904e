/*
 * Turns what a check found into arguments for the SET command, and runs them on the panel. The
 * overload for a game and edited header fields builds a check result of its own and passes it to
 * the first one, so both follow the same rules. An answer carries either arguments or the reason
 * why there are none.
 */
#include "ui/database_fields.h"

#include <cstdint>

#include "check/header_fix.h"
#include "check/set_argument.h"
#include "core/cancelling_prompts.h"
#include "core/header_bytes.h"
#include "panel/field_panel.h"
#include "script/execute_command.h"
#include "script/script_context.h"

namespace ombrix {
namespace {

// The panel is NES 2.0 where a count needs it, so any count of units is shown as one.
constexpr std::uint64_t largestCount = LargestRomCount(HeaderField::prgRom, HeaderVersion::nes20);

}  // namespace

DatabaseFields DatabaseFieldsFor(const CheckResult& result) {
    switch (result.verdict) {
        // Only this verdict goes on to a fix; the others return a reason and no arguments.
        case Verdict::differs:
            break;
        case Verdict::match:
            return {{}, "the fields already have the database's values"};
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
    // One reason for leaving something out drops the whole fix, so the panel is never filled in
    // part.
    if (!fix.leftOut.empty()) {
        return {{}, fix.leftOut};
    }
    DatabaseFields fields;
    for (const FieldDifference& difference : fix.before) {
        fields.sets.push_back(SetArgument(difference, largestCount));
    }
    // Unset means no NES2 argument at all, which is not the same as false. Two differences in
    // before, a true here and one in sets give four arguments, with NES2 TRUE third.
    if (fix.nes20) {
        fields.sets.push_back(*fix.nes20 ? "NES2 TRUE" : "NES2 FALSE");
    }
    for (const FieldDifference& difference : fix.sets) {
        fields.sets.push_back(SetArgument(difference, largestCount));
    }
    if (fields.sets.empty()) {
        fields.none = "the fields already have the database's values";
    }
    return fields;
}

DatabaseFields DatabaseFieldsFor(const GameEntry& game, const HeaderBytes& fields) {
    CheckResult result;
    result.entry = &game;
    result.game = EntryValues(game);
    result.header = fields;
    // Settled before the comparison below, which takes the version as well as the bytes.
    result.version = HasNes20Marker(fields) ? HeaderVersion::nes20 : HeaderVersion::ines;
    result.differences = HeaderDifferences(game, fields, result.version);
    result.verdict = result.differences.empty() ? Verdict::match : Verdict::differs;
    return DatabaseFieldsFor(result);
}

void ApplyDatabaseFields(const DatabaseFields& fields, FieldPanel& panel) {
    CancellingPrompts prompts;
    ScriptContext context{panel, prompts, ""};
    // Run in the order they were built, which keeps the NES2 switch between the two groups of
    // fields.
    for (const std::string& set : fields.sets) {
        ExecuteCommand(context, "SET", set);
    }
}

}  // namespace ombrix
