/*
 * Pins down how a ROM file is hashed: which digests come from the bytes after the 16-byte header,
 * which from the sizes the header declares, and which from the whole file when the signature is
 * absent. A file is built in memory, written to a temporary directory, hashed, and compared with
 * the fixture database or with a digest of the same bytes computed here. Two more tests check the
 * CRC of a tail derived from running CRCs and the sizes read from header bytes. The last covers
 * paths that are refused with a FileError.
 */
#include "gamedb/rom_hashes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <span>
#include <string>
#include <vector>

#include "gamedb/data_hash.h"
#include "tests/gamedb/fixture_database.h"
#include "tests/support/gamedb_fixture.h"
#include "tests/support/temp_dir.h"

namespace ombrix {
namespace {

using testing::FixtureDatabase;
using testing::FixtureRomData;
using testing::InesHeader;
using testing::RomFile;
using testing::TempDir;

// 'A' is entry 0, 'B' entry 1 and so on, so the tests depend on the order of the fixture's
// entries. A letter beyond them throws std::out_of_range from at() instead of reading past the
// end.
const GameEntry& Game(char letter) {
    return FixtureDatabase().entries().at(static_cast<std::size_t>(letter - 'A'));
}

// The CRC-32 of everything after the header, front to back.
std::uint32_t InOrderCrc32(const std::string& file) {
    DataHash hash;
    hash.Update(
        std::span(reinterpret_cast<const std::uint8_t*>(file.data()), file.size()).subspan(16));
    return hash.Digest().crc32;
}

RomHashes HashBytes(const std::string& bytes) {
    TempDir dir;
    testing::WriteFileBytes(dir.File("rom.nes"), bytes);
    return HashRomFile(dir.File("rom.nes"));
}

// Every game of the fixture, in a file whose header declares it rightly: the
// digests computed here are the ones Python computed for the database.
TEST(HashRomFile, GivesTheDigestsTheDatabaseHasForEveryFixtureGame) {
    struct Case {
        char letter;
        testing::Header header;
        bool declaredIsRom;  // the header declares all of the data
    };
    testing::Header n20 = InesHeader(0x35, 1, 0, 1, 0x08);  // NES 2.0: 2^13 * 3 bytes of PRG
    // A low nibble of 0xF in byte 9 switches the PRG size to the exponent form: 0x35 is exponent
    // 13 and multiplier bits 1, so 2^13 * (1 * 2 + 1) = 24576 bytes. The high nibble 0 leaves CHR
    // a plain count, one unit of 8 KiB.
    n20[9] = 0x0F;
    // NES 2.0 with one misc ROM, which is the rest of the file.
    testing::Header m20 = InesHeader(2, 1, 0, 0, 0x08);
    m20[14] = 1;
    // Game M appears twice: the plain header declares 2 * 16 KiB + 8 KiB = 40960 bytes and stops
    // short of the end of the data, while m20 counts the rest in as a misc ROM. Only the first of
    // the two is therefore false in the last column.
    const std::vector<Case> cases{
        {'A', InesHeader(2, 1, 0, 1), true},
        {'B', InesHeader(8, 16, 4, 2), true},
        {'C', InesHeader(8, 0, 2, 1), true},
        {'D', InesHeader(2, 1, 99, 8, 1), true},
        {'E', InesHeader(1, 1, 0, 4), true},
        {'F', InesHeader(4, 0, 30, 8), true},
        {'G', InesHeader(4, 0, 30, 9), true},
        {'H', InesHeader(1, 0, 218, 8), true},
        {'I', InesHeader(1, 0, 218, 9), true},
        {'J', InesHeader(128, 0, 12, 0), true},
        {'K', InesHeader(2, 4, 3, 1), true},
        {'L', InesHeader(2, 1, 185, 1), true},
        {'M', InesHeader(2, 1, 0, 0), false},
        {'M', m20, true},
        {'N', n20, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.letter));
        const GameEntry& game = Game(c.letter);
        std::string file = RomFile(c.header, FixtureRomData(c.letter));
        RomHashes hashes = HashBytes(file);
        EXPECT_EQ(hashes.header, c.header);
        // The expected CRC is taken over the file's own bytes and not from the database, so it
        // pins that dataCrc32 follows the order of the file.
        EXPECT_EQ(hashes.dataCrc32, InOrderCrc32(file)) << "a trainer comes first in the file";
        EXPECT_EQ(hashes.fileSize, 16 + game.rom.size);
        EXPECT_EQ(hashes.whole, game.rom);
        EXPECT_EQ(hashes.wholeHasTrainer, game.trainer.has_value());
        EXPECT_EQ(hashes.declared == game.rom, c.declaredIsRom);
        EXPECT_EQ(hashes.prg, game.prg);
        EXPECT_EQ(hashes.chrSize, game.chr ? std::optional(game.chr->size) : std::nullopt);
        EXPECT_EQ(hashes.chrCrc32, game.chr ? std::optional(game.chr->crc32) : std::nullopt);
        EXPECT_EQ(hashes.headerless, std::nullopt) << "a file with the signature costs no more";
    }
}

// A file without the signature is read both ways at once: its first 16 bytes
// a damaged header, and all of it data that never had a header.
TEST(HashRomFile, HashesAFileWithoutTheSignatureWholeAsWell) {
    for (char letter : {'A', 'E', 'B'}) {
        SCOPED_TRACE(std::string(1, letter));
        const GameEntry& game = Game(letter);
        // The whole file is the data, a trainer first as a file holds it.
        RomHashes headerless = HashBytes(FixtureRomData(letter));
        // Only the headerless digest and the size are checked: the first 16 bytes of the game
        // itself are taken for a header here, so the other digests describe a game cut short.
        EXPECT_EQ(headerless.headerless, game.rom);
        EXPECT_EQ(headerless.fileSize, game.rom.size);

        testing::Header damaged = InesHeader(2, 1, 0, 1);
        damaged[0] = 'X';
        std::string file = RomFile(damaged, FixtureRomData(letter));
        RomHashes hashes = HashBytes(file);
        EXPECT_EQ(hashes.header, damaged);
        EXPECT_EQ(hashes.whole, game.rom);
        EXPECT_EQ(hashes.dataCrc32, InOrderCrc32(file));
        ASSERT_TRUE(hashes.headerless);
        EXPECT_EQ(hashes.headerless->size, file.size());
        // The header counts as data in this reading. A's file is 40960 + 16 bytes, 16 over a
        // multiple of 8 KiB, and E's is 25088 + 16, 528 over. Neither is the 512 that points to a
        // trainer, so the expected digest is one plain run over the file.
        DataHash all;
        all.Update(std::span(reinterpret_cast<const std::uint8_t*>(file.data()), file.size()));
        EXPECT_EQ(*hashes.headerless, all.Digest()) << "16 bytes over 8 KiB units: no trainer";
    }
}

// The two candidates: the sizes the header declares, and everything after it.
TEST(HashRomFile, HashesWhatTheHeaderDeclaresAndWhatTheFileHolds) {
    const std::string junk = "Downloaded from a ROM site\r\n";
    struct Case {
        const char* name;
        std::string file;
        std::optional<RomDigest> declared;
        RomDigest whole;
    };
    RomDigest aWithJunk =
        HashBytes(RomFile(InesHeader(2, 1, 0, 1), FixtureRomData('A'), junk)).whole;
    // B holds 131072 bytes of PRG and 131072 of CHR. A PRG count of 4 declares 65536 + 131072 =
    // 196608 bytes, a prefix that can be hashed; a count of 9 declares 278528, more than the
    // 262144 present, so declared is empty. A trainer flag adds 512 in the same way: 25088
    // declared against 24576 held.
    const std::vector<Case> cases{
        {"trailing junk: the declared data is the game",
         RomFile(InesHeader(2, 1, 0, 1), FixtureRomData('A'), junk), Game('A').rom, aWithJunk},
        {"too small a PRG count: the whole data is the game",
         RomFile(InesHeader(4, 16, 4, 2), FixtureRomData('B')),
         HashBytes(RomFile(InesHeader(4, 16, 4, 2), FixtureRomData('B').substr(0, 65536 + 131072)))
             .whole,
         Game('B').rom},
        {"too large a PRG count: no declared data",
         RomFile(InesHeader(9, 16, 4, 2), FixtureRomData('B')), std::nullopt, Game('B').rom},
        // The length, 512 over a multiple of 8 KiB, shows the trainer the flag does not.
        {"a trainer without its flag", RomFile(InesHeader(1, 1, 0, 0), FixtureRomData('E')),
         HashBytes(RomFile(InesHeader(1, 1, 0, 0), FixtureRomData('E').substr(0, 24576))).whole,
         Game('E').rom},
        {"a trainer flag without a trainer",
         RomFile(InesHeader(1, 1, 0, 4), FixtureRomData('E').substr(512)), std::nullopt,
         HashBytes(RomFile(InesHeader(1, 1, 0, 0), FixtureRomData('E').substr(512))).whole},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RomHashes hashes = HashBytes(c.file);
        EXPECT_EQ(hashes.declared, c.declared);
        EXPECT_EQ(hashes.whole, c.whole);
        EXPECT_EQ(hashes.fileSize, c.file.size());
        EXPECT_EQ(hashes.dataCrc32, InOrderCrc32(c.file));
    }
}

// The CHR ROM's CRC-32 comes from the running CRCs, for any split of the data.
TEST(HashRomFile, WorksOutTheChrCrcFromTheRunningCrcs) {
    struct Case {
        std::size_t head;
        std::size_t rest;
    };
    // The CRC-32 of head and rest together is the head's CRC carried over the length of the rest,
    // combined with the rest's own CRC. Two of them and that length therefore give the third
    // without reading the rest again. The pairs include empty sides and lengths that fit no ROM
    // unit.
    for (const Case& c : {Case{0, 0}, Case{0, 100}, Case{100, 0}, Case{16384, 8192},
                          Case{3, 1 << 20}, Case{(1 << 20) + 7, 5}}) {
        std::string bytes = testing::PatternBytes(0x55, c.head + c.rest);
        DataHash whole;
        DataHash head;
        DataHash rest;
        auto span = [&](std::size_t from, std::size_t count) {
            return std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()) + from, count);
        };
        whole.Update(span(0, bytes.size()));
        head.Update(span(0, c.head));
        rest.Update(span(c.head, c.rest));
        EXPECT_EQ(DataHash::Crc32OfRest(whole.Digest().crc32, head.Digest().crc32, c.rest),
                  rest.Digest().crc32)
            << c.head << " + " << c.rest;
    }
}

