#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/file_system.h"
#include "core/header_bytes.h"

namespace ombrix {

// What a fix script knows of the ROM it was made from: its 16 header bytes and
// the CRC-32 of everything after them, as the check saw them.
struct ExpectedRom {
    HeaderBytes header{};
    std::uint32_t dataCrc32 = 0;
};

// A CRC-32 as 8 upper-case hexadecimal digits, as EXPECT takes it.
std::string Crc32Text(std::uint32_t crc);

// The CRC-32 (zlib's) of everything in `file` after the header.
std::uint32_t DataCrc32(OpenFile& file);

// Opens the file for reading and makes sure it is the one expected: a header
// or data CRC-32 that differs throws FileError saying what was found. Returns
// the file it checked, still open, so that later opens of the name can make
// sure they reach the same file: while it is open, its identity cannot pass
// to another file (a removed file's inode number is free for the next new
// one). Reading the data for its CRC-32 is the one read of a ROM's body that
// a script makes. Never creates a file.
//
// With headerOnly the data is not read and its CRC-32 is taken on trust: for
// a plan of a run made before the run, whose own EXPECT reads it.
enum class ExpectDepth { whole, headerOnly };
std::unique_ptr<OpenFile> ExpectRom(const std::string& path, const ExpectedRom& expected,
                                    FileSystem& files = SystemFiles(),
                                    ExpectDepth depth = ExpectDepth::whole);

}  // namespace ombrix
