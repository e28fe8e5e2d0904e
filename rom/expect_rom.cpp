/*
 * Checks that a file is the ROM an entry was made for, the cheap test first: the 16 header bytes
 * are compared before the data is read for its CRC-32. Either mismatch throws with the found and
 * the expected value in the text.
 */
#include "rom/expect_rom.h"

#include <zlib.h>

#include <algorithm>
#include <memory>
#include <span>
#include <vector>

#include "core/failure.h"
#include "core/hex_bytes.h"

namespace ombrix {
namespace {

std::string HeaderText(std::span<const std::uint8_t> bytes) {
    return bytes.empty() ? "empty" : HexBytes(bytes, " ");
}

}  // namespace

std::string Crc32Text(std::uint32_t crc) {
    std::string text;
    // High byte first, and leading zeros stay: 0x0012ABCD becomes 0012ABCD.
    for (int shift = 24; shift >= 0; shift -= 8) {
        AppendHexByte(text, static_cast<std::uint8_t>(crc >> shift));
    }
    return text;
}

std::uint32_t DataCrc32(OpenFile& file) {
    // Large reads: the data of a ROM is read once, front to back.
    std::vector<std::uint8_t> chunk(std::size_t{1} << 20);
    uLong crc = crc32(0L, Z_NULL, 0);
    std::uint64_t offset = headerSize;
    for (;;) {
        // A read may fill less than the chunk: `offset` moves on by what came, and only a count of
        // 0 ends the loop. With nothing after the header the result is 0.
        std::size_t count = file.ReadAt(offset, chunk);
        if (count == 0) {
            break;
        }
        // zlib takes at most a uInt at a time; a chunk is far smaller.
        crc = crc32(crc, chunk.data(), static_cast<uInt>(count));
        offset += count;
    }
    return static_cast<std::uint32_t>(crc);
}

std::unique_ptr<OpenFile> ExpectRom(const std::string& path, const ExpectedRom& expected,
                                    FileSystem& files, ExpectDepth depth) {
    std::unique_ptr<OpenFile> file = files.Open(path, FileAccess::read);
    HeaderBytes header{};
    std::size_t read = file->ReadAt(signatureOffset, header);
    std::span<const std::uint8_t> found = std::span(header).first(read);
    // The lengths are compared too, so a file shorter than 16 bytes fails even when the bytes it
    // has agree.
    if (!std::ranges::equal(found, expected.header)) {
        throw FileError(file->path(), "not the ROM this entry was made for: its header is " +
                                          HeaderText(found) + ", not " +
                                          HeaderText(expected.header));
    }
    if (depth == ExpectDepth::headerOnly) {
        return file;
    }
    std::uint32_t crc = DataCrc32(*file);
    if (crc != expected.dataCrc32) {
        throw FileError(file->path(),
                        "not the ROM this entry was made for: the CRC-32 of its data is " +
                            Crc32Text(crc) + ", not " + Crc32Text(expected.dataCrc32));
    }
    return file;
}

}  // namespace ombrix
