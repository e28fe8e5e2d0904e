/*
 * Holds the names of the iNES fields and the words for their flag values, and finds them by using
 * the enum value as the index into a table.
 */
#include "gamedb/ines_field.h"

#include <array>
#include <cstddef>

namespace ombrix {
namespace {

// In the order of the enum, so a field is its row's index.
constexpr std::array<InesFieldWords, 7> fieldWords{{
    {InesField::mapper, "mapper", nullptr, nullptr, nullptr, nullptr},
    {InesField::prg, "PRG", nullptr, nullptr, nullptr, nullptr},
    {InesField::chr, "CHR", nullptr, nullptr, nullptr, nullptr},
    {InesField::mirroring, "mirroring", "H", "V", "horizontal", "vertical"},
    {InesField::battery, "battery", "no", "yes", "no battery", "battery"},
    {InesField::trainer, "trainer", "no", "yes", "no trainer", "trainer"},
    {InesField::fourScreen, "four-screen", "no", "yes", "no four-screen", "four-screen"},
}};

// WordsOf does not look at the row's own field, so a row out of place would give another field's
// words; this makes it a build error.
constexpr bool InEnumOrder() {
    for (std::size_t i = 0; i < fieldWords.size(); ++i) {
        if (static_cast<std::size_t>(fieldWords[i].field) != i) {
            return false;
        }
    }
    return true;
}
static_assert(InEnumOrder());

}  // namespace

const InesFieldWords& WordsOf(InesField field) {
    return fieldWords[static_cast<std::size_t>(field)];
}

}  // namespace ombrix
