/*
 * Reads real ROM headers from a tab-separated table and builds file contents of the recorded size
 * around them, so that tests can work on realistic headers without the ROMs themselves.
 */
#include "tests/support/rom_headers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace ombrix::testing {

std::vector<RomHeader> RealRomHeaders() {
    std::ifstream in(OMBRIX_TEST_DATA_DIR "/rom-headers.tsv");
    if (!in) {
        ADD_FAILURE() << "cannot read " OMBRIX_TEST_DATA_DIR "/rom-headers.tsv";
        return {};
    }
    std::vector<RomHeader> roms;
    std::string line;
    std::getline(in, line);  // column names
    while (std::getline(in, line)) {
        // Tab-separated: names may hold blanks.
        std::istringstream fields(line);
        RomHeader rom;
        std::string size;
        std::string hex;
        std::getline(fields, rom.name, '\t');
        std::getline(fields, size, '\t');
        std::getline(fields, hex);
        rom.size = std::stoull(size);
        // Sixteen bytes at two hex digits each. A line of another length fails the test but is
        // skipped, so the remaining lines are still read.
        if (hex.size() != 32) {
            ADD_FAILURE() << "bad header line: " << line;
            continue;
        }
        for (std::size_t i = 0; i < 16; ++i) {
            rom.header[i] = static_cast<std::uint8_t>(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
        }
        roms.push_back(rom);
    }
    return roms;
}

std::string RomFileBytes(const RomHeader& rom) {
    // The pattern repeats every 256 bytes; real ROMs run to megabytes, so it
    // is copied a period at a time.
    std::string period(256, '\0');
    for (std::size_t i = 0; i < period.size(); ++i) {
        // As 37 is odd, each of the 256 byte values occurs once in a period, starting 11, 48, 85.
        period[i] = static_cast<char>((i * 37 + 11) & 0xFF);
    }
    std::string bytes(rom.header.begin(), rom.header.end());
    // A recorded size below 16 still yields the whole header.
    bytes.reserve(std::max<std::uint64_t>(rom.size, bytes.size()));
    // The pattern is tied to the file offset, not to the end of the header. For a size of 300, the
    // first append copies 240 bytes from offset 16 up to 256, the second the last 44.
    for (std::uint64_t i = bytes.size(); i < rom.size;) {
        std::size_t count =
            std::min<std::uint64_t>(rom.size - i, period.size() - i % period.size());
        bytes.append(period, i % period.size(), count);
        i += count;
    }
    return bytes;
}

}  // namespace ombrix::testing
