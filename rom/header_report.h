#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/header_bytes.h"

namespace ombrix {

// The header formats as a header editor tells them apart: by the format
// marker of byte 7 alone, and bytes 12 to 15.
enum class HeaderFormat {
    ines,          // no marker, and bytes 12 to 15 are zero
    nes20,         // the NES 2.0 marker, whatever the file's size
    archaicInes,   // the archaic marker
    inesWithJunk,  // anything else: bytes 7 to 15 hold something iNES does not define
};

// What a user of a header editor most needs to know about a ROM file beyond
// the fields the window shows. Reading it never changes the file or the panel.
struct HeaderReport {
    std::uint64_t fileSize = 0;
    bool complete = false;  // the file holds all 16 header bytes
    HeaderBytes header{};   // zeros past the end of a short file
    std::array<std::uint8_t, 4> signature{};
    bool signatureIntact = false;
    HeaderFormat format = HeaderFormat::ines;
    // 16, the trainer and the PRG and CHR ROM as the header counts them;
    // saturates for NES 2.0 sizes beyond 64 bits.
    std::uint64_t expectedSize = 0;
    // Bits 2 and 3 of byte 7 both set: junk that only a save clears, Clean
    // Header leaves byte 7 alone.
    bool junkInByte7 = false;
    // Bytes 12 to 15, zero in any iNES header, are not.
    bool junkInPadding = false;

    bool operator==(const HeaderReport&) const = default;
};

// The facts for a header and the size of its file. Bytes past the end of a
// short file are given as zero.
HeaderReport DescribeHeader(const HeaderBytes& header, std::uint64_t fileSize);

// Reads the first 16 bytes and the size of the file at `path`. Throws
// FileError when the file cannot be opened or read; never creates a file.
HeaderReport ReadHeaderReport(const std::string& path);

// The report in a few short sentences, for a status line.
std::string HeaderReportText(const HeaderReport& report);

}  // namespace ombrix
