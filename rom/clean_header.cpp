#include "rom/clean_header.h"

#include "core/field_panel.h"
#include "core/file_handle.h"
#include "core/prompts.h"
#include "core/text_ops.h"
#include "rom/header_layout.h"

namespace ombrix {

void CleanHeader(Prompts& prompts, const std::string& path, int interactive) {
    if (ExactEquals(path, "")) {
        return;
    }
    FileHandle file = FileHandle::OpenForUpdate(path);
    file.WriteAt(signatureOffset, signatureBytes);
    file.WriteAt(tailOffset, cleanTailBytes);
    file.Close();
    if (interactive == 1) {
        prompts.ShowMessage("NES Header Cleaned", "Saved!", MessageIcon::information,
                            MessageButtons::ok);
    }
}

void CleanHeaderCommand(const FieldPanel& panel, Prompts& prompts) {
    if (ExactEquals(panel.romPath(), "*.nes")) {
        return;
    }
    CleanHeader(prompts, panel.romPath(), 1);
}

}  // namespace ombrix
