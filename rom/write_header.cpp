#include "rom/write_header.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "core/failure.h"
#include "core/file_handle.h"
#include "core/header_bytes.h"
#include "core/prompts.h"
#include "panel/field_panel.h"
#include "panel/panel_header.h"
#include "panel/read_panel.h"
#include "panel/save_checks.h"
#include "rom/no_rom_chosen.h"

namespace ombrix {
namespace {

HeaderBytes ReadTarget(FileHandle& file) {
    HeaderBytes header{};
    file.ReadAt(prgOffset, std::span(header).subspan<prgOffset>());
    return header;
}

// Whether the file is there and its header marked NES 2.0, without creating it.
bool TargetIsNes20(const std::string& path, FileSystem& files) {
    try {
        FileHandle file = FileHandle::OpenForReading(path, files);
        bool marked = HasNes20Marker(ReadTarget(file));
        file.Close();
        return marked;
    } catch (const FileError&) {
        return false;
    }
}

// Offsets 4 to 15 in one write; with cleaning, the signature in front of them.
void WriteWhole(FileHandle& file, const HeaderBytes& header, bool clean) {
    std::span<const std::uint8_t> bytes(header);
    if (clean) {
        file.WriteAt(signatureOffset, CleanedHeader(header));
        return;
    }
    file.WriteAt(prgOffset, bytes.subspan(prgOffset));
}

// Cleaning an NES 2.0 header rewrites the signature and keeps every field.
void WriteNes20(FileHandle& file, const HeaderBytes& header, bool clean) {
    if (clean) {
        file.WriteAt(signatureOffset, SignedHeader(header));
    } else {
        WriteWhole(file, header, false);
    }
}

}  // namespace

bool WriteHeader(FieldPanel& panel, Prompts& prompts, const std::string& path,
                 Interaction interaction, FileSystem& files) {
    return WriteHeader(panel, ReadPanel(panel), prompts, path, interaction, files);
}

bool WriteHeader(FieldPanel& panel, const PanelValues& values, Prompts& prompts,
                 const std::string& path, Interaction interaction, FileSystem& files) {
    bool clean = false;
    if (interaction == Interaction::interactive) {
        MessageAnswer answer =
            prompts.ShowMessage("Do you want to clean out the header also?", "Clean?",
                                MessageIcon::none, MessageButtons::yesNo);
        if (answer == MessageAnswer::cancel) {
            return false;
        }
        clean = answer == MessageAnswer::yes;
    }

    if (values.format == PanelFormat::ines) {
        HeaderBytes header = InesHeader(values);
        FileHandle file = FileHandle::OpenForUpdate(path, files);
        WriteWhole(file, header, clean);
        file.Close();
    } else if (values.format == PanelFormat::nes20) {
        Nes20Values nes20 = Nes20ValuesOf(values);
        FileHandle file = FileHandle::OpenForUpdate(path, files);
        HeaderBytes header = Nes20Header(nes20, ReadTarget(file));
        WriteNes20(file, header, clean);
        file.Close();
    } else {
        // As loaded: the target's marker decides. A panel that cannot be
        // written as an old save writes it fails as it always did, unless the
        // target is NES 2.0 and can hold it.
        std::optional<Overflow> refusal = values.inesSave.failure();
        try {
            if (!refusal) {
                RefuseEditedNes20Fields(values);
            }
        } catch (const Overflow& overflow) {
            refusal = overflow;
        }
        if (refusal && !TargetIsNes20(path, files)) {
            throw *refusal;
        }
        FileHandle file = FileHandle::OpenForUpdate(path, files);
        HeaderBytes target = ReadTarget(file);
        if (HasNes20Marker(target)) {
            WriteNes20(file, Nes20Header(Nes20ValuesOf(values), target), clean);
        } else {
            if (refusal) {
                throw *refusal;  // the file changed since it was looked at
            }
            // One write: all sixteen bytes when cleaning, otherwise offsets 4 to 7.
            const InesSave& today = *values.inesSave;
            std::span<const std::uint8_t> bytes(today.header);
            if (clean) {
                file.WriteAt(signatureOffset, CleanedHeader(today.header));
            } else {
                file.WriteAt(prgOffset, bytes.subspan(prgOffset, fieldBytesSize));
            }
            // The mapper field shows the hex digits until the reset below.
            panel.SetMapper(today.hex);
            if (today.digits != today.hex) {
                panel.SetMapper(today.digits);
            }
        }
        file.Close();
    }

    ResetPanel(panel);
    if (interaction == Interaction::interactive) {
        prompts.ShowMessage("NES Header Changed", "Saved!", MessageIcon::information,
                            MessageButtons::ok);
    }
    return true;
}

SaveOutcome SaveCommand(FieldPanel& panel, Prompts& prompts, FileSystem& files) {
    if (NoRomChosen(panel.romPath())) {
        return SaveOutcome::noRomChosen;
    }
    PanelValues values = ReadPanel(panel);
    if (const char* rejection = SaveRejection(values)) {
        prompts.ShowMessage(rejection, "Invalid Value", MessageIcon::critical, MessageButtons::ok);
        return SaveOutcome::refused;
    }
    return WriteHeader(panel, values, prompts, std::string(panel.romPath()),
                       Interaction::interactive, files)
               ? SaveOutcome::saved
               : SaveOutcome::cancelled;
}

}  // namespace ombrix
