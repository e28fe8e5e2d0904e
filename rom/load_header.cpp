#include "rom/load_header.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "core/file_handle.h"
#include "core/header_bytes.h"
#include "core/prompts.h"
#include "panel/field_panel.h"
#include "panel/flag_nibble.h"
#include "rom/no_rom_chosen.h"

namespace ombrix {

namespace {

std::string Decimal(std::uint64_t value) {
    return std::to_string(value);
}

// A ROM size as a count of units when it is one, else in bytes. A count the
// header does not hold as one (the exponent form) goes on as a count too, and
// a save that leaves it keeps its form.
void ShowRomSize(FieldPanel& panel, PanelField count, Nes20Field bytes, std::uint64_t size,
                 std::uint64_t unit) {
    HeaderField field = count == PanelField::prg ? HeaderField::prgRom : HeaderField::chrRom;
    if (size % unit == 0 && size / unit <= LargestRomCount(field, HeaderVersion::nes20)) {
        panel.SetText(count, Decimal(size / unit));
        return;
    }
    panel.SetText(count, "");
    panel.SetNes20(bytes, Decimal(size), false);
}

// The fields only NES 2.0 has; the Vs. and extended console types only where
// the console type gives byte 13 that meaning.
void ShowNes20Fields(FieldPanel& panel, const HeaderBytes& header) {
    HeaderFields fields(header, HeaderVersion::nes20);
    auto show = [&](Nes20Field field, std::uint64_t value) {
        panel.SetNes20(field, Decimal(value), false);
    };
    show(Nes20Field::submapper, fields[HeaderField::submapper]);
    show(Nes20Field::prgRam, RamSize(fields[HeaderField::prgRamShift]));
    show(Nes20Field::prgNvram, RamSize(fields[HeaderField::prgNvramShift]));
    show(Nes20Field::chrRam, RamSize(fields[HeaderField::chrRamShift]));
    show(Nes20Field::chrNvram, RamSize(fields[HeaderField::chrNvramShift]));
    std::uint32_t console = fields[HeaderField::consoleType];
    show(Nes20Field::consoleType, console);
    if (console == vsSystemConsole) {
        show(Nes20Field::vsPpu, fields[HeaderField::vsPpu]);
        show(Nes20Field::vsHardware, fields[HeaderField::vsHardware]);
    }
    if (console == extendedConsole) {
        show(Nes20Field::extendedConsoleType, fields[HeaderField::extendedConsoleType]);
    }
    show(Nes20Field::timing, fields[HeaderField::timing]);
    show(Nes20Field::miscRoms, fields[HeaderField::miscRoms]);
    show(Nes20Field::expansionDevice, fields[HeaderField::expansionDevice]);
}

// The fields of offsets 4 to 15 into the panel, in the order the fields are
// assigned: a header marked NES 2.0 gives its 12-bit mapper, its sizes and
// the NES 2.0 fields; any other gives the iNES fields of offsets 4 to 7.
void ShowFields(FieldPanel& panel, const HeaderBytes& header, const std::string& path) {
    bool nes20 = HasNes20Marker(header);
    JoinedMapper joined = JoinMapper(header[flags6Offset], header[flags7Offset]);
    panel.SetMapper(nes20 ? Decimal(FieldValue(header, HeaderField::mapper, HeaderVersion::nes20))
                          : joined.mapper);
    ApplyFlagNibble(panel, joined.flagDigit);
    for (std::size_t field = 0; field < nes20FieldCount; ++field) {
        panel.UnsetNes20(static_cast<Nes20Field>(field));
    }
    if (nes20) {
        ShowRomSize(panel, PanelField::chrs, Nes20Field::chrSize,
                    ChrRomSize(header, HeaderVersion::nes20), chrRomUnit);
        ShowRomSize(panel, PanelField::prg, Nes20Field::prgSize,
                    PrgRomSize(header, HeaderVersion::nes20), prgRomUnit);
        ShowNes20Fields(panel, header);
    } else {
        ShowChrCount(panel, static_cast<std::uint8_t>(
                                FieldValue(header, HeaderField::chrRom, HeaderVersion::ines)));
        ShowPrgCount(panel, static_cast<std::uint8_t>(
                                FieldValue(header, HeaderField::prgRom, HeaderVersion::ines)));
    }
    panel.SetFormat(PanelFormat::asLoaded);
    panel.SetLoadedNes20(nes20);
    panel.SetFieldsFrom(path);
}

}  // namespace

void LoadHeader(FieldPanel& panel, const std::string& path, FileSystem& files) {
    HeaderBytes header{};
    FileHandle file = FileHandle::OpenForReading(path, files);
    file.ReadAt(prgOffset, std::span(header).subspan<prgOffset>());
    file.Close();
    ShowFields(panel, header, path);
}

std::optional<HeaderReport> LoadCommand(FieldPanel& panel, Prompts& prompts, FileSystem& files) {
    panel.SetRomPath(
        prompts.ChooseFile(ChooserMode::open, romChooserFilter, romChooserInitialName));
    if (NoRomChosen(panel.romPath())) {
        return std::nullopt;
    }
    // One open for the fields and for what the window reports of the file.
    HeaderBytes header{};
    FileHandle file = FileHandle::OpenForReading(panel.romPath(), files);
    file.ReadAt(signatureOffset, header);
    file.Close();
    ShowFields(panel, header, panel.romPath());
    return DescribeHeader(header, file.size());
}

}  // namespace ombrix
