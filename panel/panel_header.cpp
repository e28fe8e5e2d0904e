#include "panel/panel_header.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "core/failure.h"
#include "core/header_bytes.h"
#include "core/number_text.h"
#include "core/numeric_value.h"
#include "core/rounding.h"
#include "core/text_ops.h"
#include "panel/field_panel.h"
#include "panel/flag_nibble.h"

namespace ombrix {
namespace {
// A field's text as a number, read as every number field is read
// (NumericValue, a half to the even neighbour); a value past 64 bits reads as
// the largest, which no field holds. An empty text is 0, as it always was.
std::uint64_t PanelNumber(const char* key, const std::string& text) {
    double value = 0;
    try {
        value = RoundHalfEven(NumericValue(text));
    } catch (const Overflow&) {
        throw Overflow(std::string(key) + " " + text + " is too large a number");
    }
    if (value < 0) {
        throw Overflow(std::string(key) + " " + text + " is below 0");
    }
    constexpr double past64Bits = 18446744073709551616.0;
    return value >= past64Bits ? std::numeric_limits<std::uint64_t>::max()
                               : static_cast<std::uint64_t>(value);
}

std::string KeyText(const char* key, std::uint64_t value) {
    return std::string(key) + " " + std::to_string(value);
}

[[noreturn]] void DoesNotFit(const char* key, std::uint64_t value, const std::string& range) {
    throw Overflow(KeyText(key, value) + " does not fit in an NES 2.0 header (" + range + ")");
}

// What each NES 2.0 field is in the header, and whether a game needs it to
// run (an iNES header that cannot say it must not be written in its place).
enum class Kind : std::uint8_t { number, ramBytes, romBytes };
struct Nes20Rule {
    Nes20Field field;
    HeaderField headerField;
    Kind kind;
    bool gameNeeds;
};
constexpr std::array<Nes20Rule, nes20FieldCount> nes20Rules{{
    {Nes20Field::submapper, HeaderField::submapper, Kind::number, true},
    {Nes20Field::prgRam, HeaderField::prgRamShift, Kind::ramBytes, false},
    {Nes20Field::prgNvram, HeaderField::prgNvramShift, Kind::ramBytes, false},
    {Nes20Field::chrRam, HeaderField::chrRamShift, Kind::ramBytes, false},
    {Nes20Field::chrNvram, HeaderField::chrNvramShift, Kind::ramBytes, false},
    {Nes20Field::prgSize, HeaderField::prgRom, Kind::romBytes, true},
    {Nes20Field::chrSize, HeaderField::chrRom, Kind::romBytes, true},
    {Nes20Field::consoleType, HeaderField::consoleType, Kind::number, true},
    {Nes20Field::extendedConsoleType, HeaderField::extendedConsoleType, Kind::number, true},
    {Nes20Field::vsPpu, HeaderField::vsPpu, Kind::number, true},
    {Nes20Field::vsHardware, HeaderField::vsHardware, Kind::number, true},
    {Nes20Field::timing, HeaderField::timing, Kind::number, true},
    {Nes20Field::miscRoms, HeaderField::miscRoms, Kind::number, false},
    {Nes20Field::expansionDevice, HeaderField::expansionDevice, Kind::number, false},
}};

// A size from a count of units, unless a size in bytes was given.
std::uint64_t RomBytes(const FieldPanel& panel, PanelField count, Nes20Field bytes,
                       std::uint64_t unit) {
    const char* key = count == PanelField::prg ? "PRG" : "CHR";
    if (const std::optional<std::string>& text = panel.Nes20(bytes)) {
        std::uint64_t size = PanelNumber(Nes20FieldKey(bytes), *text);
        // A loaded size beyond 64 bits reads as the largest; its target keeps it.
        if (panel.Nes20Edited(bytes) && !RomSizeField(size, unit)) {
            throw Overflow(KeyText(Nes20FieldKey(bytes), size) +
                           " bytes does not fit in an NES 2.0 header (a count of " +
                           std::to_string(unit / 1024) +
                           " KiB units up to 3839, or 2^E times 1, 3, 5 or 7)");
        }
        return size;
    }
    constexpr std::uint64_t largestCount = 0xEFF;
    std::uint64_t units = PanelNumber(key, panel.Text(count));
    if (units > largestCount) {
        DoesNotFit(key, units,
                   "0 to 3839 units; " + std::string(Nes20FieldKey(bytes)) +
                       " takes other sizes in bytes");
    }
    return units * unit;
}

// The fields of byte 13 and the console type each needs.
constexpr std::array<std::pair<Nes20Field, std::uint32_t>, 3> consoleFields{{
    {Nes20Field::vsPpu, vsSystemConsole},
    {Nes20Field::vsHardware, vsSystemConsole},
    {Nes20Field::extendedConsoleType, extendedConsole},
}};

HeaderField HeaderFieldOf(Nes20Field field) {
    return nes20Rules[static_cast<std::size_t>(field)].headerField;
}

[[noreturn]] void NeedsNes20(const char* key, std::uint64_t value) {
    throw Overflow(KeyText(key, value) + " needs an NES 2.0 header: SET NES2 TRUE");
}

}  // namespace

Nes20Values ReadNes20Panel(const FieldPanel& panel) {
    Nes20Values values;
    std::uint64_t mapper = PanelNumber("MAP", panel.mapper());
    std::uint32_t mapperLimit = FieldLimit(HeaderField::mapper, HeaderVersion::nes20);
    if (mapper > mapperLimit) {
        DoesNotFit("MAP", mapper, "0 to " + std::to_string(mapperLimit));
    }
    values.mapper = static_cast<std::uint32_t>(mapper);
    values.prgBytes = RomBytes(panel, PanelField::prg, Nes20Field::prgSize, prgRomUnit);
    values.chrBytes = RomBytes(panel, PanelField::chrs, Nes20Field::chrSize, chrRomUnit);
    values.flagDigit = FlagNibbleFromPanel(panel);
    for (const Nes20Rule& rule : nes20Rules) {
        const std::optional<std::string>& text = panel.Nes20(rule.field);
        if (!text || rule.kind == Kind::romBytes) {
            continue;
        }
        const char* key = Nes20FieldKey(rule.field);
        std::uint64_t value = PanelNumber(key, *text);
        if (rule.kind == Kind::ramBytes && !RamShiftCount(value)) {
            throw Overflow(KeyText(key, value) +
                           " bytes does not fit in an NES 2.0 header (0, or a power of two "
                           "from 128 to 2097152)");
        }
        std::uint32_t limit = FieldLimit(rule.headerField, HeaderVersion::nes20);
        if (rule.kind == Kind::number && value > limit) {
            DoesNotFit(key, value, "0 to " + std::to_string(limit));
        }
        values.fields[static_cast<std::size_t>(rule.field)] = value;
    }
    return values;
}

HeaderBytes Nes20Header(const Nes20Values& values, HeaderBytes target) {
    using enum HeaderField;
    constexpr HeaderVersion nes20 = HeaderVersion::nes20;
    HeaderBytes header = target;
    if (!HasNes20Marker(target)) {
        // Bytes 8 to 15 of any other header are no NES 2.0 fields, nor are the
        // Vs. and PlayChoice bits of byte 7 a console type.
        for (std::size_t offset = tailOffset; offset < headerSize; ++offset) {
            header[offset] = 0;
        }
        SetFieldValue(header, consoleType, 0, nes20);
    }
    SetFieldValue(header, formatMarker, nes20Marker, nes20);
    SetFieldValue(header, mapper, values.mapper, nes20);
    // The flag digit is the low nibble of byte 6 in either format.
    HeaderBytes flags{};
    flags[flags6Offset] = static_cast<std::uint8_t>(std::stoul(values.flagDigit, nullptr, 16));
    for (HeaderField flag : {verticalMirroring, battery, trainer, fourScreen}) {
        SetFieldValue(header, flag, FieldValue(flags, flag, nes20), nes20);
    }
    SetRomSize(header, prgRom, values.prgBytes);
    SetRomSize(header, chrRom, values.chrBytes);

    std::uint32_t console = FieldValue(header, consoleType, nes20);
    if (std::optional<std::uint64_t> wanted = values[Nes20Field::consoleType];
        wanted && *wanted != console) {
        // What byte 13 said for the old console type means nothing for the new one.
        for (auto [field, _] : consoleFields) {
            SetFieldValue(header, HeaderFieldOf(field), 0, nes20);
        }
        console = static_cast<std::uint32_t>(*wanted);
        SetFieldValue(header, consoleType, console, nes20);
    }
    for (auto [field, needed] : consoleFields) {
        std::optional<std::uint64_t> value = values[field];
        if (value && *value != 0 && console != needed) {
            throw Overflow(KeyText(Nes20FieldKey(field), *value) + " needs CONSOLE " +
                           std::to_string(needed));
        }
    }
    for (const Nes20Rule& rule : nes20Rules) {
        std::optional<std::uint64_t> value = values[rule.field];
        if (!value || rule.kind == Kind::romBytes || rule.field == Nes20Field::consoleType) {
            continue;
        }
        if (rule.kind == Kind::ramBytes) {
            SetRamSize(header, rule.headerField, *value);
        } else {
            SetFieldValue(header, rule.headerField, static_cast<std::uint32_t>(*value), nes20);
        }
    }
    return header;
}

void RefuseEditedNes20Fields(const FieldPanel& panel) {
    for (const Nes20Rule& rule : nes20Rules) {
        const std::optional<std::string>& text = panel.Nes20(rule.field);
        if (!text || !panel.Nes20Edited(rule.field)) {
            continue;
        }
        // A size in bytes would go unwritten beside the count of units, even 0.
        const char* key = Nes20FieldKey(rule.field);
        if (std::uint64_t value = PanelNumber(key, *text);
            value != 0 || rule.kind == Kind::romBytes) {
            NeedsNes20(key, value);
        }
    }
}

HeaderBytes InesHeader(const FieldPanel& panel) {
    constexpr HeaderVersion ines = HeaderVersion::ines;
    HeaderBytes header{};
    std::uint64_t mapper = PanelNumber("MAP", panel.mapper());
    if (mapper > FieldLimit(HeaderField::mapper, ines)) {
        NeedsNes20("MAP", mapper);
    }
    for (auto [count, bytes, unit] :
         {std::tuple{PanelField::prg, Nes20Field::prgSize, prgRomUnit},
          std::tuple{PanelField::chrs, Nes20Field::chrSize, chrRomUnit}}) {
        const char* key = count == PanelField::prg ? "PRG" : "CHR";
        HeaderField field = count == PanelField::prg ? HeaderField::prgRom : HeaderField::chrRom;
        std::uint64_t units = 0;
        if (const std::optional<std::string>& text = panel.Nes20(bytes)) {
            std::uint64_t size = PanelNumber(Nes20FieldKey(bytes), *text);
            units = size / unit;
            if (size % unit != 0 || units > FieldLimit(field, ines)) {
                NeedsNes20(Nes20FieldKey(bytes), size);
            }
        } else {
            units = PanelNumber(key, panel.Text(count));
            if (units > FieldLimit(field, ines)) {
                NeedsNes20(key, units);
            }
        }
        SetFieldValue(header, field, static_cast<std::uint32_t>(units), ines);
    }
    for (const Nes20Rule& rule : nes20Rules) {
        const std::optional<std::string>& text = panel.Nes20(rule.field);
        if (!text || rule.kind == Kind::romBytes) {
            continue;
        }
        // The Vs. and extended types a load brought need a console type, which fails first.
        bool consoleField =
            std::any_of(consoleFields.begin(), consoleFields.end(),
                        [&](const auto& entry) { return entry.first == rule.field; });
        if (consoleField && !panel.Nes20Edited(rule.field)) {
            continue;
        }
        const char* key = Nes20FieldKey(rule.field);
        std::uint64_t value = PanelNumber(key, *text);
        if (value != 0 && (rule.gameNeeds || panel.Nes20Edited(rule.field))) {
            NeedsNes20(key, value);
        }
    }
    MapperBytes bytes = SplitMapper(MapperDigits(HexText(static_cast<std::int32_t>(mapper))),
                                    FlagNibbleFromPanel(panel));
    header[flags6Offset] = bytes.offset6;
    header[flags7Offset] = bytes.offset7;
    return header;
}

std::vector<std::string> DroppedNes20Fields(const FieldPanel& panel) {
    std::vector<std::string> dropped;
    if (panel.format() != PanelFormat::ines) {
        return dropped;
    }
    for (const Nes20Rule& rule : nes20Rules) {
        const std::optional<std::string>& text = panel.Nes20(rule.field);
        if (text && !rule.gameNeeds && !panel.Nes20Edited(rule.field)) {
            const char* key = Nes20FieldKey(rule.field);
            if (std::uint64_t value = PanelNumber(key, *text); value != 0) {
                dropped.push_back(KeyText(key, value));
            }
        }
    }
    return dropped;
}

}  // namespace ombrix
