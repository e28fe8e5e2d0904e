#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace ombrix::testing {

// nes20db-fixture.xml, a database in the real layout whose hashes
// tests/data/make_nes20db_fixture.py computed with Python's zlib and hashlib.
std::string GameDatabaseFixturePath();

// nes20db-misc-rom-fixture.xml, by the same script: the games U to Z, dumps
// with misc ROMs (PlayChoice-10 ones among them) that share their PRG and CHR
// ROM with a plain release or a bad dump.
std::string MiscRomFixturePath();

// The text of that database with a twin of the game `letter` ("A" to "T"):
// the same data under another name with another mapper, so that a ROM of that
// data is ambiguous.
std::string GameDatabaseFixtureWithTwinOf(char letter);

// The bytes of one ROM area of the fixture: the top byte of a 32-bit
// xorshift, stepped once per byte, as tests/data/make_nes20db_fixture.py makes them.
std::string PatternBytes(std::uint32_t seed, std::size_t size);

using Header = std::array<std::uint8_t, 16>;

// An iNES 1.0 header: the signature, the PRG and CHR counts, the mapper and
// the flag nibble of byte 6, and byte 7's low nibble.
Header InesHeader(int prg, int chr, int mapper, int flags, int byte7Low = 0);

// The data of the fixtures' game `letter` ("A" to "Z") as a ROM file holds
// it after the header: trainer, PRG, CHR, misc ROM.
std::string FixtureRomData(char letter);

// A whole file: `header`, `data`, then `trailing`.
std::string RomFile(const Header& header, const std::string& data,
                    const std::string& trailing = "");

}  // namespace ombrix::testing
