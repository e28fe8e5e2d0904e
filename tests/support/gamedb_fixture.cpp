/*
 * Builds test ROMs and game database texts without storing any ROM data. A table gives each
 * fixture game the sizes and seeds of its areas, and a small generator turns a seed into the same
 * bytes on every run. FixtureRomData joins those areas in file order, and InesHeader and RomFile
 * put a header in front. The database texts are read from the test data folder, and their hashes
 * match only while the table and generator agree with the script that made them.
 */
#include "tests/support/gamedb_fixture.h"

#include <algorithm>
#include <stdexcept>

#include "tests/support/temp_dir.h"

namespace ombrix::testing {
namespace {

// The areas of each game of make_nes20db_fixture.py: sizes and seeds; 0 for none.
struct FixtureGame {
    char letter;
    std::size_t prg;
    std::uint32_t prgSeed;
    std::size_t chr;
    std::uint32_t chrSeed;
    // There is no size field for the trainer: a nonzero seed means that one of 512 bytes is
    // present.
    std::uint32_t trainerSeed;
    std::size_t misc;
    std::uint32_t miscSeed;
};

// Equal seeds and sizes mean equal bytes, and some games share them on purpose. K and L have the
// same PRG but different CHR, while U, V, W and Z differ only in their misc ROM. Changing one seed
// can therefore break a match between games.
constexpr std::array<FixtureGame, 26> games{{
    {'A', 32768, 0xA1, 8192, 0xA2, 0, 0, 0},
    {'B', 131072, 0xB1, 131072, 0xB2, 0, 0, 0},
    {'C', 131072, 0xC1, 0, 0, 0, 0, 0},
    {'D', 32768, 0xD1, 8192, 0xD2, 0, 0, 0},
    {'E', 16384, 0xE1, 8192, 0xE2, 0xE3, 0, 0},
    {'F', 65536, 0xF1, 0, 0, 0, 0, 0},
    {'G', 65536, 0x61, 0, 0, 0, 0, 0},
    {'H', 16384, 0x81, 0, 0, 0, 0, 0},
    {'I', 16384, 0x91, 0, 0, 0, 0, 0},
    {'J', 2097152, 0x4A1, 0, 0, 0, 0, 0},
    {'K', 32768, 0x4B1, 32768, 0x4B2, 0, 0, 0},
    {'L', 32768, 0x4B1, 8192, 0x4C2, 0, 0, 0},
    {'M', 32768, 0x4D1, 8192, 0x4D2, 0, 8192, 0x4D3},
    {'N', 24576, 0x4E1, 8192, 0x4E2, 0, 0, 0},
    {'O', 131072, 0x4F1, 0, 0, 0, 0, 0},
    {'P', 65536, 0x501, 65536, 0x502, 0, 0, 0},
    {'Q', 65536, 0x511, 32768, 0x512, 0, 0, 0},
    {'R', 131072, 0x521, 131072, 0x522, 0, 0, 0},
    {'S', 131072, 0x531, 0, 0, 0, 0, 0},
    {'T', 32768, 0x541, 8192, 0x542, 0, 0, 0},
    {'U', 32768, 0x551, 8192, 0x552, 0, 0, 0},
    {'V', 32768, 0x551, 8192, 0x552, 0, 8224, 0x553},
    {'W', 32768, 0x551, 8192, 0x552, 0, 8224, 0x554},
    {'X', 131072, 0x561, 131072, 0x562, 0, 8224, 0x563},
    {'Y', 131072, 0x561, 131072, 0x562, 0, 0, 0},
    {'Z', 32768, 0x551, 8192, 0x552, 0, 4096, 0x555},
}};

}  // namespace

std::string GameDatabaseFixturePath() {
    return OMBRIX_TEST_DATA_DIR "/nes20db-fixture.xml";
}

std::string MiscRomFixturePath() {
    return OMBRIX_TEST_DATA_DIR "/nes20db-misc-rom-fixture.xml";
}

std::string GameDatabaseFixtureWithTwinOf(char letter) {
    std::string xml = ReadFileBytes(GameDatabaseFixturePath());
    const std::string name = std::string("Fixture ") + letter + " - ";
    // The leading backslash ties the match to the last part of a path in the XML, and the search
    // from there finds the game element around it.
    std::size_t named = xml.find("\\" + name);
    if (named == std::string::npos) {
        throw std::invalid_argument(std::string("no fixture game ") + letter);
    }
    std::size_t start = xml.rfind("\t<game>", named);
    // The 9 takes in the seven characters of the closing tag and its CR LF, so the twin is a
    // complete run of lines.
    std::size_t end = xml.find("</game>\r\n", named) + 9;
    std::string twin = xml.substr(start, end - start);
    twin.replace(twin.find(name), name.size(), std::string("Fixture ") + letter + " twin - ");
    const std::string mapper = "mapper=\"";
    std::size_t value = twin.find(mapper) + mapper.size();
    std::size_t digits = twin.find('"', value) - value;
    // Only the first mapper attribute of the copy is raised by one, so "4" becomes "5"; the hashes
    // stay as they are, which makes the data ambiguous.
    twin.replace(value, digits, std::to_string(std::stoi(twin.substr(value, digits)) + 1));
    return xml.insert(xml.find("</nes20db>"), twin);
}

std::string PatternBytes(std::uint32_t seed, std::size_t size) {
    std::string bytes(size, '\0');
    std::uint32_t x = seed;
    for (char& byte : bytes) {
        // The order of the three shifts fixes the sequence. Seed 1 becomes 0x2001, stays so, then
        // turns into 0x42021, whose top byte is 0. A seed of 0 would stay 0 for good.
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        byte = static_cast<char>(x >> 24);
    }
    return bytes;
}

Header InesHeader(int prg, int chr, int mapper, int flags, int byte7Low) {
    // The mapper is split over two bytes: 0x41 puts 1 in the high nibble of byte 6 and 4 in that
    // of byte 7. The eight bytes not listed are zero.
    return {0x4E,
            0x45,
            0x53,
            0x1A,
            static_cast<std::uint8_t>(prg),
            static_cast<std::uint8_t>(chr),
            static_cast<std::uint8_t>((mapper & 0x0F) << 4 | flags),
            static_cast<std::uint8_t>((mapper & 0xF0) | byte7Low)};
}

std::string FixtureRomData(char letter) {
    auto game = std::find_if(games.begin(), games.end(),
                             [&](const FixtureGame& g) { return g.letter == letter; });
    if (game == games.end()) {
        throw std::invalid_argument(std::string("no fixture game ") + letter);
    }
    std::string data;
    if (game->trainerSeed != 0) {
        data += PatternBytes(game->trainerSeed, 512);
    }
    // An area of size 0 adds nothing, so absent CHR or misc ROM needs no test. Game E gives 512 +
    // 16384 + 8192 = 25088 bytes.
    data += PatternBytes(game->prgSeed, game->prg);
    data += PatternBytes(game->chrSeed, game->chr);
    data += PatternBytes(game->miscSeed, game->misc);
    return data;
}

std::string RomFile(const Header& header, const std::string& data, const std::string& trailing) {
    return std::string(header.begin(), header.end()) + data + trailing;
}

}  // namespace ombrix::testing
