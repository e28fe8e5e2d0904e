#include "rom/load_header.h"

#include <array>
#include <cstdint>
#include <span>

#include "core/field_panel.h"
#include "core/file_handle.h"
#include "core/flag_nibble.h"
#include "core/header_bytes.h"
#include "core/prompts.h"
#include "rom/no_rom_chosen.h"

namespace ombrix {

namespace {

// The iNES fields of offsets 4 to 7 into the panel, in the order the fields
// are assigned. The other offsets are not read.
void ShowFields(FieldPanel& panel, const HeaderBytes& header) {
    JoinedMapper joined = JoinMapper(header[flags6Offset], header[flags7Offset]);
    panel.SetMapper(joined.mapper);
    ApplyFlagNibble(panel, joined.flagDigit);
    ShowChrCount(panel, static_cast<std::uint8_t>(
                            FieldValue(header, HeaderField::chrRom, HeaderVersion::ines)));
    ShowPrgCount(panel, static_cast<std::uint8_t>(
                            FieldValue(header, HeaderField::prgRom, HeaderVersion::ines)));
}

}  // namespace

void LoadHeader(FieldPanel& panel, const std::string& path, FileSystem& files) {
    HeaderBytes header{};
    FileHandle file = FileHandle::OpenForReading(path, files);
    file.ReadAt(prgOffset, std::span(header).subspan<prgOffset, fieldBytesSize>());
    file.Close();
    ShowFields(panel, header);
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
    ShowFields(panel, header);
    return DescribeHeader(header, file.size());
}

}  // namespace ombrix
