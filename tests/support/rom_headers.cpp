#include "tests/support/rom_headers.h"

#include <gtest/gtest.h>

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
    std::string bytes(rom.header.begin(), rom.header.end());
    for (std::uint64_t i = 16; i < rom.size; ++i) {
        bytes += static_cast<char>((i * 37 + 11) & 0xFF);
    }
    return bytes;
}

}  // namespace ombrix::testing
