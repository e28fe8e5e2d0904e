#include "rom/clean_header.h"

#include "core/file_handle.h"
#include "core/header_bytes.h"
#include "core/prompts.h"
#include "core/text_ops.h"
#include "panel/field_panel.h"
#include "rom/headerless_rom.h"
#include "rom/no_rom_chosen.h"

namespace ombrix {

void CleanHeader(const std::string& path, FileSystem& files) {
    if (ExactEquals(path, "")) {
        return;
    }
    FileHandle file = FileHandle::OpenForUpdate(path, files);
    // One write of the whole header, offsets 4 to 7 as this open reads them:
    // a clean cut short leaves the old header or the new one, never a mix.
    HeaderBytes header{};
    file.ReadAt(signatureOffset, header);
    file.WriteAt(signatureOffset, CleanedKeepingNes20(header));
    file.Close();
}

bool CleanHeaderCommand(const FieldPanel& panel, Prompts& prompts, FileSystem& files,
                        const std::function<void()>& cleaned, const std::string& knownHeaderless) {
    if (LoadWasCancelled(panel.romPath()) || ExactEquals(panel.romPath(), "")) {
        return true;
    }
    if (RefuseHeaderless(panel.romPath(), knownHeaderless, prompts, files)) {
        return false;
    }
    CleanHeader(panel.romPath(), files);
    if (cleaned) {
        cleaned();
    }
    prompts.ShowMessage("NES Header Cleaned", "Saved!", MessageIcon::information,
                        MessageButtons::ok);
    return true;
}

}  // namespace ombrix