TEST(HashRomFile, ReadsTheNes20SizesOfAnNes20Header) {
    struct Case {
        int byte4, byte5, byte9;
        std::uint64_t prg, chr;
    };
    // Byte 9 holds the high bits of both counts, PRG in the low nibble and CHR in the high one:
    // 0x21 with zero counts gives 0x100 = 256 PRG and 0x200 = 512 CHR units. A nibble of 0xF picks
    // the exponent form, so CHR byte 0x1D is 2^7 * 3 = 384. The last case mixes both forms.
    for (const Case& c :
         {Case{2, 1, 0x00, 32768, 8192}, Case{0x00, 0x00, 0x21, 256 * 16384, 512 * 8192},
          Case{0x35, 0x1D, 0xFF, 24576, 384}, Case{0x00, 0x02, 0x0F, 1, 16384}}) {
        testing::Header header = InesHeader(c.byte4, c.byte5, 0, 0, 0x08);
        header[9] = static_cast<std::uint8_t>(c.byte9);
        DeclaredSizes sizes = DeclaredSizesOf(header);
        EXPECT_EQ(sizes.prg, c.prg) << c.byte4;
        EXPECT_EQ(sizes.chr, c.chr) << c.byte5;
    }
    // 2^63 * 7 bytes is more than any file holds: it saturates, it does not wrap.
    testing::Header enormous = InesHeader(0xFF, 0xFF, 0, 0, 0x08);
    enormous[9] = 0xFF;
    EXPECT_GE(DeclaredSizesOf(enormous).prg, std::uint64_t{1} << 61);
    EXPECT_GE(DeclaredSizesOf(enormous).chr, std::uint64_t{1} << 61);
    // Without the NES 2.0 mark, byte 9 is no size.
    testing::Header ines = InesHeader(2, 1, 0, 4);
    // If byte 9 were read here, PRG would be 0x102 = 258 units and CHR 0x201 = 513.
    ines[9] = 0x21;
    DeclaredSizes sizes = DeclaredSizesOf(ines);
    EXPECT_EQ(sizes.prg, 32768u);
    EXPECT_EQ(sizes.chr, 8192u);
    EXPECT_TRUE(sizes.trainer);
}

