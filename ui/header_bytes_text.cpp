/*
 * Reads the header bytes a ROM file holds now and works out those a save would leave there. For
 * the second, a SavePlan is written into a DryRun and the start of the file is read back through
 * that same DryRun. Nothing is kept between calls, so each one reads the file anew. A Failure from
 * the reading or the trial write ends here, as an empty result, a reason or a line of text.
 */
#include "ui/header_bytes_text.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <utility>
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
    // The vector shrinks to the count read, so its size tells callers how much was there: a
    // 10-byte file gives size 10, which WholeHeader turns down.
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
    // Must read through dryRun, as SystemFiles() would show the file without the planned write.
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

namespace {

std::optional<HeaderBytes> HeaderFromFields(const FieldPanel& panel, bool saveChecks,
                                            std::string* why) {
    // Stores the reason if the caller wants one and yields the empty result, so each exit is a
    // single return; on success `why` is left untouched.
    auto fails = [why](std::string reason) {
        if (why != nullptr) {
            *why = std::move(reason);
        }
        return std::nullopt;
    };
    if (NoRomChosen(panel.romPath())) {
        return fails("no ROM is chosen");
    }
    SavePlan plan = PlanSave(panel);
    // Without saveChecks a rejected plan still goes on to the dry run, which can fail for reasons
    // of its own.
    if (plan.rejection != nullptr && saveChecks) {
        return fails(plan.rejection);
    }
    try {
        std::optional<HeaderBytes> header = WholeHeader(BytesAfterSave(panel.romPath(), plan));
        return header ? header : fails("the file is shorter than a header");
    } catch (const Failure& failure) {
        return fails(failure.text());
    }
}

}  // namespace

std::optional<HeaderBytes> SavedHeader(const FieldPanel& panel, std::string* why) {
    return HeaderFromFields(panel, true, why);
}

std::optional<HeaderBytes> FieldsHeader(const FieldPanel& panel, std::string* why) {
    return HeaderFromFields(panel, false, why);
}

std::optional<FieldRefusal> SaveBlock(const SavePlan& plan) {
    if (NoRomChosen(plan.romPath) || plan.rejection != nullptr) {
        return std::nullopt;
    }
    try {
        // The bytes are dropped: only what the dry run throws matters.
        BytesAfterSave(plan.romPath, plan);
    } catch (const Overflow& overflow) {
        return overflow.refusal();
    } catch (const Failure&) {
        // The real write fails the same way and says so.
    }
    // Empty means no field to blame, not that the save will succeed.
    return std::nullopt;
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
        // Replaces only the second row, so the bytes on disk are still shown.
        saved = std::string("nothing, ") + failure.what();
    }
    // Both labels are 13 characters wide, which lines the two rows up in a fixed-pitch font.
    return "On disk:     " + onDisk + "\nSave writes: " + saved;
}

}  // namespace ombrix
