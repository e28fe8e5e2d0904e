#include "rom/header_report.h"

#include <algorithm>
#include <limits>

#include "core/file_handle.h"
#include "core/header_bytes.h"
#include "core/hex_bytes.h"

namespace ombrix {
namespace {

// By the marker alone: a save must say what it drops from a header marked
// NES 2.0 even when the file is too short for the sizes it declares.
HeaderFormat FormatOf(const HeaderBytes& header) {
    switch (FieldValue(header, HeaderField::formatMarker, HeaderVersion::ines)) {
        case nes20Marker:
            return HeaderFormat::nes20;
        case archaicMarker:
            return HeaderFormat::archaicInes;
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

std::string Bytes(std::uint64_t count) {
    return std::to_string(count) + (count == 1 ? " byte" : " bytes");
}

std::string FormatSentence(const HeaderReport& report) {
    switch (report.format) {
        case HeaderFormat::ines:
            return "iNES header.";
        case HeaderFormat::nes20:
            return "NES 2.0 header: a save keeps only the iNES fields and clears byte 7's low "
                   "bits.";
        case HeaderFormat::archaicInes:
            return "Archaic iNES header: bytes 7-15 may be junk, the mapper too; Clean Header "
                   "clears bytes 8-15.";
        // Clean Header clears bytes 8-15 only; any save clears byte 7's junk bits.
        case HeaderFormat::inesWithJunk:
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
        return "Size matches: " + Bytes(report.fileSize) + ".";
    }
    if (report.fileSize > report.expectedSize) {
        return "The file is " + Bytes(report.fileSize - report.expectedSize) +
               " longer than its header says.";
    }
    return "The file is " + Bytes(report.expectedSize - report.fileSize) +
           " shorter than its header says.";
}

}  // namespace

HeaderReport DescribeHeader(const HeaderBytes& header, std::uint64_t fileSize) {
    HeaderReport report;
    report.fileSize = fileSize;
    report.complete = fileSize >= headerSize;
    std::copy_n(header.begin() + signatureOffset, report.signature.size(),
                report.signature.begin());
    report.signatureIntact = report.signature == inesSignature;
    report.format = FormatOf(header);
    report.expectedSize = ExpectedSize(header, report.format);
    report.junkInByte7 = FieldValue(header, HeaderField::formatMarker, HeaderVersion::ines) ==
                         (nes20Marker | archaicMarker);
    report.junkInPadding = !PaddingIsClear(header);
    return report;
}

HeaderReport ReadHeaderReport(const std::string& path) {
    HeaderBytes header{};
    FileHandle file = FileHandle::OpenForReading(path);
    file.ReadAt(signatureOffset, header);
    file.Close();
    return DescribeHeader(header, file.size());
}

std::string HeaderReportText(const HeaderReport& report) {
    if (!report.complete) {
        return "Only " + Bytes(report.fileSize) + ": too short for an iNES header.";
    }
    std::string text;
    if (!report.signatureIntact) {
        text +=
            "Damaged signature " + HexBytes(report.signature, " ") + ": Clean Header repairs it. ";
    }
    return text + FormatSentence(report) + " " + SizeSentence(report);
}

}  // namespace ombrix
