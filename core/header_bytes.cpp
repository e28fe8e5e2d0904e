/*
 * Decodes and rewrites the 16 header bytes by walking headerFieldTable, whose rows say where the
 * bits of a field sit. FieldValue gathers a field from the rows that hold in the given format, and
 * the size functions, HeaderFields and VersionOf build on it. SetFieldValue is the way back;
 * SetRomSize and SetRamSize first turn a byte count into the raw value it takes. The same bytes
 * read differently in each format, so the format has to be settled, as VersionOf does, before
 * fields are read.
 */
#include "core/header_bytes.h"

#include <algorithm>
#include <bit>

#include "core/failure.h"
#include "core/saturating.h"

namespace ombrix {
namespace {

// Checked while compiling: a field without a row would otherwise read as 0 with no failure. The
// count rests on expansionDevice being the last enumerator, so a new field goes before it.
constexpr bool EveryFieldHasARow() {
    for (std::size_t field = 0; field < headerFieldCount; ++field) {
        if (std::none_of(headerFieldTable.begin(), headerFieldTable.end(),
                         [&](const FieldBits& row) {
                             return static_cast<std::size_t>(row.field) == field;
                         })) {
            return false;
        }
    }
    return true;
}
static_assert(EveryFieldHasARow());

std::uint32_t RowValue(const HeaderBytes& header, const FieldBits& row) {
    unsigned low = static_cast<unsigned>(std::countr_zero(row.mask));
    // The mask brings the bits down to bit 0, then valueShift lifts them to their place in the
    // value: 0x40 in byte 7 under the mapper mask 0xF0 becomes 4, then 4 << 4 = 64.
    return static_cast<std::uint32_t>((header[row.offset] & row.mask) >> low) << row.valueShift;
}

bool RowHolds(const FieldBits& row, HeaderField field, HeaderVersion version) {
    return row.field == field && (row.versions & VersionBit(version)) != 0;
}

// `row` holds `field` in a header of `version` whose console type is `console`.
bool RowApplies(const FieldBits& row, HeaderField field, HeaderVersion version,
                std::uint32_t console) {
    return RowHolds(row, field, version) &&
           (row.consoleType == anyConsole ||
            console == static_cast<std::uint32_t>(row.consoleType));
}

// The bits of a field's value that `row` holds.
std::uint32_t RowValueMask(const FieldBits& row) {
    unsigned low = static_cast<unsigned>(std::countr_zero(row.mask));
    return static_cast<std::uint32_t>(row.mask >> low) << row.valueShift;
}

std::string FitText(HeaderField field, std::uint64_t value, const std::string& why) {
    return std::string(FieldName(field)) + " " + std::to_string(value) + " " + why;
}

// A ROM size from its raw field: a count of units, or in NES 2.0, when the
// high nibble is 0xF, 2 to the power E times (2 M + 1) bytes from the low
// byte EEEEEEMM.
std::uint64_t RomSize(std::uint32_t raw, HeaderVersion version, std::uint64_t unit) {
    if (version != HeaderVersion::nes20 || (raw >> 8) != 0x0F) {
        return SaturatingProduct(raw, unit);
    }
    // The unit plays no part in this form. Raw 0xF45 has the low byte 0x45, so E is 17 and M is 1:
    // 131072 * 3 = 393216 bytes. E has six bits, so the shift stays below 64.
    unsigned exponent = (raw & 0xFF) >> 2;
    std::uint64_t multiplier = (raw & 0x03u) * 2 + 1;
    return SaturatingProduct(std::uint64_t{1} << exponent, multiplier);
}

}  // namespace

std::uint32_t FieldValue(const HeaderBytes& header, HeaderField field, HeaderVersion version) {
    std::uint32_t value = 0;
    for (const FieldBits& row : headerFieldTable) {
        if (row.field != field || (row.versions & VersionBit(version)) == 0) {
            continue;
        }
        // The console type's own rows hold for any console, so this ends.
        if (row.consoleType != anyConsole &&
            FieldValue(header, HeaderField::consoleType, version) !=
                static_cast<std::uint32_t>(row.consoleType)) {
            continue;
        }
        // The rows of one field fill separate bits of its value, so OR joins them without a carry.
        value |= RowValue(header, row);
    }
    return value;
}

bool HoldsField(const HeaderBytes& header, HeaderField field, HeaderVersion version) {
    // Outside NES 2.0 this is 0, which does no harm: the rows that need a console type hold in NES
    // 2.0 alone.
    std::uint32_t console = FieldValue(header, HeaderField::consoleType, version);
    return std::any_of(headerFieldTable.begin(), headerFieldTable.end(), [&](const FieldBits& row) {
        return RowApplies(row, field, version, console);
    });
}

void SetFieldValue(HeaderBytes& header, HeaderField field, std::uint32_t value,
                   HeaderVersion version) {
    std::uint32_t limit = FieldLimit(field, version);
    // The limit is 0 for a field the format lacks, so there a nonzero value throws and 0 changes
    // nothing. This check comes before any write, so the header is untouched when it throws.
    if ((value & ~limit) != 0) {
        throw Overflow(FitText(field, value,
                               "does not fit in the header (0 to " + std::to_string(limit) + ")"));
    }
    // The console type is read before any row is written: the field may be
    // the console type itself, whose rows need no console.
    std::uint32_t console = FieldValue(header, HeaderField::consoleType, version);
    std::uint32_t written = 0;
    for (const FieldBits& row : headerFieldTable) {
        if (!RowApplies(row, field, version, console)) {
            continue;
        }
        unsigned low = static_cast<unsigned>(std::countr_zero(row.mask));
        // The mask drops the bits that belong to other rows: a PRG ROM count of 0x123 puts 0x23 in
        // byte 4 and 1 in the low nibble of byte 9.
        auto bits = static_cast<std::uint8_t>(((value >> row.valueShift) << low) & row.mask);
        header[row.offset] = static_cast<std::uint8_t>((header[row.offset] & ~row.mask) | bits);
        written |= RowValueMask(row);
    }
    // Catches bits that fit the field but found no row for this console type: a Vs. PPU type of 5
    // passes the limit of 15, yet nothing is written when the console type is 0. A value of 0
    // passes here.
    if ((value & ~written) != 0) {
        throw Overflow(
            FitText(field, value, "needs another console type than " + std::to_string(console)));
    }
}

std::optional<std::uint32_t> RomSizeField(std::uint64_t bytes, std::uint64_t unit) {
    constexpr std::uint64_t exponentForm = romExponentForm;
    if (bytes % unit == 0 && bytes / unit < exponentForm) {
        return static_cast<std::uint32_t>(bytes / unit);
    }
    // bytes = 2^E * odd, and the odd part must be 1, 3, 5 or 7. (0 is a count.)
    auto exponent = static_cast<unsigned>(std::countr_zero(bytes));
    // With 16 KiB units, 24576 bytes is no whole count but 2^13 * 3, so E is 13, M is 1 and the
    // raw value is 0xF35.
    std::uint64_t odd = bytes >> exponent;
    if (odd > 7) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(exponentForm | exponent << 2 | (odd - 1) / 2);
}

void SetRomSize(HeaderBytes& header, HeaderField field, std::uint64_t bytes) {
    bool prg = field == HeaderField::prgRom;
    std::uint64_t unit = prg ? prgRomUnit : chrRomUnit;
    std::uint64_t now =
        prg ? PrgRomSize(header, HeaderVersion::nes20) : ChrRomSize(header, HeaderVersion::nes20);
    // One size can have two forms: 16384 bytes of PRG ROM is the count 1 and also 0xF38. Without
    // this return, writing an unchanged size would turn the second into the first.
    if (now == bytes) {
        return;
    }
    std::optional<std::uint32_t> raw = RomSizeField(bytes, unit);
    if (!raw) {
        throw Overflow(FitText(field, bytes,
                               "bytes is neither a count of " + std::to_string(unit / 1024) +
                                   " KiB units below 3840 nor 2^E times 1, 3, 5 or 7"));
    }
    SetFieldValue(header, field, *raw, HeaderVersion::nes20);
}

std::optional<std::uint32_t> RamShiftCount(std::uint64_t bytes) {
    if (bytes == 0) {
        return 0;
    }
    constexpr std::uint64_t smallest = 64;
    auto shift = static_cast<unsigned>(std::countr_zero(bytes));
    // 64 bytes (2^6) is refused because its shift count would be 0, which means no RAM. The top is
    // 2^21, shift count 15, the most a nibble holds. 8192 bytes gives 8192 / 64 = 2^7, so 7.
    if (!std::has_single_bit(bytes) || shift < 7 || shift > 6 + 15) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(std::countr_zero(bytes / smallest));
}

void SetRamSize(HeaderBytes& header, HeaderField field, std::uint64_t bytes) {
    std::optional<std::uint32_t> shift = RamShiftCount(bytes);
    if (!shift) {
        std::string named = FieldName(field);
        // The failure speaks of a size in bytes, so "PRG-RAM shift count" is cut to "PRG-RAM".
        std::string name = named.substr(0, named.find(" shift count"));
        throw Overflow(name + " " + std::to_string(bytes) +
                       " bytes is neither 0 nor a power of two from 128 to 2097152");
    }
    SetFieldValue(header, field, *shift, HeaderVersion::nes20);
}

HeaderFields::HeaderFields(const HeaderBytes& header, HeaderVersion version) {
    for (std::size_t field = 0; field < headerFieldCount; ++field) {
        // A copy taken once: later writes to the header do not show in it.
        values_[field] = FieldValue(header, static_cast<HeaderField>(field), version);
    }
}

std::uint8_t FlagNibble(const HeaderBytes& header) {
    std::uint8_t mask = 0;
    for (const FieldBits& row : headerFieldTable) {
        // Byte 6 also holds the low mapper bits, so the four flags are picked by field and not by
        // offset alone.
        if (row.offset == flags6Offset &&
            (row.field == HeaderField::verticalMirroring || row.field == HeaderField::battery ||
             row.field == HeaderField::trainer || row.field == HeaderField::fourScreen)) {
            mask |= row.mask;
        }
    }
    return header[flags6Offset] & mask;
}

bool HasNes20Marker(const HeaderBytes& header) {
    // The marker's row holds in every format, so the version passed here does not sway the answer.
    return FieldValue(header, HeaderField::formatMarker, HeaderVersion::nes20) == nes20Marker;
}

bool PaddingIsClear(const HeaderBytes& header) {
    return std::all_of(header.begin() + inesPaddingOffset, header.end(),
                       [](std::uint8_t b) { return b == 0; });
}

HeaderBytes CleanedKeepingNes20(const HeaderBytes& header) {
    return HasNes20Marker(header) ? SignedHeader(header) : CleanedHeader(header);
}

std::uint64_t PrgRomSize(const HeaderBytes& header, HeaderVersion version) {
    return RomSize(FieldValue(header, HeaderField::prgRom, version), version, prgRomUnit);
}

std::uint64_t ChrRomSize(const HeaderBytes& header, HeaderVersion version) {
    return RomSize(FieldValue(header, HeaderField::chrRom, version), version, chrRomUnit);
}

std::uint64_t DeclaredFileSize(const HeaderBytes& header, HeaderVersion version) {
    std::uint64_t trainer =
        FieldValue(header, HeaderField::trainer, version) != 0 ? trainerSize : 0;
    // Saturation matters to VersionOf: a sum that wrapped round could look small enough to fit in
    // the file.
    return SaturatingSum(SaturatingSum(headerSize + trainer, PrgRomSize(header, version)),
                         ChrRomSize(header, version));
}

std::uint64_t RamSize(std::uint32_t shiftCount) {
    constexpr std::uint64_t smallest = 64;
    return shiftCount == 0 ? 0 : smallest << shiftCount;
}

HeaderVersion VersionOf(const HeaderBytes& header, std::uint64_t fileSize) {
    // A marked header whose declared sizes exceed the file fails the iNES test below too, since
    // its marker is 2 and not 0. It ends as archaic iNES, where just the low four mapper bits are
    // read.
    if (HasNes20Marker(header) && DeclaredFileSize(header, HeaderVersion::nes20) <= fileSize) {
        return HeaderVersion::nes20;
    }
    if (FieldValue(header, HeaderField::formatMarker, HeaderVersion::ines) == 0 &&
        PaddingIsClear(header)) {
        return HeaderVersion::ines;
    }
    return HeaderVersion::archaicInes;
}

}  // namespace ombrix
