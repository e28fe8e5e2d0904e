#pragma once

#include <array>
#include <cstdint>

#include "core/header_bytes.h"
#include "panel/field_panel.h"

namespace ombrix {

// What a SET key gives its value to. Check and format rows need their exact
// value; text rows (no value) take any.
enum class SetKind : std::uint8_t { check, text, nes20Text, format };
struct SetKey {
    const char* key;
    const char* value;
    SetKind kind;
    HeaderField header;  // the header field the key's value ends up in
    PanelField field = PanelField::mapper;
    bool checked = false;
    Nes20Field nes20 = Nes20Field::submapper;
    PanelFormat format = PanelFormat::asLoaded;
};

namespace set_rows {
constexpr SetKey Check(const char* key, const char* value, HeaderField header, PanelField field,
                       bool checked) {
    return {key, value, SetKind::check, header, field, checked};
}
constexpr SetKey Text(const char* key, HeaderField header, PanelField field) {
    return {key, nullptr, SetKind::text, header, field};
}
constexpr SetKey Nes20(const char* key, HeaderField header, Nes20Field field) {
    return {key, nullptr, SetKind::nes20Text, header, PanelField::mapper, false, field};
}
constexpr SetKey Format(const char* value, PanelFormat format) {
    return {"NES2",
            value,
            SetKind::format,
            HeaderField::formatMarker,
            PanelField::mapper,
            false,
            Nes20Field::submapper,
            format};
}
}  // namespace set_rows

// Every key of SET, in the order SET tests them; the script commands, the fix
// scripts' writer and the window's NES 2.0 fields all name fields by it.
constexpr std::array<SetKey, 29> setKeys{{
    set_rows::Check("HM", "FALSE", HeaderField::verticalMirroring, PanelField::hm, false),
    set_rows::Check("HM", "TRUE", HeaderField::verticalMirroring, PanelField::hm, true),
    set_rows::Check("VM", "FALSE", HeaderField::verticalMirroring, PanelField::vm, false),
    set_rows::Check("VM", "TRUE", HeaderField::verticalMirroring, PanelField::vm, true),
    set_rows::Check("4S", "FALSE", HeaderField::fourScreen, PanelField::vram, false),
    set_rows::Check("4S", "TRUE", HeaderField::fourScreen, PanelField::vram, true),
    set_rows::Check("T", "FALSE", HeaderField::trainer, PanelField::train, false),
    set_rows::Check("T", "TRUE", HeaderField::trainer, PanelField::train, true),
    set_rows::Check("B", "FALSE", HeaderField::battery, PanelField::bat, false),
    set_rows::Check("B", "TRUE", HeaderField::battery, PanelField::bat, true),
    set_rows::Text("MAP", HeaderField::mapper, PanelField::mapper),
    set_rows::Text("PRG", HeaderField::prgRom, PanelField::prg),
    set_rows::Text("CHR", HeaderField::chrRom, PanelField::chrs),
    set_rows::Format("FALSE", PanelFormat::ines),
    set_rows::Format("TRUE", PanelFormat::nes20),
    set_rows::Nes20("SUB", HeaderField::submapper, Nes20Field::submapper),
    set_rows::Nes20("PRGRAM", HeaderField::prgRamShift, Nes20Field::prgRam),
    set_rows::Nes20("PRGNVRAM", HeaderField::prgNvramShift, Nes20Field::prgNvram),
    set_rows::Nes20("CHRRAM", HeaderField::chrRamShift, Nes20Field::chrRam),
    set_rows::Nes20("CHRNVRAM", HeaderField::chrNvramShift, Nes20Field::chrNvram),
    set_rows::Nes20("PRGSIZE", HeaderField::prgRom, Nes20Field::prgSize),
    set_rows::Nes20("CHRSIZE", HeaderField::chrRom, Nes20Field::chrSize),
    set_rows::Nes20("CONSOLE", HeaderField::consoleType, Nes20Field::consoleType),
    set_rows::Nes20("EXTCONSOLE", HeaderField::extendedConsoleType,
                    Nes20Field::extendedConsoleType),
    set_rows::Nes20("VSPPU", HeaderField::vsPpu, Nes20Field::vsPpu),
    set_rows::Nes20("VSHW", HeaderField::vsHardware, Nes20Field::vsHardware),
    set_rows::Nes20("TIMING", HeaderField::timing, Nes20Field::timing),
    set_rows::Nes20("MISC", HeaderField::miscRoms, Nes20Field::miscRoms),
    set_rows::Nes20("EXP", HeaderField::expansionDevice, Nes20Field::expansionDevice),
}};

constexpr bool EveryNes20FieldHasAKey() {
    std::size_t keys = 0;
    for (const SetKey& row : setKeys) {
        keys += row.kind == SetKind::nes20Text ? 1 : 0;
    }
    return keys == nes20FieldCount;
}
static_assert(EveryNes20FieldHasAKey());

// The key of an NES 2.0 field, also how failures name it.
constexpr const char* Nes20FieldKey(Nes20Field field) {
    for (const SetKey& row : setKeys) {
        if (row.kind == SetKind::nes20Text && row.nes20 == field) {
            return row.key;
        }
    }
    return "";
}

// The header field an NES 2.0 field's value ends up in.
constexpr HeaderField Nes20HeaderField(Nes20Field field) {
    for (const SetKey& row : setKeys) {
        if (row.kind == SetKind::nes20Text && row.nes20 == field) {
            return row.header;
        }
    }
    return HeaderField::formatMarker;
}

// The key of a text or check field of the panel.
constexpr const char* PanelFieldKey(PanelField field) {
    for (const SetKey& row : setKeys) {
        if ((row.kind == SetKind::text || row.kind == SetKind::check) && row.field == field) {
            return row.key;
        }
    }
    return "";
}

// The first key that takes a number for `header`: PRG before PRGSIZE.
constexpr const char* NumberKeyOf(HeaderField header) {
    for (const SetKey& row : setKeys) {
        if ((row.kind == SetKind::text || row.kind == SetKind::nes20Text) && row.header == header) {
            return row.key;
        }
    }
    return "";
}

}  // namespace ombrix
