#include "gamedb/database_line.h"

#include <span>

#include "core/hex_bytes.h"
#include "core/ines_signature.h"

namespace ombrix {
namespace {

// A number reads after its name on the database's side and alone on the
// header's; a flag reads as a word for each state.
std::string Value(ComparedField field, std::uint64_t value, bool named) {
    const ComparedFieldWords& words = WordsOf(field);
    if (words.form == ValueForm::flag) {
        return value != 0 ? words.on : words.off;
    }
    return (named ? std::string(words.name) + " " : std::string()) + ShortValueText(field, value);
}

}  // namespace

std::string DatabaseLine(const CheckResult& result) {
    switch (result.verdict) {
        case Verdict::unknown:
            return "Not in the database";
        case Verdict::headerless:
            return "Database: " + DisplayName(*result.entry) +
                   ": the whole file is its data, with no header in front";
        case Verdict::error:
        // The report of a file that is no ROM speaks of it; no status line
        // wording is made yet for the verdict nothing gives a loaded file.
        case Verdict::ambiguous:
            return "";
        case Verdict::match:
        case Verdict::differs:
            break;
    }
    std::string line = "Database: " + DisplayName(*result.entry) + ": ";
    if (result.differences.empty() && !result.damagedSignature) {
        return line + "header as loaded agrees";
    }
    std::string database;
    std::string header;
    if (result.damagedSignature) {
        database = "signature " + HexBytes(inesSignature, " ");
        header = HexBytes(std::span(result.header).first(inesSignature.size()), " ");
    }
    for (const FieldDifference& difference : result.differences) {
        std::string separator = database.empty() ? "" : ", ";
        database += separator + Value(difference.field, difference.database, true);
        header += separator + Value(difference.field, difference.header, false);
    }
    return line + database + " (loaded: " + header + ")";
}

std::string FieldsLine(const GameEntry& entry, const HeaderBytes& fields) {
    HeaderVersion version = HasNes20Marker(fields) ? HeaderVersion::nes20 : HeaderVersion::ines;
    FieldValues now = HeaderValues(fields, version);
    FieldValues game = EntryValues(entry);
    std::string differ;
    for (std::size_t i = 0; i < comparedFieldCount; ++i) {
        if (!now[i] || !game[i] || *now[i] == *game[i]) {
            continue;
        }
        auto field = static_cast<ComparedField>(i);
        differ += (differ.empty() ? "" : "; ") + Value(field, *now[i], true) + ", database " +
                  Value(field, *game[i], false);
    }
    std::string line = "Database: " + DisplayName(entry) + ": ";
    return differ.empty() ? line + "fields agree"
                          : line + "fields differ from the database: " + differ;
}

}  // namespace ombrix
