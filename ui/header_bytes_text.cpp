#include "ui/header_bytes_text.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "core/cancelling_prompts.h"
#include "core/dry_run.h"
#include "core/failure.h"
#include "core/file_handle.h"
#include "core/hex_bytes.h"
#include "panel/field_panel.h"
#include "panel/read_panel.h"
#include "panel/save_checks.h"
#include "rom/no_rom_chosen.h"
#include "rom/write_header.h"

namespace ombrix {
namespace {

// Up to the 16 bytes at the start of the file; fewer for a shorter one.
std::vector<std::uint8_t> FirstBytes(const std::string& path, FileSystem& files) {
    FileHandle file = FileHandle::OpenForReading(path, files);
    std::vector<std::uint8_t> bytes(headerSize);
    bytes.resize(file.ReadAt(0, bytes));
    file.Close();
    return bytes;
}

std::optional<HeaderBytes> WholeHeader(const std::vector<std::uint8_t>& bytes) {
    if (bytes.size() != headerSize) {
        return std::nullopt;
    }
    HeaderBytes header{};
    std::copy(bytes.begin(), bytes.end(), header.begin());
    return header;
}

// The file's first bytes after a dry run of Save from the panel. The write
// resets the panel it writes from: it gets a copy that tells no one.
std::vector<std::uint8_t> BytesAfterSave(const FieldPanel& panel, const PanelValues& values) {
    FieldPanel copy = panel;
    for (FieldPanel::ListenerId id = 0, last = copy.AddListener({}); id <= last; ++id) {
        copy.RemoveListener(id);
    }
    DryRun dryRun;
    CancellingPrompts prompts;
    WriteHeader(copy, values, prompts, panel.romPath(), Interaction::quiet, dryRun);
    return FirstBytes(panel.romPath(), dryRun);
}

std::string Hex(const std::vector<std::uint8_t>& bytes) {
    return HexBytes(std::span<const std::uint8_t>(bytes), " ");
}

}  // namespace

std::optional<HeaderBytes> DiskHeader(const std::string& path) {
    try {
        return WholeHeader(FirstBytes(path, SystemFiles()));
    } catch (const Failure&) {
        return std::nullopt;
    }
}

std::optional<HeaderBytes> SavedHeader(const FieldPanel& panel) {
    if (NoRomChosen(panel.romPath())) {
        return std::nullopt;
    }
    PanelValues values = ReadPanel(panel);
    if (SaveRejection(values) != nullptr) {
        return std::nullopt;
    }
    try {
        return WholeHeader(BytesAfterSave(panel, values));
    } catch (const Failure&) {
        return std::nullopt;
    }
}

std::string HeaderBytesText(const FieldPanel& panel) {
    if (NoRomChosen(panel.romPath())) {
        return "";
    }
    std::string onDisk;
    try {
        onDisk = Hex(FirstBytes(panel.romPath(), SystemFiles()));
    } catch (const Failure& failure) {
        return std::string("Header bytes unreadable: ") + failure.what();
    }
    PanelValues values = ReadPanel(panel);
    if (const char* rejection = SaveRejection(values)) {
        return "On disk:     " + onDisk + "\nSave writes: nothing, " + rejection;
    }
    std::string saved;
    try {
        saved = Hex(BytesAfterSave(panel, values));
    } catch (const Failure& failure) {
        saved = std::string("nothing, ") + failure.what();
    }
    return "On disk:     " + onDisk + "\nSave writes: " + saved;
}

}  // namespace ombrix
