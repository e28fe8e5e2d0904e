/*
 * Saves a planned header into a ROM in place. SaveCommand runs the refusals and the caller's own
 * check, then WriteHeader asks about cleaning, writes through WritePlannedHeader and resets the
 * panel. The plan's format picks the layout; for an as-loaded panel, WriteAsLoaded lets the marker
 * in the target decide. The SavedAs that comes back names the layout written, and the reset
 * depends on it.
 */
#include "rom/write_header.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>

#include "core/failure.h"
#include "core/file_handle.h"
#include "core/header_bytes.h"
#include "core/nes20_values.h"
#include "core/prompts.h"
#include "panel/field_panel.h"
#include "rom/headerless_rom.h"
#include "rom/no_rom_chosen.h"

namespace ombrix {
namespace {

// Leaves the signature bytes at 0, so a header based on this one needs its signature filled in
// before it is written from the start of the file.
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
        // A file that cannot be opened or read counts as not NES 2.0, so WriteAsLoaded throws the
        // plan's overflow rather than a file error.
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

// As loaded: the target's marker decides.
SavedAs WriteAsLoaded(const SavePlan& plan, const std::string& path, bool clean,
                      FileSystem& files) {
    // An overflow matters only when the target is not NES 2.0. The target is looked at through a
    // read-only open first, because opening for update would create a missing file.
    if (const std::optional<Overflow>& refusal = plan.asEver.failure();
        refusal && !TargetIsNes20(path, files)) {
        throw *refusal;
    }
    FileHandle file = FileHandle::OpenForUpdate(path, files);
    HeaderBytes target = ReadTarget(file);
    if (HasNes20Marker(target)) {
        WriteNes20(file, Nes20Header(*plan.nes20, target), clean);
        file.Close();
        return SavedAs::nes20;
    }
    // Throws when the file changed since it was looked at.
    const HeaderBytes& today = *plan.asEver;
    // One write: all sixteen bytes when cleaning, otherwise offsets 4 to 7,
    // and on to byte 9 for an edited timing.
    HeaderBytes header = clean ? CleanedHeader(today) : target;
    // Without cleaning, `header` starts as the bytes just read, so only the planned offsets 4 to 7
    // and an edited TV system differ from the target.
    std::copy_n(today.begin() + prgOffset, fieldBytesSize, header.begin() + prgOffset);
    if (plan.tvSystem) {
        SetFieldValue(header, HeaderField::inesTvSystem, *plan.tvSystem, HeaderVersion::ines);
    }
    if (clean) {
        file.WriteAt(signatureOffset, header);
    } else {
        // With a TV system planned, 16 - 4 = 12 bytes go out, those after offset 7 mostly as they
        // were read.
        file.WriteAt(prgOffset,
                     std::span(header).subspan(
                         prgOffset, plan.tvSystem ? headerSize - prgOffset : fieldBytesSize));
    }
    file.Close();
    return SavedAs::asEver;
}

}  // namespace

SavedAs WritePlannedHeader(const SavePlan& plan, const std::string& path, bool clean,
                           FileSystem& files) {
    switch (plan.values.format) {
        case PanelFormat::ines: {
            // Taken out of the plan before the open: a value that failed throws here, while no
            // file has been created or touched. The NES 2.0 case keeps the same order.
            const HeaderBytes& header = *plan.ines;
            FileHandle file = FileHandle::OpenForUpdate(path, files);
            WriteWhole(file, header, clean);
            file.Close();
            return SavedAs::ines;
        }
        case PanelFormat::nes20: {
            const Nes20Values& nes20 = *plan.nes20;
            FileHandle file = FileHandle::OpenForUpdate(path, files);
            WriteNes20(file, Nes20Header(nes20, ReadTarget(file)), clean);
            file.Close();
            return SavedAs::nes20;
        }
        case PanelFormat::asLoaded:
            break;
    }
    return WriteAsLoaded(plan, path, clean, files);
}

bool WriteHeader(FieldPanel& panel, const SavePlan& plan, Prompts& prompts, const std::string& path,
                 Interaction interaction, FileSystem& files) {
    // A quiet save asks nothing and so leaves this false: it does not clean.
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
    // The write runs first, as an argument of the reset, so a write that throws leaves the panel
    // unreset.
    ResetAfterSave(panel, plan, WritePlannedHeader(plan, path, clean, files));
    if (interaction == Interaction::interactive) {
        prompts.ShowMessage("NES Header Changed", "Saved!", MessageIcon::information,
                            MessageButtons::ok);
    }
    return true;
}

SaveOutcome SaveCommand(FieldPanel& panel, const SavePlan& plan, Prompts& prompts,
                        FileSystem& files, const std::string& knownHeaderless,
                        const BeforeSaving& beforeSaving) {
    if (NoRomChosen(plan.romPath)) {
        return SaveOutcome::noRomChosen;
    }
    if (RefuseHeaderless(plan.romPath, knownHeaderless, prompts, files)) {
        return SaveOutcome::headerless;
    }
    if (plan.rejection != nullptr) {
        prompts.ShowMessage(plan.rejection, "Invalid Value", MessageIcon::critical,
                            MessageButtons::ok);
        return SaveOutcome::refused;
    }
    // Comes after the refusals, so the caller is not asked about a plan that would be turned down
    // anyway. An empty function counts as consent.
    if (beforeSaving && !beforeSaving()) {
        return SaveOutcome::stopped;
    }
    // False means only that the cleaning question was closed without an answer; a failed write
    // leaves by exception.
    return WriteHeader(panel, plan, prompts, plan.romPath, Interaction::interactive, files)
               ? SaveOutcome::saved
               : SaveOutcome::cancelled;
}

}  // namespace ombrix
