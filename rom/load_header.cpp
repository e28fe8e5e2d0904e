#include "rom/load_header.h"

#include <array>
#include <cstdint>
#include <span>

#include "core/field_panel.h"
#include "core/file_handle.h"
#include "core/flag_nibble.h"
#include "core/prompts.h"
#include "rom/header_layout.h"
#include "rom/no_rom_chosen.h"

namespace ombrix {

namespace {

// Offsets 4 to 7 (PRG count, CHR count, offsets 6 and 7) into the panel,
// in the order the fields are assigned.
void ShowFields(FieldPanel& panel, std::span<const std::uint8_t, fieldBytesSize> bytes) {
    JoinedMapper joined = JoinMapper(bytes[2], bytes[3]);
    panel.SetMapper(joined.mapper);
    ApplyFlagNibble(panel, joined.flagDigit);
    ShowChrCount(panel, bytes[1]);
    ShowPrgCount(panel, bytes[0]);
}

}  // namespace

void LoadHeader(FieldPanel& panel, const FilePath& path, FileSystem& files) {
    std::array<std::uint8_t, fieldBytesSize> bytes{};
    FileHandle file = FileHandle::OpenForReading(path, files);
    file.ReadAt(prgOffset, bytes);
    file.Close();
    ShowFields(panel, bytes);
}

std::optional<HeaderReport> LoadCommand(FieldPanel& panel, Prompts& prompts) {
    panel.SetRomPath(
        prompts.ChooseFile(ChooserMode::open, romChooserFilter, romChooserInitialName));
    if (NoRomChosen(panel.romPath())) {
        return std::nullopt;
    }
    // One open for the fields and for what the window reports of the file.
    HeaderBytes header{};
    FileHandle file = FileHandle::OpenForReading(panel.romPath());
    file.ReadAt(signatureOffset, header);
    file.Close();
    ShowFields(panel, std::span(header).subspan<prgOffset, fieldBytesSize>());
    return DescribeHeader(header, file.size());
}

}  // namespace ombrix
