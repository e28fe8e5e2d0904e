/*
 * Turns one field that differs from the database into the words that follow SET in a script line,
 * a key and the database's value. SetArgument picks the form by the field: the two ROM sizes go
 * through RomSize, flags and mirroring become a key with TRUE or FALSE, and what is left becomes a
 * plain number.
 */
#include "check/set_argument.h"

#include "panel/set_keys.h"

namespace ombrix {
namespace {

std::string RomSize(const FieldDifference& difference, PanelField count, Nes20Field bytes,
                    std::uint64_t largestCount) {
    const char* countKey = PanelFieldKey(count);
    const char* bytesKey = Nes20FieldKey(bytes);
    // With a unit of 16384, 32768 bytes divide evenly and give a count of 2, while 24576 leave a
    // remainder and are given in bytes. A count above `largestCount` goes to bytes too.
    std::uint64_t unit = WordsOf(difference.field).unit;
    if (difference.database % unit == 0 && difference.database / unit <= largestCount) {
        return std::string(countKey) + " " + std::to_string(difference.database / unit);
    }
    return std::string(bytesKey) + " " + std::to_string(difference.database);
}

}  // namespace

std::string SetArgument(const FieldDifference& difference, std::uint64_t largestCount) {
    auto flag = [&](PanelField field) {
        return std::string(PanelFieldKey(field)) + (difference.database != 0 ? " TRUE" : " FALSE");
    };
    switch (difference.field) {
        case ComparedField::prg:
            return RomSize(difference, PanelField::prg, Nes20Field::prgSize, largestCount);
        case ComparedField::chr:
            return RomSize(difference, PanelField::chrs, Nes20Field::chrSize, largestCount);
        case ComparedField::mirroring:
            // The pair rule unchecks the other box.
            return std::string(
                       PanelFieldKey(difference.database != 0 ? PanelField::vm : PanelField::hm)) +
                   " TRUE";
        case ComparedField::battery:
            return flag(PanelField::bat);
        case ComparedField::trainer:
            return flag(PanelField::train);
        case ComparedField::fourScreen:
            return flag(PanelField::vram);
        default:
            break;
    }
    return std::string(NumberKeyOf(WordsOf(difference.field).header)) + " " +
           std::to_string(difference.database);
}

}  // namespace ombrix
