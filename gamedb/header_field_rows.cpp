/*
 * Puts one or two headers into words, field by field, to be shown side by side. A constant table
 * gives each field its name, its place in the list and the form of its value; HeaderFieldRows
 * walks it once, FieldText drops a field the header does not hold, and ValueText words the raw
 * number by its form. Each header is read in its own version, so an iNES header can stand beside
 * an NES 2.0 one.
 */
#include "gamedb/header_field_rows.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "core/nes20_names.h"
#include "gamedb/compared_field.h"

namespace ombrix {
namespace {

// How a field's raw value reads.
enum class Form {
    format,  // the format marker, shown as the format the header is read in
    number,
    flag,       // yes or no
    mirroring,  // vertical or horizontal
    prgSize,    // the PRG ROM size in bytes
    chrSize,
    inesRam,   // iNES PRG-RAM in 8 KiB units, 0 for none given
    ramShift,  // NES 2.0 RAM shift count
    tvSystem,  // iNES: 0 NTSC, 1 PAL
    named,     // an NES 2.0 code with names
};

// One line of the table: the field, what to call it, and how ValueText words its value.
struct RowWords {
    HeaderField field;
    const char* name;
    Form form;
};

// In the order a reader looks for them: what the game runs on first.
constexpr std::array<RowWords, headerFieldCount> rowWords{{
    {HeaderField::formatMarker, "format", Form::format},
    {HeaderField::mapper, "mapper", Form::number},
    {HeaderField::submapper, "submapper", Form::number},
    {HeaderField::prgRom, "PRG ROM", Form::prgSize},
    {HeaderField::chrRom, "CHR ROM", Form::chrSize},
    {HeaderField::verticalMirroring, "mirroring", Form::mirroring},
    {HeaderField::fourScreen, "four-screen VRAM", Form::flag},
    {HeaderField::battery, "battery", Form::flag},
    {HeaderField::trainer, "trainer", Form::flag},
    {HeaderField::inesPrgRam, "PRG-RAM (iNES)", Form::inesRam},
    {HeaderField::prgRamShift, "PRG-RAM", Form::ramShift},
    {HeaderField::prgNvramShift, "PRG-NVRAM", Form::ramShift},
    {HeaderField::chrRamShift, "CHR-RAM", Form::ramShift},
    {HeaderField::chrNvramShift, "CHR-NVRAM", Form::ramShift},
    {HeaderField::vsUnisystem, "Vs. Unisystem", Form::flag},
    {HeaderField::playChoice10, "PlayChoice-10", Form::flag},
    {HeaderField::consoleType, "console type", Form::named},
    {HeaderField::extendedConsoleType, "extended console type", Form::named},
    {HeaderField::vsPpu, "Vs. PPU type", Form::named},
    {HeaderField::vsHardware, "Vs. hardware type", Form::named},
    {HeaderField::inesTvSystem, "TV system", Form::tvSystem},
    {HeaderField::timing, "timing", Form::named},
    {HeaderField::miscRoms, "miscellaneous ROMs", Form::number},
    {HeaderField::expansionDevice, "default expansion device", Form::named},
}};

// The rows stand in reading order, not in the enum's, so each field number is looked for in the
// whole table. A field counted in headerFieldCount but given no row stops the build too: the array
// then ends in a zeroed row, and field 0 is found twice.
constexpr bool EveryFieldOnce() {
    for (std::size_t i = 0; i < headerFieldCount; ++i) {
        if (std::count_if(rowWords.begin(), rowWords.end(), [i](const RowWords& row) {
                return static_cast<std::size_t>(row.field) == i;
            }) != 1) {
            return false;
        }
    }
    return true;
}
static_assert(EveryFieldOnce());

std::string FormatText(HeaderVersion version) {
    switch (version) {
        case HeaderVersion::archaicInes:
            return "archaic iNES";
        case HeaderVersion::ines:
            return "iNES";
        case HeaderVersion::nes20:
            return "NES 2.0";
    }
    return "";
}

std::string ValueText(const ReadHeader& header, const RowWords& row) {
    // Three forms do not use this number: the format is worded from the version, and the two ROM
    // sizes are worked out from the whole header.
    std::uint32_t value = FieldValue(header.bytes, row.field, header.version);
    switch (row.form) {
        case Form::format:
            return FormatText(header.version);
        case Form::number:
            return std::to_string(value);
        case Form::flag:
            return value != 0 ? "yes" : "no";
        case Form::mirroring:
            return value != 0 ? "vertical" : "horizontal";
        case Form::prgSize:
            return SizeText(PrgRomSize(header.bytes, header.version));
        case Form::chrSize:
            return SizeText(ChrRomSize(header.bytes, header.version));
        case Form::inesRam:
            // A count of 2 stands for two units of 8 KiB and is worded as 16 KiB; 0 is no size but
            // the lack of a statement.
            return value == 0 ? "not given" : SizeText(value * inesRamUnit);
        case Form::ramShift:
            return RamSizeText(RamSize(value));
        case Form::tvSystem:
            return value != 0 ? "PAL" : "NTSC";
        case Form::named:
            return Nes20ValueText(row.field, value);
    }
    return std::to_string(value);
}

std::optional<std::string> FieldText(const std::optional<ReadHeader>& header, const RowWords& row) {
    // An absent header and a field the header lacks both come out as nothing, so the caller needs
    // one test for the two cases.
    if (!header || !HoldsField(header->bytes, row.field, header->version)) {
        return std::nullopt;
    }
    return ValueText(*header, row);
}

}  // namespace

std::vector<HeaderFieldRow> HeaderFieldRows(const ReadHeader& before,
                                            const std::optional<ReadHeader>& after) {
    std::vector<HeaderFieldRow> rows;
    for (const RowWords& words : rowWords) {
        // The name points to a string literal of the table, so a row may outlive this call.
        HeaderFieldRow row{words.name, FieldText(before, words), FieldText(after, words)};
        // A value on one side is enough for a row; it then counts as changed, since nothing
        // differs from any text.
        if (row.before || row.after) {
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

}  // namespace ombrix
