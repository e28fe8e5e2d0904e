#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "core/ines_signature.h"

namespace ombrix {

// The 16 bytes at the start of an iNES file: where each field sits, which
// format the bytes are in, and what every field holds. Nothing else in the
// program knows an offset, a bit or a unit size of the header.
constexpr std::size_t headerSize = 16;
using HeaderBytes = std::array<std::uint8_t, headerSize>;

// Byte offsets.
constexpr std::size_t signatureOffset = 0;
constexpr std::size_t prgOffset = 4;           // PRG ROM size, low byte
constexpr std::size_t chrOffset = 5;           // CHR ROM size, low byte
constexpr std::size_t flags6Offset = 6;        // mapper bits 0 to 3, the flag nibble
constexpr std::size_t flags7Offset = 7;        // mapper bits 4 to 7, format marker, console
constexpr std::size_t tailOffset = 8;          // offsets 8 to 15, zero in a clean header
constexpr std::size_t inesPaddingOffset = 12;  // offsets 12 to 15, zero in any iNES header
// The four bytes at prgOffset that a header write without cleaning puts back.
constexpr std::size_t fieldBytesSize = 4;

// Unit sizes in bytes.
constexpr std::uint64_t prgRomUnit = 16 * 1024;
constexpr std::uint64_t chrRomUnit = 8 * 1024;
constexpr std::uint64_t trainerSize = 512;
// The unit of the iNES PRG-RAM count, and the PRG-RAM an iNES reader assumes
// when the header says nothing; an iNES reader assumes as much CHR-RAM
// without CHR ROM.
constexpr std::uint64_t inesRamUnit = 8 * 1024;

// The formats a header can be in.
enum class HeaderVersion {
    archaicInes,  // bytes 7 to 15 may hold anything (a ripper's name, say)
    ines,         // iNES 1.0: bytes 7 to 10 are flags, 11 to 15 zero
    nes20,        // NES 2.0: every byte is a field
};

// Every field the header bytes can hold. Sizes of ROM are raw values here;
// PrgRomSize and ChrRomSize give them in bytes.
enum class HeaderField {
    prgRom,             // count of 16 KiB units; NES 2.0: 12 bits, 0xF.. the exponent form
    chrRom,             // count of 8 KiB units; NES 2.0 likewise
    verticalMirroring,  // set: vertical, clear: horizontal
    battery,            // battery-backed PRG-RAM
    trainer,            // 512 bytes of trainer before the PRG ROM
    fourScreen,         // four-screen VRAM (alternative nametables)
    mapper,             // 8 bits in iNES, 12 in NES 2.0, 4 in archaic iNES
    vsUnisystem,        // iNES: a Vs. System game
    playChoice10,       // iNES: a PlayChoice-10 game
    formatMarker,       // 2 in NES 2.0, 0 in iNES; 1 marks an archaic header
    inesPrgRam,         // iNES: PRG-RAM in 8 KiB units, 0 for the assumed 8 KiB
    inesTvSystem,       // iNES: 1 for PAL
    consoleType,        // NES 2.0: 0 NES, 1 Vs. System, 2 PlayChoice-10, 3 extended
    submapper,          // NES 2.0
    prgRamShift,        // NES 2.0: 64 << shift bytes, 0 for none; see RamSize
    prgNvramShift,
    chrRamShift,
    chrNvramShift,
    timing,               // NES 2.0: 0 NTSC, 1 PAL, 2 multiple regions, 3 Dendy
    vsPpu,                // NES 2.0, console type 1: the Vs. PPU
    vsHardware,           // NES 2.0, console type 1: the Vs. hardware type
    extendedConsoleType,  // NES 2.0, console type 3: the console type from 3 up
    miscRoms,             // NES 2.0: how many miscellaneous ROMs follow the CHR ROM
    expansionDevice,      // NES 2.0: the default expansion device
};
constexpr std::size_t headerFieldCount = static_cast<std::size_t>(HeaderField::expansionDevice) + 1;

// The formats a row of the field table holds in, one bit for each.
constexpr std::uint8_t VersionBit(HeaderVersion version) {
    return static_cast<std::uint8_t>(1u << static_cast<unsigned>(version));
}
constexpr std::uint8_t onlyInes = VersionBit(HeaderVersion::ines);
constexpr std::uint8_t onlyNes20 = VersionBit(HeaderVersion::nes20);
constexpr std::uint8_t inesAndNes20 = onlyInes | onlyNes20;
constexpr std::uint8_t everyVersion = inesAndNes20 | VersionBit(HeaderVersion::archaicInes);

// One run of bits of one field: the bits `mask` of the byte at `offset` are
// bits `valueShift` and up of the field's value. A field of several rows is
// the sum of them. Decoding reads the table; encoding can write it back.
struct FieldBits {
    HeaderField field;
    std::uint8_t offset;
    std::uint8_t mask;
    std::uint8_t valueShift;
    std::uint8_t versions;  // VersionBit of each format the row holds in
    // The console type the row needs (the bits of byte 13 mean one thing for a
    // Vs. System, another for the extended types); -1 for any.
    std::int8_t consoleType;
    const char* meaning;
};

constexpr std::int8_t anyConsole = -1;
constexpr std::int8_t vsSystemConsole = 1;
constexpr std::int8_t extendedConsole = 3;

constexpr std::array<FieldBits, 28> headerFieldTable{{
    {HeaderField::prgRom, prgOffset, 0xFF, 0, everyVersion, anyConsole, "PRG ROM size, low byte"},
    {HeaderField::prgRom, 9, 0x0F, 8, onlyNes20, anyConsole, "PRG ROM size, high nibble"},
    {HeaderField::chrRom, chrOffset, 0xFF, 0, everyVersion, anyConsole, "CHR ROM size, low byte"},
    {HeaderField::chrRom, 9, 0xF0, 8, onlyNes20, anyConsole, "CHR ROM size, high nibble"},
    {HeaderField::verticalMirroring, flags6Offset, 0x01, 0, everyVersion, anyConsole,
     "vertical mirroring"},
    {HeaderField::battery, flags6Offset, 0x02, 0, everyVersion, anyConsole, "battery"},
    {HeaderField::trainer, flags6Offset, 0x04, 0, everyVersion, anyConsole, "trainer"},
    {HeaderField::fourScreen, flags6Offset, 0x08, 0, everyVersion, anyConsole, "four-screen VRAM"},
    {HeaderField::mapper, flags6Offset, 0xF0, 0, everyVersion, anyConsole, "mapper bits 0 to 3"},
    {HeaderField::mapper, flags7Offset, 0xF0, 4, inesAndNes20, anyConsole, "mapper bits 4 to 7"},
    {HeaderField::mapper, 8, 0x0F, 8, onlyNes20, anyConsole, "mapper bits 8 to 11"},
    {HeaderField::vsUnisystem, flags7Offset, 0x01, 0, onlyInes, anyConsole, "Vs. Unisystem"},
    {HeaderField::playChoice10, flags7Offset, 0x02, 0, onlyInes, anyConsole, "PlayChoice-10"},
    {HeaderField::formatMarker, flags7Offset, 0x0C, 0, everyVersion, anyConsole, "format marker"},
    {HeaderField::inesPrgRam, 8, 0xFF, 0, onlyInes, anyConsole, "PRG-RAM in 8 KiB units"},
    {HeaderField::inesTvSystem, 9, 0x01, 0, onlyInes, anyConsole, "TV system"},
    {HeaderField::consoleType, flags7Offset, 0x03, 0, onlyNes20, anyConsole, "console type"},
    {HeaderField::submapper, 8, 0xF0, 0, onlyNes20, anyConsole, "submapper"},
    {HeaderField::prgRamShift, 10, 0x0F, 0, onlyNes20, anyConsole, "PRG-RAM shift count"},
    {HeaderField::prgNvramShift, 10, 0xF0, 0, onlyNes20, anyConsole, "PRG-NVRAM shift count"},
    {HeaderField::chrRamShift, 11, 0x0F, 0, onlyNes20, anyConsole, "CHR-RAM shift count"},
    {HeaderField::chrNvramShift, 11, 0xF0, 0, onlyNes20, anyConsole, "CHR-NVRAM shift count"},
    {HeaderField::timing, 12, 0x03, 0, onlyNes20, anyConsole, "CPU/PPU timing"},
    {HeaderField::vsPpu, 13, 0x0F, 0, onlyNes20, vsSystemConsole, "Vs. PPU type"},
    {HeaderField::vsHardware, 13, 0xF0, 0, onlyNes20, vsSystemConsole, "Vs. hardware type"},
    {HeaderField::extendedConsoleType, 13, 0x0F, 0, onlyNes20, extendedConsole,
     "extended console type"},
    {HeaderField::miscRoms, 14, 0x03, 0, onlyNes20, anyConsole, "miscellaneous ROMs"},
    {HeaderField::expansionDevice, 15, 0x3F, 0, onlyNes20, anyConsole, "default expansion device"},
}};

// What each field is called where a failure names it.
constexpr std::array<const char*, headerFieldCount> headerFieldNames{
    "PRG ROM size",
    "CHR ROM size",
    "vertical mirroring",
    "battery",
    "trainer",
    "four-screen VRAM",
    "mapper",
    "Vs. Unisystem",
    "PlayChoice-10",
    "format marker",
    "iNES PRG-RAM",
    "iNES TV system",
    "console type",
    "submapper",
    "PRG-RAM shift count",
    "PRG-NVRAM shift count",
    "CHR-RAM shift count",
    "CHR-NVRAM shift count",
    "timing",
    "Vs. PPU type",
    "Vs. hardware type",
    "extended console type",
    "miscellaneous ROMs",
    "default expansion device",
};
constexpr const char* FieldName(HeaderField field) {
    return headerFieldNames[static_cast<std::size_t>(field)];
}

// The format marker values (bits 2 and 3 of byte 7).
constexpr std::uint32_t nes20Marker = 2;
constexpr std::uint32_t archaicMarker = 1;

// The value of `field` as a header of `version` holds it; 0 for a field the
// format does not have.
std::uint32_t FieldValue(const HeaderBytes& header, HeaderField field, HeaderVersion version);

// Whether a header of `version` has `field`: a row of the field table for
// the format and, where the row needs one, for the header's console type.
bool HoldsField(const HeaderBytes& header, HeaderField field, HeaderVersion version);

// Every field at once.
class HeaderFields {
  public:
    HeaderFields(const HeaderBytes& header, HeaderVersion version);
    std::uint32_t operator[](HeaderField field) const {
        return values_[static_cast<std::size_t>(field)];
    }

