/*
 * Checks the decoding and encoding of 16-byte cartridge headers in three formats: iNES, archaic
 * iNES and NES 2.0. Reading tests build a header with Header, pass the format explicitly, and
 * compare decoded fields or byte sizes with hand-worked values. VersionOf, which picks the format
 * from the header and the file's length, is tested on its own table and then on real files.
 * Writing tests change a header through SetFieldValue, SetRomSize or SetRamSize and check both
 * what changed and what had to stay, including after a write that throws Overflow.
 */
#include "core/header_bytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/failure.h"
#include "tests/support/rom_headers.h"

namespace ombrix {
namespace {

constexpr std::uint64_t kib = 1024;
// A size past 64 bits is reported as this value; a wrapped sum could look small enough to fit a
// file.
constexpr std::uint64_t saturated = std::numeric_limits<std::uint64_t>::max();

// A signed header with bytes 4 to 15 as given.
HeaderBytes Header(std::array<std::uint8_t, 12> bytes) {
    // Bytes not listed are zero, so the fourth list entry is byte 7 and Header({2, 1}) leaves
    // bytes 6 to 15 clear.
    HeaderBytes h{0x4E, 0x45, 0x53, 0x1A};
    std::copy(bytes.begin(), bytes.end(), h.begin() + 4);
    return h;
}

using Fields = std::map<HeaderField, std::uint32_t>;

// Every field not named in `expected` must read 0.
void ExpectFields(const HeaderBytes& header, HeaderVersion version, const Fields& expected) {
    // The header is decoded twice, as a whole by HeaderFields and field by field by FieldValue,
    // and the two must agree with the table and so with each other.
    HeaderFields fields(header, version);
    for (std::size_t i = 0; i < headerFieldCount; ++i) {
        auto field = static_cast<HeaderField>(i);
        auto it = expected.find(field);
        std::uint32_t want = it == expected.end() ? 0 : it->second;
        EXPECT_EQ(fields[field], want) << "field " << i;
        EXPECT_EQ(FieldValue(header, field, version), want) << "field " << i;
    }
}

TEST(HeaderFields, DecodeEachFieldOfEachFormat) {
    using enum HeaderField;
    using enum HeaderVersion;
    struct Case {
        const char* name;
        HeaderBytes header;
        HeaderVersion version;
        Fields fields;
    };
    // Bytes 8 to 15 all ones except where a case says otherwise.
    const HeaderBytes full =
        Header({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    // In the nibbles-apart case byte 9 is 0xBC: its low nibble goes above PRG byte 0x12 to give
    // 0xC12, its high nibble above CHR byte 0x34 to give 0xB34. The mapper takes the high nibbles
    // of bytes 6 and 7 and the low nibble of byte 8: 0x56, 0x78 and 0x9A give 0xA75, and the 9
    // left over is the submapper. Byte 13 is read by console type: 0x52 is PPU 2 and hardware 5
    // for type 1 but nothing for type 2.
    for (const Case& c : std::vector<Case>{
             {"iNES flags one at a time",
              Header({2, 1, 0x01}),
              ines,
              {{prgRom, 2}, {chrRom, 1}, {verticalMirroring, 1}}},
             {"iNES battery", Header({0, 0, 0x02}), ines, {{battery, 1}}},
             {"iNES trainer", Header({0, 0, 0x04}), ines, {{trainer, 1}}},
             {"iNES four-screen", Header({0, 0, 0x08}), ines, {{fourScreen, 1}}},
             {"iNES mapper from two nibbles", Header({0, 0, 0x10, 0xF0}), ines, {{mapper, 0xF1}}},
             {"iNES Vs. flag", Header({0, 0, 0, 0x01}), ines, {{vsUnisystem, 1}}},
             {"iNES PlayChoice flag", Header({0, 0, 0, 0x02}), ines, {{playChoice10, 1}}},
             {"iNES bytes 8 and 9",
              Header({0, 0, 0, 0, 0x03, 0x01}),
              ines,
              {{inesPrgRam, 3}, {inesTvSystem, 1}}},
             {"iNES: no NES 2.0 field in bytes 8 to 15",
              full,
              ines,
              {{prgRom, 0xFF},
               {chrRom, 0xFF},
               {verticalMirroring, 1},
               {battery, 1},
               {trainer, 1},
               {fourScreen, 1},
               {mapper, 0xFF},
               {vsUnisystem, 1},
               {playChoice10, 1},
               {formatMarker, 3},
               {inesPrgRam, 0xFF},
               {inesTvSystem, 1}}},
             {"archaic iNES: byte 7 on is junk",
              full,
              archaicInes,
              {{prgRom, 0xFF},
               {chrRom, 0xFF},
               {verticalMirroring, 1},
               {battery, 1},
               {trainer, 1},
               {fourScreen, 1},
               {mapper, 0x0F},
               {formatMarker, 3}}},
             {"NES 2.0, every bit set, extended console",
              full,
              nes20,
              {{prgRom, 0xFFF},
               {chrRom, 0xFFF},
               {verticalMirroring, 1},
               {battery, 1},
               {trainer, 1},
               {fourScreen, 1},
               {mapper, 0xFFF},
               {formatMarker, 3},
               {consoleType, 3},
               {submapper, 15},
               {prgRamShift, 15},
               {prgNvramShift, 15},
               {chrRamShift, 15},
               {chrNvramShift, 15},
               {timing, 3},
               {extendedConsoleType, 15},
               {miscRoms, 3},
               {expansionDevice, 63}}},
             // Each nibble apart, so a swapped nibble shows.
             {"NES 2.0 nibbles apart",
              Header({0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF1, 0x02, 0x00, 0x02, 0x29}),
              nes20,
              {{prgRom, 0xC12},
               {chrRom, 0xB34},
               {battery, 1},
               {trainer, 1},
               {mapper, 0xA75},
               {formatMarker, 2},
               {submapper, 9},
               {prgRamShift, 14},
               {prgNvramShift, 13},
               {chrRamShift, 1},
               {chrNvramShift, 15},
               {timing, 2},
               {miscRoms, 2},
               {expansionDevice, 41}}},
             {"NES 2.0 Vs. System: byte 13 is PPU and hardware",
              Header({1, 1, 0, 0x09, 0, 0, 0, 0, 0, 0x52}),
              nes20,
              {{prgRom, 1},
               {chrRom, 1},
               {formatMarker, 2},
               {consoleType, 1},
               {vsPpu, 2},
               {vsHardware, 5}}},
             {"NES 2.0 PlayChoice-10: byte 13 means nothing",
              Header({1, 1, 0, 0x0A, 0, 0, 0, 0, 0, 0x52}),
              nes20,
              {{prgRom, 1}, {chrRom, 1}, {formatMarker, 2}, {consoleType, 2}}},
             {"NES 2.0 extended console: byte 13 is its type",
              Header({1, 1, 0, 0x0B, 0, 0, 0, 0, 0, 0x57}),
              nes20,
              {{prgRom, 1},
               {chrRom, 1},
               {formatMarker, 2},
               {consoleType, 3},
               {extendedConsoleType, 7}}},
         }) {
        SCOPED_TRACE(c.name);
        ExpectFields(c.header, c.version, c.fields);
    }
}

TEST(HeaderFields, FlagNibbleIsTheLowNibbleOfByteSix) {
    for (int byte6 : {0x00, 0x01, 0x5A, 0xF0, 0xFF}) {
        // Byte 7 is all ones, so a mix-up of the two bytes would show: for 0x5A the result must be
        // 0xA, not 0xF.
        HeaderBytes header = Header({0, 0, static_cast<std::uint8_t>(byte6), 0xFF});
        EXPECT_EQ(FlagNibble(header), byte6 & 0x0F) << byte6;
    }
}

// One rule for every reader of sizes: exact while the size fits in 64 bits,
// the largest 64-bit value beyond. 2^61 * 7, 2^62 * 3 and 2^63 fit.
TEST(RomSizes, CountUnitsOrTakeTheExponentFormAndSaturateOnlyPast64Bits) {
    using enum HeaderVersion;
    struct Case {
        const char* name;
        std::uint8_t low;
        std::uint8_t highNibble;  // byte 9's nibble for the size
        HeaderVersion version;
        std::uint64_t prg;
        std::uint64_t chr;
    };
    // In NES 2.0 a high nibble of F turns the low byte into an exponent E in its upper six bits
    // and a multiplier code M in its lower two, for 2^E * (2M + 1) bytes. With 10 << 2 | 1 that is
    // 1024 * 3 = 3072, whatever the unit. The 64-bit limit lies between 3 * 2^62, which fits, and
    // 5 * 2^62, which does not.
    for (const Case& c : {
             Case{"iNES counts", 255, 0x0F, ines, 255 * 16 * kib, 255 * 8 * kib},
             Case{"no ROM", 0, 0, nes20, 0, 0},
             Case{"NES 2.0 12-bit count", 0xFF, 0x0E, nes20, 0xEFF * 16 * kib, 0xEFF * 8 * kib},
             Case{"archaic: byte 9 is junk", 2, 0x0F, archaicInes, 32 * kib, 16 * kib},
             Case{"exponent 0, one byte", 0 << 2 | 0, 0x0F, nes20, 1, 1},
             Case{"exponent 10, times 3", 10 << 2 | 1, 0x0F, nes20, 3 * kib, 3 * kib},
             Case{"exponent 13, times 7", 13 << 2 | 3, 0x0F, nes20, 7 * 8 * kib, 7 * 8 * kib},
             Case{"exponent 60, times 5", 60 << 2 | 2, 0x0F, nes20, 5ull << 60, 5ull << 60},
             Case{"exponent 61, times 7", 61 << 2 | 3, 0x0F, nes20, 7ull << 61, 7ull << 61},
             Case{"exponent 62, times 3", 62 << 2 | 1, 0x0F, nes20, 3ull << 62, 3ull << 62},
             Case{"exponent 62, times 5", 62 << 2 | 2, 0x0F, nes20, saturated, saturated},
             Case{"exponent 63, once", 63 << 2 | 0, 0x0F, nes20, 1ull << 63, 1ull << 63},
             Case{"exponent 63, times 3", 63 << 2 | 1, 0x0F, nes20, saturated, saturated},
         }) {
        SCOPED_TRACE(c.name);
        // Byte 9 holds PRG's nibble low and CHR's high, so 0x0E is doubled to 0xEE.
        auto nibbles = static_cast<std::uint8_t>(c.highNibble << 4 | c.highNibble);
        // Byte 7 carries the NES 2.0 marker in every row, the iNES ones too: the sizes follow the
        // version passed in, not the marker.
        HeaderBytes header = Header({c.low, c.low, 0, 0x08, 0, nibbles});
        EXPECT_EQ(PrgRomSize(header, c.version), c.prg);
        EXPECT_EQ(ChrRomSize(header, c.version), c.chr);
    }
}

TEST(RomSizes, DeclaredFileSizeAddsHeaderTrainerAndRomWithoutWrapping) {
    using enum HeaderVersion;
    EXPECT_EQ(DeclaredFileSize(Header({2, 1}), ines), 16 + 40 * kib);
    EXPECT_EQ(DeclaredFileSize(Header({1, 0, 0x04}), ines), 16 + 512 + 16 * kib);
    EXPECT_EQ(DeclaredFileSize(Header({0, 0}), ines), 16u);
    // 2^63 twice overflows; so does 2^63 plus the header.
    EXPECT_EQ(DeclaredFileSize(Header({63 << 2, 63 << 2, 0, 0x08, 0, 0xFF}), nes20), saturated);
    EXPECT_EQ(DeclaredFileSize(Header({63 << 2, 0, 0, 0x08, 0, 0x0F}), nes20), 16 + (1ull << 63));
}

TEST(RomSizes, RamSizeIsSixtyFourShiftedLeft) {
    // Shift 0 is the exception to the rule: it means no RAM, not 64 bytes. The top shift, 15,
    // gives 64 << 15 = 2 MiB.
    for (auto [shift, size] : {std::pair{0u, std::uint64_t{0}},
                               {1u, 128u},
                               {7u, 8 * kib},
                               {9u, 32 * kib},
                               {15u, 2048 * kib}}) {
        EXPECT_EQ(RamSize(shift), size) << shift;
    }
}

TEST(HeaderVersion, NeedsTheMarkerAndSizesThatFitForNes20) {
    using enum HeaderVersion;
    struct Case {
        const char* name;
        HeaderBytes header;
        std::uint64_t fileSize;
        HeaderVersion version;
        bool marker;
    };
    const std::uint64_t prg2chr1 = 16 + 40 * kib;
    // The marker is binary 10 in bits 2 and 3 of byte 7. With it the header is NES 2.0 if its
    // declared size is at most the file's, and archaic if not. Without it, a set bit 2 or a
    // non-zero byte 15 makes it archaic, while bytes 8 to 11 do not matter and a short file stays
    // iNES. The marker column shows that HasNes20Marker looks at the bits alone, not at the size.
    for (const Case& c : {
             Case{"iNES", Header({2, 1}), prg2chr1, ines, false},
             Case{"iNES, file shorter than declared", Header({2, 1}), 100, ines, false},
             Case{"iNES with bytes 8 to 11 set", Header({2, 1, 0, 0x03, 1, 1, 1, 1}), prg2chr1,
                  ines, false},
             Case{"junk in byte 15", Header({2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}), prg2chr1,
                  archaicInes, false},
             Case{"archaic marker", Header({2, 1, 0, 0x04}), prg2chr1, archaicInes, false},
             Case{"both marker bits", Header({2, 1, 0, 0x0C}), prg2chr1, archaicInes, false},
             Case{"NES 2.0 that fits exactly", Header({2, 1, 0, 0x08}), prg2chr1, nes20, true},
             Case{"NES 2.0 in a longer file", Header({2, 1, 0, 0x08}), prg2chr1 + 1, nes20, true},
             Case{"NES 2.0 one byte too long for the file", Header({2, 1, 0, 0x08}), prg2chr1 - 1,
                  archaicInes, true},
             // The high nibbles count: 0x100 units of PRG do not fit.
             Case{"NES 2.0 whose byte 9 says more than the file holds",
                  Header({2, 1, 0, 0x08, 0, 0x01}), prg2chr1, archaicInes, true},
             Case{"NES 2.0 trainer counted", Header({2, 1, 0x04, 0x08}), prg2chr1, archaicInes,
                  true},
             Case{"NES 2.0 trainer that fits", Header({2, 1, 0x04, 0x08}), prg2chr1 + 512, nes20,
                  true},
             Case{"NES 2.0 beyond 64 bits", Header({63 << 2 | 3, 0, 0, 0x08, 0, 0x0F}), 1ull << 62,
                  archaicInes, true},
             Case{"NES 2.0 with the other byte 7 bits", Header({2, 1, 0xF0, 0xFB}), prg2chr1, nes20,
                  true},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VersionOf(c.header, c.fileSize), c.version);
        EXPECT_EQ(HasNes20Marker(c.header), c.marker);
    }
}

TEST(CleanedHeader, RewritesTheSignatureAndClearsTheTail) {
    // Both ends of this header are off: the fourth byte is 0x1B instead of 0x1A, and the tail is
    // non-zero. Bytes 4 to 7 must come through as they were.
    HeaderBytes dirty{0x4E, 0x45, 0x53, 0x1B, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    EXPECT_EQ(CleanedHeader(dirty),
              (HeaderBytes{0x4E, 0x45, 0x53, 0x1A, 1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0}));
}

// The format rule and the size decode on real files: every real header but
// five declares exactly its file's size; those five are longer.
TEST(RealHeaders, DeclareTheSizeOfTheirFiles) {
    const std::set<std::string> longer{
        "blargg_litewall/litewall2.nes", "blargg_litewall/litewall3.nes",
        "blargg_litewall/litewall5.nes", "nes15-1.0.0/nes15-NTSC.nes", "nes15-1.0.0/nes15-PAL.nes"};
    std::map<HeaderVersion, int> versions;
    for (const testing::RomHeader& rom : testing::RealRomHeaders()) {
        SCOPED_TRACE(rom.name);
        HeaderVersion version = VersionOf(rom.header, rom.size);
        ++versions[version];
        std::uint64_t declared = DeclaredFileSize(rom.header, version);
        // Extra bytes after the declared end are accepted for the listed files; a declared size
        // above the file's would fail either branch.
        if (longer.contains(rom.name)) {
            EXPECT_LT(declared, rom.size);
        } else {
            EXPECT_EQ(declared, rom.size);
        }
        // A header marked NES 2.0 is one by the full rule exactly when it fits.
        if (HasNes20Marker(rom.header)) {
            EXPECT_EQ(version, HeaderVersion::nes20);
            EXPECT_EQ(VersionOf(rom.header, declared - 1), HeaderVersion::archaicInes);
        }
    }
    // These counts are tied to the set of test files; adding one with a fitting NES 2.0 header
    // changes the first.
    EXPECT_EQ(versions[HeaderVersion::nes20], 5);
    EXPECT_EQ(versions[HeaderVersion::archaicInes], 1);  // "blargg" in bytes 8 to 13
}

// The NES 2.0 headers of the real files, decoded by hand.
TEST(RealHeaders, Nes20HeadersHoldTheirNes20Fields) {
    using enum HeaderField;
    std::map<std::string, Fields> expected{
        {"m22chrbankingtest/0-127.nes",
         {{prgRom, 1}, {chrRom, 16}, {mapper, 22}, {formatMarker, 2}}},
        {"nrom368/fail368.nes",
         {{prgRom, 2}, {chrRom, 1}, {verticalMirroring, 1}, {formatMarker, 2}, {timing, 2}}},
        {"other/oam3.nes", {{prgRom, 1}, {mapper, 7}, {formatMarker, 2}, {chrRamShift, 4}}},
        {"other/oc.nes", {{prgRom, 1}, {chrRom, 1}, {verticalMirroring, 1}, {formatMarker, 2}}},
        {"other/pulsar.nes",
         {{prgRom, 8},
          {battery, 1},
          {mapper, 1},
          {formatMarker, 2},
          {prgNvramShift, 9},
          {chrRamShift, 7}}},
    };
    // Counts the matches, since a listed file that is missing or renamed would otherwise just be
    // skipped.
    int seen = 0;
    for (const testing::RomHeader& rom : testing::RealRomHeaders()) {
        auto it = expected.find(rom.name);
        if (it == expected.end()) {
            continue;
        }
        SCOPED_TRACE(rom.name);
        ++seen;
        ExpectFields(rom.header, HeaderVersion::nes20, it->second);
    }
    EXPECT_EQ(seen, 5);
}

// Headers marked NES 2.0: the real ones and the edges a writer gets wrong.
std::vector<std::pair<std::string, HeaderBytes>> Nes20Headers() {
    // Each entry has the marker in byte 7: 'I' is 0x49, whose low nibble 9 reads as marker 2 and
    // console type 1. The limit entry uses 0xEE in byte 9, because F nibbles would switch both
    // sizes to the exponent form; 0xEFF is the largest count.
    std::vector<std::pair<std::string, HeaderBytes>> headers{
        {"exponent form, 2^13 * 3 and 2^10 * 7",
         Header({13 << 2 | 1, 10 << 2 | 3, 0x01, 0x08, 0, 0xFF})},
        {"mapper 4095, submapper 15", Header({1, 1, 0xF0, 0xF8, 0xFF})},
        {"extended console 0x0B, reserved high nibble set",
         Header({1, 0, 0, 0x0B, 0, 0, 0, 0, 0, 0xFB})},
        {"Vs. System, PPU 4, hardware 6", Header({2, 2, 0, 0x09, 0, 0, 0x07, 0, 1, 0x64})},
        {"every field at its limit, reserved bits set",
         Header({0xFF, 0xFF, 0xFF, 0xFB, 0xFF, 0xEE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})},
        // Sizes beyond the file: what a truncated dump looks like.
        {"truncated dump", Header({0x20, 0x10, 0x42, 0x08, 0x10, 0x00, 0x07, 0x07, 0x01})},
        // 'I' marks NES 2.0, the rest is a ripper's text.
        {"text that mimics the marker",
         Header({0x02, 0x01, 0x00, 'I', 'n', 'f', 'o', ' ', 'r', 'i', 'p', 'p'})},
    };
    for (const testing::RomHeader& rom : testing::RealRomHeaders()) {
        if (HasNes20Marker(rom.header)) {
            headers.emplace_back(rom.name, rom.header);
        }
    }
    return headers;
}

// Each field written in the order of the fields, so the console type comes
// before the Vs. and extended types that depend on it.
HeaderBytes WithFields(HeaderBytes header, const HeaderFields& fields) {
    for (std::size_t i = 0; i < headerFieldCount; ++i) {
        auto field = static_cast<HeaderField>(i);
        // Fields with a limit of 0 have no room in NES 2.0, so they are left out of the rewrite.
        if (FieldLimit(field, HeaderVersion::nes20) != 0) {
            SetFieldValue(header, field, fields[field], HeaderVersion::nes20);
        }
    }
    return header;
}

TEST(HeaderEncoding, Nes20FieldsRoundTrip) {
    const std::size_t corpusHeaders = 5;
    std::vector<std::pair<std::string, HeaderBytes>> headers = Nes20Headers();
    ASSERT_GT(headers.size(), corpusHeaders);
    for (const auto& [name, header] : headers) {
        SCOPED_TRACE(name);
        HeaderFields fields(header, HeaderVersion::nes20);
        // Onto itself: not one bit changes, reserved bits included.
        EXPECT_EQ(WithFields(header, fields), header);
        // Onto an empty header: the same fields decode.
        HeaderBytes fresh = WithFields(Header({}), fields);
        HeaderFields again(fresh, HeaderVersion::nes20);
        // Fields are compared rather than bytes, since reserved bits belong to no field and do not
        // carry over: from byte 13 = 0xFB of the extended console only the B arrives.
        for (std::size_t i = 0; i < headerFieldCount; ++i) {
            auto field = static_cast<HeaderField>(i);
            EXPECT_EQ(again[field], fields[field]) << FieldName(field);
        }
        // Sizes in bytes, and RAM sizes through their byte counts.
        HeaderBytes sized = Header({0, 0, 0, 0x08});
        // A byte size may come back in the other form, as 16 KiB of PRG is both 1 unit and 2^14 *
        // 1, so the sizes are compared and not the raw fields.
        SetRomSize(sized, HeaderField::prgRom, PrgRomSize(header, HeaderVersion::nes20));
        SetRomSize(sized, HeaderField::chrRom, ChrRomSize(header, HeaderVersion::nes20));
        EXPECT_EQ(PrgRomSize(sized, HeaderVersion::nes20),
                  PrgRomSize(header, HeaderVersion::nes20));
        EXPECT_EQ(ChrRomSize(sized, HeaderVersion::nes20),
                  ChrRomSize(header, HeaderVersion::nes20));
        for (HeaderField ram : {HeaderField::prgRamShift, HeaderField::prgNvramShift,
                                HeaderField::chrRamShift, HeaderField::chrNvramShift}) {
            // A shift goes out as bytes and must return as the same shift: 9 becomes 32768 bytes
            // and then 9 again; 0 stays 0.
            SetRamSize(sized, ram, RamSize(fields[ram]));
            EXPECT_EQ(FieldValue(sized, ram, HeaderVersion::nes20), fields[ram]) << FieldName(ram);
        }
    }
}

// The bits no field holds, as the format leaves them reserved.
TEST(HeaderEncoding, ReservedBitsSurviveEveryFieldWrite) {
    struct Reserved {
        std::size_t offset;
        std::uint8_t mask;
    };
    // Timing uses only the low two bits of byte 12, the misc ROM count the low two of byte 14 and
    // the expansion device the low six of byte 15; the masks cover the rest.
    const std::vector<Reserved> reserved{{12, 0xFC}, {14, 0xFC}, {15, 0xC0}};
    for (std::uint8_t console : std::vector<std::uint8_t>{0, 1, 2, 3}) {
        SCOPED_TRACE(static_cast<int>(console));
        HeaderBytes header = Header(
            {0, 0, 0, static_cast<std::uint8_t>(0x08 | console), 0, 0, 0, 0, 0xFC, 0, 0xFC, 0xC0});
        // The first pass writes 0 to the fields, the second their largest value, so both a
        // clearing and a setting write that spills over its field would show.
        for (std::uint32_t pick : {0u, 1u}) {
            for (std::size_t i = 0; i < headerFieldCount; ++i) {
                auto field = static_cast<HeaderField>(i);
                std::uint32_t limit = FieldLimit(field, HeaderVersion::nes20);
                // The console type is set by the outer loop and decides which writes are allowed,
                // and the marker shares its nibble; changing either here would break the last
                // check on byte 7.
                if (limit == 0 || field == HeaderField::consoleType ||
                    field == HeaderField::formatMarker) {
                    continue;
                }
                bool vsField = field == HeaderField::vsPpu || field == HeaderField::vsHardware;
                bool extendedField = field == HeaderField::extendedConsoleType;
                // The Vs. fields take a non-zero value only with console type 1 and the extended
                // type only with 3; elsewhere such a write throws Overflow. So with console 1 the
                // second pass writes the limit to vsPpu and 0 to extendedConsoleType.
                bool heldHere = vsField ? console == 1 : !extendedField || console == 3;
                SetFieldValue(header, field, heldHere ? limit * pick : 0, HeaderVersion::nes20);
            }
            for (const Reserved& r : reserved) {
                EXPECT_EQ(header[r.offset] & r.mask, r.mask) << r.offset;
            }
            // Only the low nibble is compared, because the high one is part of the mapper and was
            // written.
            EXPECT_EQ(header[7] & 0x0F, 0x08 | console);
        }
    }
}

TEST(HeaderEncoding, RomSizesTakeTheCountOrTheExponentForm) {
    struct Case {
        std::uint64_t bytes;
        std::uint64_t unit;
        std::optional<std::uint32_t> raw;
    };
    // The result is the 12-bit field: the low byte with the nibble from byte 9 above it. A count
    // is preferred when the size is a whole number of units below 0xF00, so 16 KiB of PRG is 1 and
    // not 2^14. 8 KiB is half a PRG unit and becomes 2^13 * 1, which is 0xF34. 9 bytes have the
    // odd part 9, for which there is no multiplier, so no value comes back.
    for (const Case& c : {
             Case{0, prgRomUnit, 0},
             Case{16 * kib, prgRomUnit, 1},
             Case{8 * kib, chrRomUnit, 1},
             Case{8 * kib, prgRomUnit, 0xF00 | 13 << 2},
             Case{3839 * 16 * kib, prgRomUnit, 0xEFF},
             Case{4096 * 16 * kib, prgRomUnit, 0xF00 | 26 << 2},
             // 3840 units = 2^8 * 15: too many units, and 15 is no multiplier.
             Case{3840 * 16 * kib, prgRomUnit, std::nullopt},
             Case{24 * kib, prgRomUnit, 0xF00 | 13 << 2 | 1},
             Case{1, chrRomUnit, 0xF00},
             Case{5 * 1024, chrRomUnit, 0xF00 | 10 << 2 | 2},
             Case{9, chrRomUnit, std::nullopt},
             Case{1ull << 63, prgRomUnit, 0xF00 | 63 << 2},
             Case{7ull << 61, prgRomUnit, 0xF00 | 61 << 2 | 3},
         }) {
        SCOPED_TRACE(std::to_string(c.bytes) + " in units of " + std::to_string(c.unit));
        EXPECT_EQ(RomSizeField(c.bytes, c.unit), c.raw);
    }
}

TEST(HeaderEncoding, RomSizeKeepsAFormThatSaysTheSameSize) {
    // 32 KiB of PRG as 2^15 * 1.
    HeaderBytes exponent = Header({15 << 2, 1, 0, 0x08, 0, 0x0F});
    HeaderBytes kept = exponent;
    // A fresh write would choose count 2 for 32 KiB; the field already says that size, so its
    // bytes are left alone.
    SetRomSize(kept, HeaderField::prgRom, 32 * kib);
    EXPECT_EQ(kept, exponent);
    // A new size does replace the form: 48 KiB is 3 units, and the F nibble in byte 9 must go, or
    // the 3 would be read as 2^0 * 7 bytes.
    SetRomSize(kept, HeaderField::prgRom, 48 * kib);
    EXPECT_EQ(kept, Header({3, 1, 0, 0x08, 0, 0x00}));
    // A try block instead of EXPECT_THROW gives access to the message; getting past the call is
    // itself the failure.
    try {
        SetRomSize(kept, HeaderField::chrRom, 9);
        ADD_FAILURE() << "9 bytes of CHR written";
    } catch (const Overflow& overflow) {
        EXPECT_EQ(overflow.text(),
                  "CHR ROM size 9 bytes is neither a count of 8 KiB units below "
                  "3840 nor 2^E times 1, 3, 5 or 7");
    }
    EXPECT_EQ(kept, Header({3, 1, 0, 0x08, 0, 0x00}));
}

TEST(HeaderEncoding, RamSizesArePowersOfTwoFrom128Bytes) {
    // This is the inverse of RamSize: 8 KiB is 64 << 7, so it gives 7. 64 bytes cannot be written,
    // since the shift would be 0 and that means none; 4 MiB would need 16, one more than a nibble
    // holds.
    for (auto [bytes, shift] : {std::pair{std::uint64_t{0}, std::optional<std::uint32_t>{0}},
                                {64, std::nullopt},
                                {96, std::nullopt},
                                {128, 1},
                                {8 * kib, 7},
                                {3000, std::nullopt},
                                {2048 * kib, 15},
                                {4096 * kib, std::nullopt}}) {
        EXPECT_EQ(RamShiftCount(bytes), shift) << bytes;
    }
    HeaderBytes header = Header({0, 0, 0, 0x08});
    SetRamSize(header, HeaderField::chrNvramShift, 32 * kib);
    SetRamSize(header, HeaderField::prgRamShift, 128);
    // PRG-RAM's shift 1 is in the low nibble of byte 10 and CHR-NVRAM's shift 9 in the high nibble
    // of byte 11; their neighbours stay 0.
    EXPECT_EQ(header, Header({0, 0, 0, 0x08, 0, 0, 0x01, 0x90}));
    try {
        SetRamSize(header, HeaderField::prgNvramShift, 3000);
        ADD_FAILURE() << "3000 bytes of PRG-NVRAM written";
    } catch (const Overflow& overflow) {
        EXPECT_EQ(overflow.text(),
                  "PRG-NVRAM 3000 bytes is neither 0 nor a power of two from 128 to 2097152");
    }
}

TEST(HeaderEncoding, AValueTheFieldCannotHoldFailsAndWritesNothing) {
    using enum HeaderField;
    struct Case {
        HeaderField field;
        std::uint32_t value;
        HeaderVersion version;
        std::uint8_t console;
        const char* text;
    };
    // The limit depends on the version: 256 fits a NES 2.0 mapper but not an iNES one. In the last
    // two rows the value itself is in range, and the console type in byte 7 is what refuses it.
    for (const Case& c : {
             Case{mapper, 4096, HeaderVersion::nes20, 0,
                  "mapper 4096 does not fit in the header (0 to 4095)"},
             Case{mapper, 256, HeaderVersion::ines, 0,
                  "mapper 256 does not fit in the header (0 to 255)"},
             Case{submapper, 16, HeaderVersion::nes20, 0,
                  "submapper 16 does not fit in the header (0 to 15)"},
             Case{vsPpu, 2, HeaderVersion::nes20, 0,
                  "Vs. PPU type 2 needs another console type than 0"},
             Case{extendedConsoleType, 4, HeaderVersion::nes20, 1,
                  "extended console type 4 needs another console type than 1"},
         }) {
        SCOPED_TRACE(c.text);
        HeaderBytes header = Header({1, 1, 0, static_cast<std::uint8_t>(0x08 | c.console)});
        const HeaderBytes before = header;
        try {
            SetFieldValue(header, c.field, c.value, c.version);
            ADD_FAILURE() << "written";
        } catch (const Overflow& overflow) {
            EXPECT_EQ(overflow.text(), c.text);
        }
        // A caller that catches Overflow can go on with the header it had.
        EXPECT_EQ(header, before);
    }
}

}  // namespace
}  // namespace ombrix
