#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/file_stamp.h"
#include "core/file_system.h"
#include "core/header_bytes.h"
#include "rom/expect_rom.h"

namespace ombrix {

// The argument of an EXPECT entry: a path, then the 16 header bytes as 32
// hexadecimal digits, then the CRC-32 of the data as 8; the two numbers are
// its last two words, so the path may hold blanks.
struct ExpectEntry {
    std::string path;
    ExpectedRom rom;
};

// Throws InvalidArgument when a part is missing or is not that many digits.
ExpectEntry ParseExpectEntry(const std::string& argument);

// The argument of a HEADER entry: a path, then the 16 bytes to write as 32
// hexadecimal digits, its last word. Throws InvalidArgument as above.
struct HeaderEntry {
    std::string path;
    HeaderBytes header{};
};
HeaderEntry ParseHeaderEntry(const std::string& argument);

// The argument of a TRIM entry: a path, then the length to keep in decimal
// digits, its last word. Throws InvalidArgument as above.
struct TrimEntry {
    std::string path;
    std::uint64_t length = 0;
};
TrimEntry ParseTrimEntry(const std::string& argument);

// The argument of an APPEND entry: a path, then the file of cut bytes (one
// word, a path without blanks), their length in decimal digits and their
// CRC-32 as 8 hexadecimal digits, its last three words. Throws
// InvalidArgument as above.
struct AppendEntry {
    std::string path;
    std::string cutPath;
    std::uint64_t cutSize = 0;
    std::uint32_t cutCrc32 = 0;
};
AppendEntry ParseAppendEntry(const std::string& argument);

// The file an EXPECT checked, kept open (for reading) so that no other file
// can take its identity. Until the next EXPECT, every open of that path (as
// written, ignoring case) must reach this file, and find its size and times
// as `stamp` holds them: as EXPECT saw them, or as the block's own last
// write left them.
struct ExpectedFile {
    std::string path;
    std::shared_ptr<const OpenFile> file;
    ExpectedRom rom;
    FileStamp stamp;
};

}  // namespace ombrix
