#include "ui/header_bytes_text.h"

#include <array>
#include <cstdint>
#include <span>

#include "core/cancelling_prompts.h"
#include "core/dry_run.h"
#include "core/failure.h"
#include "core/field_panel.h"
#include "core/file_handle.h"
#include "core/header_bytes.h"
#include "core/hex_bytes.h"
#include "rom/no_rom_chosen.h"
#include "rom/write_header.h"

namespace ombrix {
namespace {

std::string FirstBytes(const std::string& path, FileSystem& files) {
    FileHandle file = FileHandle::OpenForReading(path, files);
    std::array<std::uint8_t, headerSize> header{};
    std::size_t read = file.ReadAt(0, header);
    file.Close();
    return HexBytes(std::span<const std::uint8_t>(header).first(read), " ");
}

// A copy of the panel that tells no one: the write resets the panel it writes from.
FieldPanel QuietCopy(const FieldPanel& panel) {
    FieldPanel copy = panel;
    for (FieldPanel::ListenerId id = 0, last = copy.AddListener({}); id <= last; ++id) {
        copy.RemoveListener(id);
    }
    return copy;
}

}  // namespace

namespace {

std::optional<HeaderBytes> WholeHeader(const std::string& path, FileSystem& files) {
    FileHandle file = FileHandle::OpenForReading(path, files);
    HeaderBytes header{};
    std::size_t read = file.ReadAt(0, header);
    file.Close();
    if (read != headerSize) {
        return std::nullopt;
    }
    return header;
}

}  // namespace

std::optional<HeaderBytes> DiskHeader(const std::string& path) {
    try {
        return WholeHeader(path, SystemFiles());
    } catch (const Failure&) {
        return std::nullopt;
    }
}

std::optional<HeaderBytes> SavedHeader(const FieldPanel& panel) {
    const std::string& path = panel.romPath();
    if (NoRomChosen(path) || SaveRejection(panel) != nullptr) {
        return std::nullopt;
    }
    try {
        FieldPanel copy = QuietCopy(panel);
        DryRun dryRun;
        CancellingPrompts prompts;
        WriteHeader(copy, prompts, path, 0, dryRun);
        return WholeHeader(path, dryRun);
    } catch (const Failure&) {
        return std::nullopt;
    }
}

std::string HeaderBytesText(const FieldPanel& panel) {
    const std::string& path = panel.romPath();
    if (NoRomChosen(path)) {
        return "";
    }
    std::string onDisk;
    try {
        onDisk = FirstBytes(path, SystemFiles());
    } catch (const Failure& failure) {
        return std::string("Header bytes unreadable: ") + failure.what();
    }
    // The write resets the panel it writes from: it gets a copy that tells no one.
    FieldPanel copy = panel;
    for (FieldPanel::ListenerId id = 0, last = copy.AddListener({}); id <= last; ++id) {
        copy.RemoveListener(id);
    }
    std::string saved;
    if (const char* rejection = SaveRejection(panel)) {
        return "On disk:     " + onDisk + "\nSave writes: nothing, " + rejection;
    }
    try {
        DryRun dryRun;
        CancellingPrompts prompts;
        WriteHeader(copy, prompts, path, 0, dryRun);
        saved = FirstBytes(path, dryRun);
    } catch (const Failure& failure) {
        saved = std::string("nothing, ") + failure.what();
    }
    return "On disk:     " + onDisk + "\nSave writes: " + saved;
}

}  // namespace ombrix
