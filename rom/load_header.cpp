#include "rom/load_header.h"

#include <array>
#include <cstdint>

#include "core/field_panel.h"
#include "core/file_handle.h"
#include "core/flag_nibble.h"
#include "core/prompts.h"
#include "rom/header_layout.h"
#include "rom/no_rom_chosen.h"

namespace ombrix {

void LoadHeader(FieldPanel& panel, const FilePath& path, DryRun* dryRun) {
    std::array<std::uint8_t, fieldBytesSize> bytes{};
    FileHandle file = FileHandle::OpenForReading(path, dryRun);
    file.ReadAt(prgOffset, bytes);
    file.Close();

    auto [prg, chr, offset6, offset7] = bytes;
    JoinedMapper joined = JoinMapper(offset6, offset7);
    panel.SetMapper(joined.mapper);
    ApplyFlagNibble(panel, joined.flagDigit);
    ShowChrCount(panel, chr);
    ShowPrgCount(panel, prg);
}

void LoadCommand(FieldPanel& panel, Prompts& prompts) {
    panel.SetRomPath(
        prompts.ChooseFile(ChooserMode::open, romChooserFilter, romChooserInitialName));
    if (!NoRomChosen(panel.romPath())) {
        LoadHeader(panel, panel.romPath());
    }
}

}  // namespace ombrix
