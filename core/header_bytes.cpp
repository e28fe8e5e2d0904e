#include "core/header_bytes.h"

#include <algorithm>
#include <bit>
#include <limits>

namespace ombrix {
namespace {

constexpr std::uint64_t saturated = std::numeric_limits<std::uint64_t>::max();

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
    return static_cast<std::uint32_t>((header[row.offset] & row.mask) >> low) << row.valueShift;
}

std::uint64_t SaturatingProduct(std::uint64_t a, std::uint64_t b) {
    return b != 0 && a > saturated / b ? saturated : a * b;
}

std::uint64_t SaturatingSum(std::uint64_t a, std::uint64_t b) {
    return a > saturated - b ? saturated : a + b;
}

// A ROM size from its raw field: a count of units, or in NES 2.0, when the
// high nibble is 0xF, 2 to the power E times (2 M + 1) bytes from the low
// byte EEEEEEMM.
std::uint64_t RomSize(std::uint32_t raw, HeaderVersion version, std::uint64_t unit) {
    if (version != HeaderVersion::nes20 || (raw >> 8) != 0x0F) {
        return SaturatingProduct(raw, unit);
    }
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
        value |= RowValue(header, row);
    }
    return value;
}

HeaderFields::HeaderFields(const HeaderBytes& header, HeaderVersion version) {
    for (std::size_t field = 0; field < headerFieldCount; ++field) {
        values_[field] = FieldValue(header, static_cast<HeaderField>(field), version);
    }
}

std::uint8_t FlagNibble(const HeaderBytes& header) {
    std::uint8_t mask = 0;
    for (const FieldBits& row : headerFieldTable) {
        if (row.offset == flags6Offset &&
            (row.field == HeaderField::verticalMirroring || row.field == HeaderField::battery ||
             row.field == HeaderField::trainer || row.field == HeaderField::fourScreen)) {
            mask |= row.mask;
        }
    }
    return header[flags6Offset] & mask;
}

bool HasNes20Marker(const HeaderBytes& header) {
    return FieldValue(header, HeaderField::formatMarker, HeaderVersion::nes20) == nes20Marker;
}

bool PaddingIsClear(const HeaderBytes& header) {
    return std::all_of(header.begin() + inesPaddingOffset, header.end(),
                       [](std::uint8_t b) { return b == 0; });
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
    return SaturatingSum(SaturatingSum(headerSize + trainer, PrgRomSize(header, version)),
                         ChrRomSize(header, version));
}

std::uint64_t RamSize(std::uint32_t shiftCount) {
    constexpr std::uint64_t smallest = 64;
    return shiftCount == 0 ? 0 : smallest << shiftCount;
}

HeaderVersion VersionOf(const HeaderBytes& header, std::uint64_t fileSize) {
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
