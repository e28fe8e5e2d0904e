#include "gamedb/database_line.h"

#include <array>

namespace ombrix {
namespace {

// How a field's value reads: a number after its name on the database's side
// and alone on the header's, or a word for each state of a flag.
struct FieldWords {
    InesField field;
    const char* name;  // nullptr for a flag
    const char* off;
    const char* on;
};

constexpr std::array<FieldWords, 7> fieldWords{{
    {InesField::mapper, "mapper", nullptr, nullptr},
    {InesField::prg, "PRG", nullptr, nullptr},
    {InesField::chr, "CHR", nullptr, nullptr},
    {InesField::mirroring, nullptr, "horizontal", "vertical"},
    {InesField::battery, nullptr, "no battery", "battery"},
    {InesField::trainer, nullptr, "no trainer", "trainer"},
    {InesField::fourScreen, nullptr, "no four-screen", "four-screen"},
}};

std::string Value(InesField field, int value, bool named) {
    for (const FieldWords& words : fieldWords) {
        if (words.field != field) {
            continue;
        }
        if (words.name == nullptr) {
            return value != 0 ? words.on : words.off;
        }
        return (named ? std::string(words.name) + " " : std::string()) + std::to_string(value);
    }
    return std::to_string(value);
}

}  // namespace

std::string DatabaseLine(const CheckResult& result) {
    switch (result.verdict) {
        case Verdict::unknown:
            return "Not in the database";
        case Verdict::error:
            return "";
        case Verdict::match:
        case Verdict::differs:
            break;
    }
    std::string line = "Database: " + DisplayName(*result.entry) + ": ";
    if (result.differences.empty()) {
        return line + "header agrees";
    }
    std::string database;
    std::string header;
    for (const FieldDifference& difference : result.differences) {
        std::string separator = database.empty() ? "" : ", ";
        database += separator + Value(difference.field, difference.database, true);
        header += separator + Value(difference.field, difference.header, false);
    }
    return line + database + " (header: " + header + ")";
}

}  // namespace ombrix
