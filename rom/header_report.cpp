#include "rom/header_report.h"

#include <algorithm>
#include <limits>

#include "core/file_handle.h"
#include "rom/header_layout.h"

namespace ombrix {
namespace {

constexpr std::uint64_t trainerSize = 512;
constexpr std::uint64_t prgUnit = 16 * 1024;
constexpr std::uint64_t chrUnit = 8 * 1024;
constexpr std::uint64_t saturated = std::numeric_limits<std::uint64_t>::max();

std::uint64_t SaturatingProduct(std::uint64_t a, std::uint64_t b) {
    return b != 0 && a > saturated / b ? saturated : a * b;
}

std::uint64_t SaturatingSum(std::uint64_t a, std::uint64_t b) {
    return a > saturated - b ? saturated : a + b;
}

// A NES 2.0 ROM size: a 12-bit count of units, or, when the high nibble is
// 0xF, 2 to the power E times (2 M + 1) bytes, from the low byte EEEEEEMM.
std::uint64_t Nes20RomSize(std::uint8_t low, std::uint8_t highNibble, std::uint64_t unit) {
    if (highNibble != 0x0F) {
        return SaturatingProduct((std::uint64_t{highNibble} << 8) | low, unit);
    }
    unsigned exponent = low >> 2;
    std::uint64_t multiplier = (low & 0x03u) * 2 + 1;
    if (exponent >= 62) {
        return saturated;
    }
    return SaturatingProduct(std::uint64_t{1} << exponent, multiplier);
}

std::uint8_t FormatBitsOf(std::span<const std::uint8_t, 16> header) {
    return header[flags7Offset] & formatBits;
}

bool JunkInPadding(std::span<const std::uint8_t, 16> header) {
    return std::any_of(header.begin() + inesPaddingOffset, header.end(),
                       [](auto b) { return b != 0; });
}

HeaderFormat FormatOf(std::span<const std::uint8_t, 16> header) {
    switch (FormatBitsOf(header)) {
        case nes20Format:
            return HeaderFormat::nes20;
        case archaicFormat:
            return HeaderFormat::archaicInes;
        case 0x00:
            return JunkInPadding(header) ? HeaderFormat::inesWithJunk : HeaderFormat::ines;
        default:
            return HeaderFormat::inesWithJunk;
    }
}

std::uint64_t ExpectedSize(std::span<const std::uint8_t, 16> header, HeaderFormat format) {
    std::uint64_t prg = header[prgOffset] * prgUnit;
    std::uint64_t chr = header[chrOffset] * chrUnit;
    if (format == HeaderFormat::nes20) {
        std::uint8_t high = header[nes20SizeHighOffset];
        prg = Nes20RomSize(header[prgOffset], high & 0x0F, prgUnit);
        chr = Nes20RomSize(header[chrOffset], high >> 4, chrUnit);
    }
    std::uint64_t trainer = (header[flags6Offset] & trainerBit) != 0 ? trainerSize : 0;
    return SaturatingSum(SaturatingSum(headerSize + trainer, prg), chr);
}

std::string HexBytes(std::span<const std::uint8_t> bytes) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    for (std::uint8_t b : bytes) {
        if (!text.empty()) {
            text += ' ';
        }
        text += digits[b >> 4];
        text += digits[b & 0x0F];
    }
    return text;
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

HeaderReport DescribeHeader(std::span<const std::uint8_t, 16> header, std::uint64_t fileSize) {
    HeaderReport report;
    report.fileSize = fileSize;
    report.complete = fileSize >= headerSize;
    std::copy_n(header.begin() + signatureOffset, report.signature.size(),
                report.signature.begin());
    report.signatureIntact = report.signature == inesSignature;
    report.format = FormatOf(header);
    report.expectedSize = ExpectedSize(header, report.format);
    report.junkInByte7 = FormatBitsOf(header) == formatBits;
    report.junkInPadding = JunkInPadding(header);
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
        text += "Damaged signature " + HexBytes(report.signature) + ": Clean Header repairs it. ";
    }
    return text + FormatSentence(report) + " " + SizeSentence(report);
}

}  // namespace ombrix