TEST(HashRomFile, RefusesWhatIsNoRomFile) {
    TempDir dir;
    struct Case {
        std::string path;
        const char* bytes;  // nullptr: leave the path as it is
        std::string reason;
    };
    const std::vector<Case> cases{
        {dir.File("short.nes"), "NES\x1a\x02\x01", "shorter than an iNES header (16 bytes)"},
        {dir.File("empty.nes"), "", "shorter than an iNES header (16 bytes)"},
        {dir.File("missing.nes"), nullptr, "No such file or directory"},
        {dir.path(), nullptr, "Is a directory"},
        {dir.File("pipe.nes"), nullptr, "Not a regular file"},
    };
    // Opening a pipe for reading can block until a writer appears, so without a check of the file
    // type this case could hang instead of failing. The pipe has to exist before the loop reaches
    // it.
    ASSERT_EQ(::mkfifo(dir.File("pipe.nes").c_str(), 0600), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        if (c.bytes != nullptr) {
            testing::WriteFileBytes(c.path, c.bytes);
        }
        try {
            HashRomFile(c.path);
            ADD_FAILURE() << "hashed";
        } catch (const FileError& error) {
            EXPECT_EQ(error.path(), c.path);
            EXPECT_EQ(error.reason(), c.reason);
        }
    }
}

}  // namespace
}  // namespace ombrix
