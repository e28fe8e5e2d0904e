#include "ui/header_bytes_text.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "core/dry_run.h"
#include "core/failure.h"
#include "core/file_handle.h"
#include "core/hex_bytes.h"
#include "panel/field_panel.h"
#include "panel/save_plan.h"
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

// The file's first bytes after a dry run of the planned save.
std::vector<std::uint8_t> BytesAfterSave(const std::string& path, const SavePlan& plan) {
    DryRun dryRun;
    WritePlannedHeader(plan, path, false, dryRun);
    return FirstBytes(path, dryRun);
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
    SavePlan plan = PlanSave(panel);
    if (plan.rejection != nullptr) {
        return std::nullopt;
    }
    try {
        return WholeHeader(BytesAfterSave(panel.romPath(), plan));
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
    SavePlan plan = PlanSave(panel);
    if (plan.rejection != nullptr) {
        return "On disk:     " + onDisk + "\nSave writes: nothing, " + plan.rejection;
    }
    std::string saved;
    try {
        saved = Hex(BytesAfterSave(panel.romPath(), plan));
    } catch (const Failure& failure) {
        saved = std::string("nothing, ") + failure.what();
    }
    return "On disk:     " + onDisk + "\nSave writes: " + saved;
}

}  // namespace ombrix
