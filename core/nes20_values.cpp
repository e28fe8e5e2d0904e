#include "core/nes20_values.h"

#include "core/failure.h"

namespace ombrix {
namespace {

constexpr HeaderVersion nes20 = HeaderVersion::nes20;

bool IsRamSize(HeaderField field) {
    using enum HeaderField;
    return field == prgRamShift || field == prgNvramShift || field == chrRamShift ||
           field == chrNvramShift;
}

}  // namespace

HeaderBytes Nes20Header(const Nes20Values& values, HeaderBytes target) {
    using enum HeaderField;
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
    // The flag nibble is the low nibble of byte 6 in either format.
    HeaderBytes flags{};
    flags[flags6Offset] = values.flagNibble;
    for (HeaderField flag : {verticalMirroring, battery, trainer, fourScreen}) {
        SetFieldValue(header, flag, FieldValue(flags, flag, nes20), nes20);
    }
    SetRomSize(header, prgRom, values.prgBytes);
    SetRomSize(header, chrRom, values.chrBytes);

    std::uint32_t console = FieldValue(header, consoleType, nes20);
    if (values.consoleType && *values.consoleType != console) {
        // What byte 13 said for the old console type means nothing for the new one.
        for (HeaderField byte13 : {vsPpu, vsHardware, extendedConsoleType}) {
            SetFieldValue(header, byte13, 0, nes20);
        }
        console = *values.consoleType;
        SetFieldValue(header, consoleType, console, nes20);
    }
    for (const auto& [needed, failure] : values.consoleNeeds) {
        if (console != needed) {
            throw failure;
        }
    }
    for (auto [field, value] : values.fields) {
        if (IsRamSize(field)) {
            SetRamSize(header, field, value);
        } else {
            SetFieldValue(header, field, static_cast<std::uint32_t>(value), nes20);
        }
    }
    return header;
}

}  // namespace ombrix
