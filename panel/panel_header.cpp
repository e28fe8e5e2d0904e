/*
 * Turns the parsed panel values into what a save writes: checked NES 2.0 values, or the bytes of
 * an iNES header. Both builders, and the helpers that refuse edits or list dropped fields, walk
 * one rule table, so a row's kind and its game-needs flag decide how the field is treated. Nothing
 * is kept between calls. The first value that does not fit throws Overflow, and a text that failed
 * to convert throws only when its `whole` is dereferenced, so the order of the tests decides which
 * failure is reported.
 */
#include "panel/panel_header.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "core/failure.h"
#include "core/header_bytes.h"
#include "core/number_text.h"
#include "panel/field_panel.h"
#include "panel/flag_nibble.h"
#include "panel/read_panel.h"
#include "panel/set_keys.h"

namespace ombrix {
namespace {
std::string KeyText(const char* key, std::uint64_t value) {
    return std::string(key) + " " + std::to_string(value);
}

// The refusal carries the key, value and range a second time as data; the unit appears only in the
// message text.
[[noreturn]] void DoesNotFit(const char* key, std::uint64_t value, const std::string& range,
                             const std::string& unit = "") {
    throw Overflow(
        KeyText(key, value) + unit + " does not fit in an NES 2.0 header (" + range + ")",
        {key, value, FieldRefusal::Why::doesNotFit, range});
}

// What each NES 2.0 field is in the header, and whether a game needs it to
// run (an iNES header that cannot say it must not be written in its place).
enum class Kind : std::uint8_t { number, ramBytes, romBytes };
struct Nes20Rule {
    Nes20Field field;
    Kind kind;
    bool gameNeeds;
};
// Row order is the order in which fields are checked, so with several bad values the earlier row
// is the one reported.
constexpr std::array<Nes20Rule, nes20FieldCount> nes20Rules{{
    {Nes20Field::submapper, Kind::number, true},
    {Nes20Field::prgRam, Kind::ramBytes, false},
    {Nes20Field::prgNvram, Kind::ramBytes, false},
    {Nes20Field::chrRam, Kind::ramBytes, false},
    {Nes20Field::chrNvram, Kind::ramBytes, false},
    {Nes20Field::prgSize, Kind::romBytes, true},
    {Nes20Field::chrSize, Kind::romBytes, true},
    {Nes20Field::consoleType, Kind::number, true},
    {Nes20Field::extendedConsoleType, Kind::number, true},
    {Nes20Field::vsPpu, Kind::number, true},
    {Nes20Field::vsHardware, Kind::number, true},
    {Nes20Field::timing, Kind::number, true},
    {Nes20Field::miscRoms, Kind::number, false},
    {Nes20Field::expansionDevice, Kind::number, false},
}};

// A size from a count of units, unless a size in bytes was given.
std::uint64_t RomBytes(const PanelValues& values, HeaderField field, Nes20Field bytes,
                       std::uint64_t unit) {
    const PanelNumber& count = field == HeaderField::prgRom ? values.prg : values.chr;
    // Every save of an as-loaded panel works this out: the text only for a failure.
    constexpr std::uint32_t largestPrg = LargestRomCount(HeaderField::prgRom, HeaderVersion::nes20);
    constexpr std::uint32_t largestChr = LargestRomCount(HeaderField::chrRom, HeaderVersion::nes20);
    std::uint32_t largest = field == HeaderField::prgRom ? largestPrg : largestChr;
    // A size in bytes wins outright: the count is not dereferenced on this path, so a count text
    // that failed to convert does not throw here.
    if (const std::optional<Nes20Number>& read = values[bytes]) {
        std::uint64_t size = *read->number.whole;
        // A loaded size beyond 64 bits reads as the largest; its target keeps it.
        if (read->edited && !RomSizeField(size, unit)) {
            DoesNotFit(Nes20FieldKey(bytes), size,
                       "a count of " + std::to_string(unit / 1024) + " KiB units up to " +
                           std::to_string(largest) + ", or 2^E times 1, 3, 5 or 7",
                       " bytes");
        }
        return size;
    }
    // The limit is tested before the multiplication because `whole` can be as large as 64 bits
    // allow, and the product would wrap. With a unit of 16384, 2 units give 32768 bytes.
    std::uint64_t units = *count.whole;
    if (units > largest) {
        DoesNotFit(count.key.c_str(), units,
                   "0 to " + std::to_string(largest) + " units; " +
                       std::string(Nes20FieldKey(bytes)) + " takes other sizes in bytes");
    }
    return units * unit;
}

// The fields of byte 13 and the console type each needs.
constexpr std::array<std::pair<Nes20Field, std::uint32_t>, 3> consoleFields{{
    {Nes20Field::vsPpu, vsSystemConsole},
    {Nes20Field::vsHardware, vsSystemConsole},
    {Nes20Field::extendedConsoleType, extendedConsole},
}};

// The range is left empty because another header format, not another value, is the remedy.
[[noreturn]] void NeedsNes20(const char* key, std::uint64_t value) {
    throw Overflow(KeyText(key, value) + " needs an NES 2.0 header: SET NES2 TRUE",
                   {key, value, FieldRefusal::Why::needsNes20, ""});
}

// An iNES header holds a timing of NTSC or PAL in its TV-system bit.
bool InesHolds(Nes20Field field, std::uint64_t value) {
    // Timing 0 and 1 pass and 2 does not. As 0 passes too, callers treat an explicit NTSC as a
    // value to write, not as an absent one.
    return field == Nes20Field::timing &&
           value <= FieldLimit(HeaderField::inesTvSystem, HeaderVersion::ines);
}

}  // namespace

// Checks the mapper first, then the PRG and CHR sizes, then the remaining fields in table order.
// What depends on the console type is only recorded for the caller, in `consoleNeeds`.
Nes20Values Nes20ValuesOf(const PanelValues& panel) {
    Nes20Values values;
    std::uint64_t mapper = *panel.mapper.whole;
    constexpr std::uint32_t mapperLimit = FieldLimit(HeaderField::mapper, HeaderVersion::nes20);
    if (mapper > mapperLimit) {
        DoesNotFit("MAP", mapper, "0 to " + std::to_string(mapperLimit));
    }
    values.mapper = static_cast<std::uint32_t>(mapper);
    values.prgBytes = RomBytes(panel, HeaderField::prgRom, Nes20Field::prgSize, prgRomUnit);
    values.chrBytes = RomBytes(panel, HeaderField::chrRom, Nes20Field::chrSize, chrRomUnit);
    // `flagDigit` is a single hexadecimal digit, so base 16 is needed: "A" becomes 10.
    std::from_chars(panel.flagDigit.data(), panel.flagDigit.data() + panel.flagDigit.size(),
                    values.flagNibble, 16);
    for (const Nes20Rule& rule : nes20Rules) {
        const std::optional<Nes20Number>& read = panel[rule.field];
        // Fields the panel does not hold are left out of the result instead of being set to 0. ROM
        // sizes were already worked out by RomBytes above.
        if (!read || rule.kind == Kind::romBytes) {
            continue;
        }
        const char* key = Nes20FieldKey(rule.field);
        std::uint64_t value = *read->number.whole;
        // RamShiftCount serves only as a test here; the value goes on in bytes. 8192 passes, while
        // 8000 is no power of two and throws.
        if (rule.kind == Kind::ramBytes && !RamShiftCount(value)) {
            DoesNotFit(key, value, "0, or a power of two from 128 to 2097152", " bytes");
        }
        // For a RAM size the header field is a shift count, which cannot be compared with bytes,
        // so the limit is applied to number rows only.
        std::uint32_t limit = FieldLimit(Nes20HeaderField(rule.field), HeaderVersion::nes20);
        if (rule.kind == Kind::number && value > limit) {
            DoesNotFit(key, value, "0 to " + std::to_string(limit));
        }
        if (rule.field == Nes20Field::consoleType) {
            values.consoleType = static_cast<std::uint32_t>(value);
        } else {
            values.fields.emplace_back(Nes20HeaderField(rule.field), value);
        }
    }
    // These failures are built but not thrown, each paired with the console type that would avoid
    // it. A field that is absent or 0 needs no console type and adds no entry.
    for (auto [field, needed] : consoleFields) {
        const std::optional<Nes20Number>& read = panel[field];
        if (std::uint64_t value = read ? *read->number.whole : 0; value != 0) {
            values.consoleNeeds.emplace_back(
                needed, Overflow(KeyText(Nes20FieldKey(field), value) + " needs CONSOLE " +
                                     std::to_string(needed),
                                 {Nes20FieldKey(field), value, FieldRefusal::Why::needsConsole,
                                  std::to_string(needed)}));
        }
    }
    return values;
}

// The edited flag is tested before the value is dereferenced, so a loaded text that failed to
// convert does not throw here. An edited SUB 0 passes and SUB 1 throws; an edited TIMING 1 passes
// and TIMING 2 throws; an edited PRGSIZE throws whatever its value.
void RefuseEditedNes20Fields(const PanelValues& panel) {
    for (const Nes20Rule& rule : nes20Rules) {
        const std::optional<Nes20Number>& read = panel[rule.field];
        if (!read || !read->edited) {
            continue;
        }
        // A size in bytes would go unwritten beside the count of units, even 0.
        if (std::uint64_t value = *read->number.whole;
            (value != 0 || rule.kind == Kind::romBytes) && !InesHolds(rule.field, value)) {
            NeedsNes20(Nes20FieldKey(rule.field), value);
        }
    }
}

// Starts from zeros and fills the counts, the TV-system bit and finally offsets 6 and 7, so an
// offset not written here stays 0.
HeaderBytes InesHeader(const PanelValues& panel) {
    constexpr HeaderVersion ines = HeaderVersion::ines;
    HeaderBytes header{};
    std::uint64_t mapper = *panel.mapper.whole;
    if (mapper > FieldLimit(HeaderField::mapper, ines)) {
        NeedsNes20("MAP", mapper);
    }
    for (auto [field, bytes, unit] :
         {std::tuple{HeaderField::prgRom, Nes20Field::prgSize, prgRomUnit},
          std::tuple{HeaderField::chrRom, Nes20Field::chrSize, chrRomUnit}}) {
        const PanelNumber& count = field == HeaderField::prgRom ? panel.prg : panel.chr;
        std::uint64_t units = 0;
        if (const std::optional<Nes20Number>& read = panel[bytes]) {
            std::uint64_t size = *read->number.whole;
            // Both the remainder and the quotient must pass. With a unit of 16384, 32768 bytes
            // become 2 units, but 24576 leaves a remainder of 8192 and needs NES 2.0.
            units = size / unit;
            if (size % unit != 0 || units > FieldLimit(field, ines)) {
                NeedsNes20(Nes20FieldKey(bytes), size);
            }
        } else {
            units = *count.whole;
            if (units > FieldLimit(field, ines)) {
                NeedsNes20(count.key.c_str(), units);
            }
        }
        SetFieldValue(header, field, static_cast<std::uint32_t>(units), ines);
    }
    for (const Nes20Rule& rule : nes20Rules) {
        const std::optional<Nes20Number>& read = panel[rule.field];
        if (!read || rule.kind == Kind::romBytes) {
            continue;
        }
        // The Vs. and extended types a load brought need a console type, which fails first.
        bool consoleField =
            std::any_of(consoleFields.begin(), consoleFields.end(),
                        [&](const auto& entry) { return entry.first == rule.field; });
        if (consoleField && !read->edited) {
            continue;
        }
        std::uint64_t value = *read->number.whole;
        // This test comes first so that timing 0 or 1 is stored, not refused as a nonzero field.
        // Otherwise a loaded MISC 1 matches neither branch and is dropped, while a loaded SUB 1 or
        // an edited MISC 1 throws.
        if (InesHolds(rule.field, value)) {
            SetFieldValue(header, HeaderField::inesTvSystem, static_cast<std::uint32_t>(value),
                          ines);
        } else if (value != 0 && (rule.gameNeeds || read->edited)) {
            NeedsNes20(Nes20FieldKey(rule.field), value);
        }
    }
    // The limit check above keeps the mapper within 255, so the cast cannot overflow and the hex
    // text has at most two digits. Mapper 10 gives "A", padded to "0A"; with flag digit "1",
    // offset 6 becomes 0xA1 and offset 7 becomes 0x00.
    MapperBytes bytes =
        SplitMapper(MapperDigits(HexText(static_cast<std::int32_t>(mapper))), panel.flagDigit);
    header[flags6Offset] = bytes.offset6;
    header[flags7Offset] = bytes.offset7;
    return header;
}

// An edited timing of 2 or more also gives nothing here; RefuseEditedNes20Fields is what throws
// for it.
std::optional<std::uint32_t> EditedInesTvSystem(const PanelValues& panel) {
    const std::optional<Nes20Number>& timing = panel[Nes20Field::timing];
    if (!timing || !timing->edited || !InesHolds(Nes20Field::timing, *timing->number.whole)) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(*timing->number.whole);
}

std::vector<std::string> DroppedNes20Fields(const PanelValues& panel) {
    std::vector<std::string> dropped;
    if (panel.format != PanelFormat::ines) {
        return dropped;
    }
    for (const Nes20Rule& rule : nes20Rules) {
        const std::optional<Nes20Number>& read = panel[rule.field];
        // Mirrors the branch of InesHeader that neither writes nor throws, so the two conditions
        // must change together. Edited values are left out because InesHeader refuses them when
        // they are not 0.
        if (read && !rule.gameNeeds && !read->edited) {
            if (std::uint64_t value = *read->number.whole; value != 0) {
                dropped.push_back(KeyText(Nes20FieldKey(rule.field), value));
            }
        }
    }
    return dropped;
}

}  // namespace ombrix
