/*
 * Puts the compared fields and their values into the words a report uses. A constant table,
 * indexed by the enum, ties each field to its header field, its names, its form and its unit.
 * WordsOf hands out a row, and ShortValueText picks the wording by that row's form, passing sizes
 * on to SizeText or RamSizeText and some numbers to the NES 2.0 names. The lookup trusts the
 * table's order, which is checked at compile time.
 */
#include "gamedb/compared_field.h"

#include <array>
#include <optional>

#include "core/header_bytes.h"
#include "core/nes20_names.h"

namespace ombrix {
namespace {

constexpr auto number = ValueForm::number;
constexpr auto flag = ValueForm::flag;
constexpr auto ram = ValueForm::ramSize;

// In the order of the enum, so a field is its row's index.
constexpr std::array<ComparedFieldWords, comparedFieldCount> fieldWords{{
    {ComparedField::mapper, HeaderField::mapper, "mapper", number, 0, nullptr, nullptr, nullptr,
     nullptr},
    {ComparedField::prg, HeaderField::prgRom, "PRG", ValueForm::romSize, prgRomUnit, nullptr,
     nullptr, nullptr, nullptr},
    {ComparedField::chr, HeaderField::chrRom, "CHR", ValueForm::romSize, chrRomUnit, nullptr,
     nullptr, nullptr, nullptr},
    {ComparedField::mirroring, HeaderField::verticalMirroring, "mirroring", flag, 0, "H", "V",
     "horizontal", "vertical"},
    {ComparedField::battery, HeaderField::battery, "battery", flag, 0, "no", "yes", "no battery",
     "battery"},
    {ComparedField::trainer, HeaderField::trainer, "trainer", flag, 0, "no", "yes", "no trainer",
     "trainer"},
    {ComparedField::fourScreen, HeaderField::fourScreen, "four-screen", flag, 0, "no", "yes",
     "no four-screen", "four-screen"},
    {ComparedField::submapper, HeaderField::submapper, "submapper", number, 0, nullptr, nullptr,
     nullptr, nullptr},
    {ComparedField::prgRam, HeaderField::prgRamShift, "PRG-RAM", ram, 0, nullptr, nullptr, nullptr,
     nullptr},
    {ComparedField::prgNvram, HeaderField::prgNvramShift, "PRG-NVRAM", ram, 0, nullptr, nullptr,
     nullptr, nullptr},
    {ComparedField::chrRam, HeaderField::chrRamShift, "CHR-RAM", ram, 0, nullptr, nullptr, nullptr,
     nullptr},
    {ComparedField::chrNvram, HeaderField::chrNvramShift, "CHR-NVRAM", ram, 0, nullptr, nullptr,
     nullptr, nullptr},
    {ComparedField::consoleType, HeaderField::consoleType, "console type", number, 0, nullptr,
     nullptr, nullptr, nullptr},
    {ComparedField::extendedConsoleType, HeaderField::extendedConsoleType, "extended console type",
     number, 0, nullptr, nullptr, nullptr, nullptr},
    {ComparedField::vsPpu, HeaderField::vsPpu, "Vs. PPU", number, 0, nullptr, nullptr, nullptr,
     nullptr},
    {ComparedField::vsHardware, HeaderField::vsHardware, "Vs. hardware", number, 0, nullptr,
     nullptr, nullptr, nullptr},
    {ComparedField::timing, HeaderField::timing, "timing", number, 0, nullptr, nullptr, nullptr,
     nullptr},
    {ComparedField::miscRoms, HeaderField::miscRoms, "misc ROMs", number, 0, nullptr, nullptr,
     nullptr, nullptr},
    {ComparedField::expansionDevice, HeaderField::expansionDevice, "expansion device", number, 0,
     nullptr, nullptr, nullptr, nullptr},
}};

// Compares each row's field with its position. A forgotten row is caught too: the array fills the
// gap at its end with zeroed rows, whose field is `mapper`, and that matches index 0 alone.
constexpr bool InEnumOrder() {
    for (std::size_t i = 0; i < fieldWords.size(); ++i) {
        if (static_cast<std::size_t>(fieldWords[i].field) != i) {
            return false;
        }
    }
    return true;
}
// Two swapped rows would give one field the other's name and unit, so they stop the build here.
static_assert(InEnumOrder());

// The header field whose names a value of `field` reads as, where it has names.
std::optional<HeaderField> NamedAs(ComparedField field) {
    switch (field) {
        case ComparedField::consoleType:
            return HeaderField::consoleType;
        case ComparedField::extendedConsoleType:
            return HeaderField::extendedConsoleType;
        case ComparedField::vsPpu:
            return HeaderField::vsPpu;
        case ComparedField::vsHardware:
            return HeaderField::vsHardware;
        case ComparedField::timing:
            return HeaderField::timing;
        case ComparedField::expansionDevice:
            return HeaderField::expansionDevice;
        default:
            // Mapper, submapper and misc ROMs have the number form as well, but end here and so
            // read as plain decimals.
            return std::nullopt;
    }
}

}  // namespace

bool InInes(ComparedField field) {
    // Rests on the enum's order: `mapper` (0) to `fourScreen` (6) are in, `submapper` (7) and
    // later are out. A new field must be added on its proper side of `fourScreen`.
    return static_cast<std::size_t>(field) <= static_cast<std::size_t>(ComparedField::fourScreen);
}

const ComparedFieldWords& WordsOf(ComparedField field) {
    // No bounds check, so `field` must be a real enumerator. The row is a constant of static
    // lifetime, and the reference stays valid.
    return fieldWords[static_cast<std::size_t>(field)];
}

std::string SizeText(std::uint64_t bytes) {
    if (bytes == 0) {
        return "0";
    }
    constexpr std::uint64_t kib = 1024;
    // Only whole KiB are shortened: 8192 reads "8 KiB", while 1536 stays "1536 bytes" rather than
    // being rounded to 1.
    return bytes % kib == 0 ? std::to_string(bytes / kib) + " KiB"
                            : std::to_string(bytes) + " bytes";
}

std::string RamSizeText(std::uint64_t bytes) {
    return bytes == 0 ? "none" : SizeText(bytes);
}

std::string ShortValueText(ComparedField field, std::uint64_t value) {
    const ComparedFieldWords& words = WordsOf(field);
    switch (words.form) {
        case ValueForm::flag:
            // Any value but 0 counts as on. A row of this form needs both short words, since a
            // std::string cannot be built from the null pointers the other rows hold.
            return value != 0 ? words.shortOn : words.shortOff;
        case ValueForm::ramSize:
            return RamSizeText(value);
        case ValueForm::romSize:
            // The unit must not be 0 in a row of this form, as it is the divisor. With a unit of
            // 16 KiB, 65536 reads "4", but 24576 is one and a half units and reads "24 KiB".
            return value % words.unit == 0 ? std::to_string(value / words.unit) : SizeText(value);
        case ValueForm::number:
            break;
    }
    if (std::optional<HeaderField> named = NamedAs(field)) {
        // The name lookup takes 32 bits, so a larger value would lose its upper half here.
        return Nes20ValueText(*named, static_cast<std::uint32_t>(value));
    }
    return std::to_string(value);
}

}  // namespace ombrix