  private:
    std::array<std::uint32_t, headerFieldCount> values_{};
};

// The low nibble of byte 6: the mirroring, battery, trainer and four-screen bits.
std::uint8_t FlagNibble(const HeaderBytes& header);

// Bits 2 and 3 of byte 7 read binary 10. A header write must know this of
// the bytes it replaces whatever the file's size says.
bool HasNes20Marker(const HeaderBytes& header);

// Bytes 12 to 15 are all zero.
bool PaddingIsClear(const HeaderBytes& header);

// ROM sizes in bytes. NES 2.0 sizes of the exponent form beyond 64 bits, and
// every sum of sizes here, saturate at the largest 64-bit value.
std::uint64_t PrgRomSize(const HeaderBytes& header, HeaderVersion version);
std::uint64_t ChrRomSize(const HeaderBytes& header, HeaderVersion version);
// 16, the trainer and the PRG and CHR ROM: the file size the header declares,
// miscellaneous ROMs aside.
std::uint64_t DeclaredFileSize(const HeaderBytes& header, HeaderVersion version);
// A NES 2.0 RAM size from its shift count (0 to 15): 0 for 0, else 64 << shift
// bytes.
std::uint64_t RamSize(std::uint32_t shiftCount);

// The largest value `field` holds in a header of `version`: every bit its
// rows give it, whatever console type they need.
constexpr std::uint32_t FieldLimit(HeaderField field, HeaderVersion version) {
    std::uint32_t bits = 0;
    for (const FieldBits& row : headerFieldTable) {
        if (row.field == field && (row.versions & VersionBit(version)) != 0) {
            unsigned low = static_cast<unsigned>(std::countr_zero(row.mask));
            bits |= static_cast<std::uint32_t>(row.mask >> low) << row.valueShift;
        }
    }
    return bits;
}

// NES 2.0 ROM size fields from this raw value up are the exponent form, not a count.
constexpr std::uint32_t romExponentForm = 0xF00;

// The largest ROM size `field` (prgRom or chrRom) holds as a count of units.
constexpr std::uint32_t LargestRomCount(HeaderField field, HeaderVersion version) {
    std::uint32_t limit = FieldLimit(field, version);
    return version == HeaderVersion::nes20 ? std::min(limit, romExponentForm - 1) : limit;
}

// Writes `value` into the bits of `field` as a header of `version` holds it,
// every other bit as it was, so reserved bits and the fields not written
// survive. Rows that need another console type than the header holds are not
// written. Throws Overflow, naming the field, for a value with bits the
// header cannot hold there.
void SetFieldValue(HeaderBytes& header, HeaderField field, std::uint32_t value,
                   HeaderVersion version);

// The NES 2.0 raw size field for a ROM of `bytes` bytes: the count of `unit`s
// while it is a whole count below 0xF00, else the exponent form 2^E * (2M + 1);
// nothing when neither holds the size.
std::optional<std::uint32_t> RomSizeField(std::uint64_t bytes, std::uint64_t unit);
// Writes the PRG or CHR ROM size of an NES 2.0 header in bytes. A header that
// already says this size keeps its form. Throws Overflow naming the field
// when neither form holds the size.
void SetRomSize(HeaderBytes& header, HeaderField field, std::uint64_t bytes);

// The NES 2.0 shift count for a RAM of `bytes` bytes: 0 for none, else
// 64 << shift bytes, from 128 bytes to 2 MiB; nothing for any other size.
std::optional<std::uint32_t> RamShiftCount(std::uint64_t bytes);
// Writes a RAM size of an NES 2.0 header in bytes into one of the four shift
// fields; throws Overflow naming the field for a size no shift count holds.
void SetRamSize(HeaderBytes& header, HeaderField field, std::uint64_t bytes);

// The format of the header of a file of `fileSize` bytes: NES 2.0 when the
// marker says so and the sizes it declares fit in the file, iNES when the
// marker is clear and bytes 12 to 15 are zero, archaic iNES otherwise.
HeaderVersion VersionOf(const HeaderBytes& header, std::uint64_t fileSize);

// `header` with the signature at offsets 0 to 3, everything else kept.
constexpr HeaderBytes SignedHeader(HeaderBytes header) {
    for (std::size_t i = 0; i < inesSignature.size(); ++i) {
        header[signatureOffset + i] = inesSignature[i];
    }
    return header;
}

// `header` as cleaning leaves it: the signature at offsets 0 to 3, offsets 4
// to 7 kept, zeros at offsets 8 to 15.
constexpr HeaderBytes CleanedHeader(HeaderBytes header) {
    header = SignedHeader(header);
    for (std::size_t offset = tailOffset; offset < headerSize; ++offset) {
        header[offset] = 0;
    }
    return header;
}

// What cleaning leaves of a header: a header marked NES 2.0 has no junk to
// clear, every byte is a field, so only its signature is rewritten; any other
// is CleanedHeader.
HeaderBytes CleanedKeepingNes20(const HeaderBytes& header);

}  // namespace ombrix
