/*
 * Turns a file's first 16 bytes and its size into a set of facts, and those facts into sentences
 * for a status line. DescribeHeader opens no file, so a caller that has already read the header
 * can use it directly; ReadHeaderReport does the reading for a path. The format is settled first,
 * since the expected size and later the wording depend on it. HeaderReportText then tries the
 * cases in order and returns early where the fields would mislead.
 */
#include "rom/header_report.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "core/byte_count.h"
#include "core/file_handle.h"
#include "core/header_bytes.h"
#include "core/hex_bytes.h"
#include "core/nes20_doubt.h"
#include "core/nes20_names.h"
#include "core/size_against_header.h"
#include "rom/headerless_rom.h"

namespace ombrix {
namespace {

// By the marker alone: a header marked NES 2.0 is never called junk, also
// when the file cannot hold it; the text then says why.
HeaderFormat FormatOf(const HeaderBytes& header) {
    switch (FieldValue(header, HeaderField::formatMarker, HeaderVersion::ines)) {
        case nes20Marker:
            return HeaderFormat::nes20;
        case archaicMarker:
            return HeaderFormat::archaicInes;
        // Without a marker, bytes 12 to 15 decide between plain iNES and junk. Both marker bits
        // set at once match no case above and end in the default.
        case 0:
            return PaddingIsClear(header) ? HeaderFormat::ines : HeaderFormat::inesWithJunk;
        default:
            return HeaderFormat::inesWithJunk;
    }
}

std::uint64_t ExpectedSize(const HeaderBytes& header, HeaderFormat format) {
    return DeclaredFileSize(
        header, format == HeaderFormat::nes20 ? HeaderVersion::nes20 : HeaderVersion::ines);
}

// A RAM size in bytes, KiB or MiB, whichever gives a whole number.
std::string RamText(std::uint64_t bytes) {
    constexpr std::uint64_t kibibyte = 1024;
    // MiB is tried first because every whole MiB is a whole KiB as well: 2097152 gives "2 MiB",
    // 8192 gives "8 KiB", and 1572864, one and a half MiB, gives "1536 KiB". 128 is neither and is
    // given in bytes. Zero would read "0 MiB", but the caller leaves out RAM of size 0.
    if (bytes % (kibibyte * kibibyte) == 0) {
        return std::to_string(bytes / (kibibyte * kibibyte)) + " MiB";
    }
    if (bytes % kibibyte == 0) {
        return std::to_string(bytes / kibibyte) + " KiB";
    }
    return ByteCount(bytes);
}

std::string ConsoleText(const HeaderFields& fields) {
    std::uint32_t console = FullConsoleType(fields);
    // Tested on the console type field itself, because only this type gives the Vs. hardware and
    // PPU fields a meaning.
    if (fields[HeaderField::consoleType] == static_cast<std::uint32_t>(vsSystemConsole)) {
        std::uint32_t hardware = fields[HeaderField::vsHardware];
        std::optional<std::string_view> hardwareName =
            Nes20ValueName(HeaderField::vsHardware, hardware);
        return "Vs. System (" +
               (hardwareName ? std::string(*hardwareName)
                             : "hardware " + std::to_string(hardware)) +
               ", PPU " + Nes20ValueText(HeaderField::vsPpu, fields[HeaderField::vsPpu]) + ")";
    }
    // One name table, that of the extended console types, serves every other console number; a
    // number without a name is shown as it is.
    std::optional<std::string_view> name =
        Nes20ValueName(HeaderField::extendedConsoleType, console);
    return name ? std::string(*name) : "console type " + std::to_string(console);
}

// The NES 2.0 fields the window does not show, where they say more than a
// plain NTSC NES cartridge with standard controllers would.
std::string Nes20FieldsText(const HeaderFields& fields) {
    // Each field adds a part only when it differs from the plain case, so an ordinary cartridge
    // leaves the list empty and FormatSentence drops the colon.
    std::vector<std::string> parts;
    if (std::uint32_t submapper = fields[HeaderField::submapper]; submapper != 0) {
        parts.push_back("submapper " + std::to_string(submapper));
    }
    if (FullConsoleType(fields) != 0) {
        parts.push_back(ConsoleText(fields));
    }
    const std::pair<HeaderField, const char*> rams[] = {
        {HeaderField::prgRamShift, "PRG-RAM "},
        {HeaderField::prgNvramShift, "PRG-NVRAM "},
        {HeaderField::chrRamShift, "CHR-RAM "},
        {HeaderField::chrNvramShift, "CHR-NVRAM "},
    };
    for (const auto& [field, label] : rams) {
        // The header holds a shift count, not a size; RamSize turns it into bytes, and 0 means
        // there is no such RAM to mention.
        if (std::uint64_t bytes = RamSize(fields[field]); bytes != 0) {
            parts.push_back(label + RamText(bytes));
        }
    }
    if (std::uint32_t timing = fields[HeaderField::timing]; timing != 0) {
        parts.push_back(Nes20ValueText(HeaderField::timing, timing));
    }
    if (std::uint32_t misc = fields[HeaderField::miscRoms]; misc != 0) {
        parts.push_back(std::to_string(misc) + (misc == 1 ? " misc ROM" : " misc ROMs"));
    }
    constexpr std::uint32_t standardControllers = 1;
    // Both 0 and 1 stay unmentioned: neither says more than standard controllers.
    if (std::uint32_t device = fields[HeaderField::expansionDevice];
        device != 0 && device != standardControllers) {
        parts.push_back("expansion device " + Nes20ValueText(HeaderField::expansionDevice, device));
    }
    std::string text;
    for (const std::string& part : parts) {
        text += (text.empty() ? "" : ", ") + part;
    }
    return text;
}

std::string FormatSentence(const HeaderReport& report) {
    switch (report.format) {
        case HeaderFormat::ines:
            return "iNES header.";
        case HeaderFormat::nes20: {
            std::string fields = Nes20FieldsText(HeaderFields(report.header, HeaderVersion::nes20));
            return fields.empty() ? "NES 2.0 header." : "NES 2.0 header: " + fields + ".";
        }
        case HeaderFormat::archaicInes:
            return "Archaic iNES header: bytes 7-15 may be junk, the mapper too; Clean Header "
                   "clears bytes 8-15.";
        // Clean Header clears bytes 8-15 only; any save clears byte 7's junk bits.
        case HeaderFormat::inesWithJunk:
            // This format comes from junk in byte 7, in the padding or in both. With byte 7 ruled
            // out it must be the padding, so three sentences cover all the cases, and each names
            // the command that clears that junk.
            if (!report.junkInByte7) {
                return "iNES header with junk in bytes 8-15: Clean Header removes it.";
            }
            return report.junkInPadding
                       ? "iNES header with junk in bytes 7-15: a save with cleaning removes it "
                         "all, Clean Header only bytes 8-15."
                       : "iNES header with junk in byte 7: a save removes it, Clean Header "
                         "leaves it.";
    }
    return "";
}

std::string SizeSentence(const HeaderReport& report) {
    if (report.fileSize == report.expectedSize) {
        return "Size matches: " + ByteCount(report.fileSize) + ".";
    }
    // Extra data is expected when an NES 2.0 header counts misc ROMs, as the expected size leaves
    // them out. With 40976 bytes expected and 49168 found, 8192 bytes are put down to misc ROM.
    // The first test also keeps the unsigned subtraction below from wrapping.
    if (report.fileSize > report.expectedSize && report.format == HeaderFormat::nes20 &&
        FieldValue(report.header, HeaderField::miscRoms, HeaderVersion::nes20) != 0) {
        std::uint64_t extra = report.fileSize - report.expectedSize;
        return ByteCount(extra) + " of misc ROM " + (extra == 1 ? "follows" : "follow") +
               " the CHR ROM.";
    }
    return "The file is " + SizeAgainstHeader(report.fileSize, report.expectedSize) + ".";
}

}  // namespace

HeaderReport DescribeHeader(const HeaderBytes& header, std::uint64_t fileSize) {
    HeaderReport report;
    report.fileSize = fileSize;
    report.complete = fileSize >= headerSize;
    report.header = header;
    std::copy_n(header.begin() + signatureOffset, report.signature.size(),
                report.signature.begin());
    report.signatureIntact = report.signature == inesSignature;
    report.format = FormatOf(header);
    // Needs `report.format` from the line before: NES 2.0 headers count their sizes differently
    // from all the others.
    report.expectedSize = ExpectedSize(header, report.format);
    report.junkInByte7 = FieldValue(header, HeaderField::formatMarker, HeaderVersion::ines) ==
                         (nes20Marker | archaicMarker);
    // Set for any format, though in an NES 2.0 header these bytes are fields and not padding.
    // FormatSentence reads it only for iNES with junk.
    report.junkInPadding = !PaddingIsClear(header);
    return report;
}

HeaderReport ReadHeaderReport(const std::string& path) {
    HeaderBytes header{};
    FileHandle file = FileHandle::OpenForReading(path);
    // The count read is not used: a short file leaves zeros in `header`, as DescribeHeader wants
    // them, and its size shows that it is incomplete.
    file.ReadAt(signatureOffset, header);
    file.Close();
    return DescribeHeader(header, file.size());
}

std::string HeaderReportText(const HeaderReport& report) {
    if (!report.complete) {
        // Comes before the other tests, since the zeros filling up a short header would be read as
        // fields.
        return "Only " + ByteCount(report.fileSize) + ": too short for an iNES header.";
    }
    // Its first bytes are game data: any field read from them is noise.
    if (!HeaderlessGuess(report).empty()) {
        return "No header, it seems: no \"NES\" 1A signature, and " + ByteCount(report.fileSize) +
               " are whole 8 KiB units. Save and Clean Header refuse it; Check Folder's \"Give "
               "headerless ROMs a header\" gives it one.";
    }
    std::string text;
    // Reached with a damaged signature only when the size is not a whole number of 8 KiB units, as
    // with 40976 bytes, where 16 are left over. That speaks for a real header, so the text goes on
    // to describe it.
    if (!report.signatureIntact) {
        text +=
            "Damaged signature " + HexBytes(report.signature, " ") + ": Clean Header repairs it. ";
    }
    // The reason says it all, the size included; what follows would be a guess.
    if (std::string doubt = Nes20Doubt(report.header, report.fileSize); !doubt.empty()) {
        // The cast to unsigned char is needed because toupper is undefined for negative char
        // values.
        doubt.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(doubt.front())));
        return text + doubt + ".";
    }
    return text + FormatSentence(report) + " " + SizeSentence(report);
}

}  // namespace ombrix
