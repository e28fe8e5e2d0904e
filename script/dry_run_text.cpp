/*
 * Turns what a command did, or would do, into the one-line text a dry run shows for it. A header
 * or infosheet write is worded from two Glimpse results, taken through the dry run's files just
 * before and after the command; the other texts come from what the command returned, its paths or
 * the save plan. The notes on empty and dropped fields must be made before the write, which resets
 * the panel. Nothing here changes a file or keeps state between calls.
 */
#include "script/dry_run_text.h"

#include <filesystem>

#include "core/byte_count.h"
#include "core/failure.h"
#include "core/file_handle.h"
#include "core/folder_of.h"
#include "core/header_bytes.h"
#include "core/hex_bytes.h"
#include "panel/field_panel.h"
#include "panel/read_panel.h"
#include "panel/save_plan.h"

namespace ombrix {
namespace {

std::string HeaderHex(const std::vector<std::uint8_t>& bytes) {
    std::string text;
    // Runs to headerSize, not to the bytes at hand, so both sides of an arrow have equally many
    // columns: a 3-byte file gives three values and thirteen "--".
    for (std::size_t i = 0; i < headerSize; ++i) {
        if (i > 0) {
            text += ' ';
        }
        if (i < bytes.size()) {
            AppendHexByte(text, bytes[i]);
        } else {
            text += "--";
        }
    }
    return text;
}

// Named only where a link leads elsewhere, not for a path merely relative.
std::string LeadsTo(const std::string& path, const std::string& finalPath) {
    // A comparison of text alone: absolute() and lexically_normal() resolve "." and ".." but
    // follow no link, so a difference that remains is put down to one.
    if (finalPath == std::filesystem::absolute(path).lexically_normal().string()) {
        return "";
    }
    return ", which leads to " + finalPath;
}

}  // namespace

FileGlimpse Glimpse(const std::string& path, FileSystem& files) {
    FileGlimpse glimpse;
    try {
        FileHandle file = FileHandle::OpenForReading(path, files);
        HeaderBytes header{};
        // ReadAt's count ends the range, so a short file leaves a short header rather than one
        // padded with zeros.
        glimpse.header.assign(header.begin(),
                              header.begin() + file.ReadAt(signatureOffset, header));
        glimpse.size = file.size();
        // Set only once the read and the size have succeeded; a FileError before this leaves the
        // file as not there.
        glimpse.exists = true;
        file.Close();
    } catch (const FileError&) {
        // Missing, or unusable: the command itself says why.
    }
    return glimpse;
}

std::string HeaderWriteText(const std::string& path, const FileGlimpse& before,
                            const FileGlimpse& after) {
    return (before.exists ? "writes " : "creates ") + path + ": header " +
           HeaderHex(before.header) + " -> " + HeaderHex(after.header);
}

std::string InfosheetWriteText(const std::string& path, const FileGlimpse& before,
                               const FileGlimpse& after) {
    // The bracket opened here is closed by either branch below.
    std::string text = "writes the infosheet " + path + " (" + ByteCount(after.size);
    return text + (before.exists ? ", replacing " + ByteCount(before.size) + ")" : ", a new file)");
}

std::string AddHeaderText(const std::string& path, const HeaderRewrite& added) {
    return "adds the header " + HexBytes(added.header, " ") + " to " + path +
           LeadsTo(path, added.finalPath) + ": " + ByteCount(added.sizeBefore) + " -> " +
           ByteCount(added.sizeAfter) + ", the old content after the header";
}

std::string RemoveHeaderText(const std::string& path, const HeaderRewrite& removed) {
    return "removes the header " + HexBytes(removed.header, " ") + " from " + path +
           LeadsTo(path, removed.finalPath) + ": " + ByteCount(removed.sizeBefore) + " -> " +
           ByteCount(removed.sizeAfter) + ", the content after the header kept";
}

std::string RenameText(const std::string& from, const std::string& to) {
    // The folders alone pick the verb: a new name in another folder is still a move.
    return (FolderOf(from) != FolderOf(to) ? "moves " : "renames ") + from + " to " + to;
}

std::string TrimText(const std::string& path, const RewrittenRom& trimmed) {
    // Needs sizeAfter no greater than sizeBefore: 40976 cut to 40960 tells of 16 cut off.
    return "cuts " + path + LeadsTo(path, trimmed.finalPath) + " to its first " +
           ByteCount(trimmed.sizeAfter) + ": " + ByteCount(trimmed.sizeBefore) + " -> " +
           ByteCount(trimmed.sizeAfter) + ", " + ByteCount(trimmed.sizeBefore - trimmed.sizeAfter) +
           " cut off";
}

std::string AppendText(const std::string& path, const std::string& cutPath,
                       const RewrittenRom& appended) {
    // The count is the growth of the file, not a size read from cutPath.
    return "puts the " + ByteCount(appended.sizeAfter - appended.sizeBefore) + " of " + cutPath +
           " back behind " + path + LeadsTo(path, appended.finalPath) + ": " +
           ByteCount(appended.sizeBefore) + " -> " + ByteCount(appended.sizeAfter);
}

std::string ExpectText(const std::string& path, const ExpectedRom& expected) {
    return "checks " + path + ": header " + HexBytes(expected.header, " ") + " and CRC-32 " +
           Crc32Text(expected.dataCrc32) + " of the data as expected";
}

std::string EmptyFieldsText(const SavePlan& plan) {
    const PanelValues& panel = plan.values;
    bool prg = panel.prg.text.empty() && !panel[Nes20Field::prgSize];
    bool chr = panel.chr.text.empty() && !panel[Nes20Field::chrSize];
    bool mapper = panel.mapper.text.empty();
    // Taken apart first, so at most two names reach the loop and " and " is the only joint it
    // needs.
    if (prg && chr && mapper) {
        return "writes an empty panel: PRG, CHR and mapper become 0";
    }
    std::string empty;
    int count = 0;
    // The first element spells out std::pair, which gives the braced ones after it their type.
    for (auto [isEmpty, name] : {std::pair{prg, "PRG"}, {chr, "CHR"}, {mapper, "mapper"}}) {
        if (isEmpty) {
            // An empty PRG and mapper give "the empty PRG and mapper become 0".
            empty += std::string(count++ == 0 ? "the empty " : " and ") + name;
        }
    }
    return count == 0 ? "" : empty + (count == 1 ? " becomes 0" : " become 0");
}

std::string DroppedFieldsText(const SavePlan& plan) {
    std::string text;
    // plan.dropped must be set, even when no field is dropped.
    for (const std::string& field : *plan.dropped) {
        text += (text.empty() ? "drops " : ", ") + field;
    }
    return text;
}

}  // namespace ombrix
