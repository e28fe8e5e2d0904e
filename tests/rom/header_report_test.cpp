/*
 * Checks the report made from a ROM file's first 16 bytes and its size: the detected format, the
 * size the header counts, and the sentence shown to the user. The HeaderReport and NES 2.0 tests
 * build a Header in memory and pass it to DescribeHeader, with HeaderReportText turning the result
 * into text where wording is tested. The ReadHeaderReport tests go through a file on disk and
 * compare with that in-memory path, or with fixed sentences for real ROMs. Cases sit in tables,
 * and a trace names the failing row.
 */
#include "rom/header_report.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "core/failure.h"
#include "tests/support/rom_headers.h"
#include "tests/support/temp_dir.h"

namespace ombrix {
namespace {

using Header = std::array<std::uint8_t, 16>;

// A signed header with the given PRG and CHR counts and bytes 6 to 15.
Header MakeHeader(std::uint8_t prg, std::uint8_t chr, std::array<std::uint8_t, 10> rest = {}) {
    // The ten bytes without an initializer start as zero, so a header built without `rest` is a
    // plain one with mapper 0.
    Header h{0x4E, 0x45, 0x53, 0x1A, prg, chr};
    // Index i of `rest` lands in byte i + 6, so {0, 0x08} leaves byte 6 at zero and puts the NES
    // 2.0 marker in byte 7. The array has exactly ten elements, which fills the header to byte 15.
    std::copy(rest.begin(), rest.end(), h.begin() + 6);
    return h;
}

// PRG is counted in units of 16 KiB and CHR in units of 8 KiB, so MakeHeader(2, 1) stands for 32 +
// 8 KiB behind the 16 header bytes.
constexpr std::uint64_t kib = 1024;

// Bits 2 and 3 of byte 7 steer the format: 0x08 means NES 2.0, 0x04 archaic (the 'D' of DiskDude!
// is 0x44), and 0x0C counts as junk. Trainer bit 0x04 in byte 6 adds 512 bytes to the size.
TEST(HeaderReport, DetectsTheFormatAndTheSizeTheHeaderCounts) {
    struct Case {
        const char* name;
        Header header;
        HeaderFormat format;
        std::uint64_t expectedSize;
    };
    // The exponent row has PRG byte 41, so E = 10 and M = 1 give 1024 * 3 = 3 KiB, and CHR byte
    // 12, so E = 3 and M = 0 give 8 bytes. With E = 63 and M = 3 the product 2^63 * 7 does not
    // fit, and the result stays at UINT64_MAX. In the plain iNES row with 0x01 in byte 9, that
    // byte adds nothing to the counts.
    for (const Case& c : {
             Case{"plain iNES", MakeHeader(2, 1), HeaderFormat::ines, 16 + 32 * kib + 8 * kib},
             Case{"trainer", MakeHeader(1, 0, {0x04}), HeaderFormat::ines, 16 + 512 + 16 * kib},
             Case{"bytes 8 to 11 are iNES fields", MakeHeader(1, 1, {0, 0x01, 0x02, 0x01, 0x30}),
                  HeaderFormat::ines, 16 + 24 * kib},
             Case{"VS and PlayChoice bits", MakeHeader(1, 1, {0, 0x03}), HeaderFormat::ines,
                  16 + 24 * kib},
             Case{"junk in bytes 12 to 15", MakeHeader(2, 1, {0, 0, 'b', 'l', 'a', 'r', 'g', 'g'}),
                  HeaderFormat::inesWithJunk, 16 + 40 * kib},
             Case{"byte 7 bits 2 and 3 both set", MakeHeader(1, 0, {0, 0x0C}),
                  HeaderFormat::inesWithJunk, 16 + 16 * kib},
             Case{"DiskDude!",
                  MakeHeader(8, 0, {0x40, 'D', 'i', 's', 'k', 'D', 'u', 'd', 'e', '!'}),
                  HeaderFormat::archaicInes, 16 + 128 * kib},
             // NES 2.0 takes the high nibbles of the counts from byte 9.
             Case{"NES 2.0", MakeHeader(2, 1, {0, 0x08}), HeaderFormat::nes20, 16 + 40 * kib},
             Case{"NES 2.0 with 12-bit counts", MakeHeader(0x00, 0x02, {0, 0x08, 0, 0x11}),
                  HeaderFormat::nes20, 16 + 256 * 16 * kib + 258 * 8 * kib},
             // High nibble 0xF: 2^E * (2M + 1) bytes from the low byte EEEEEEMM.
             Case{"NES 2.0 exponent sizes", MakeHeader(10 << 2 | 1, 3 << 2, {0x04, 0x08, 0, 0xFF}),
                  HeaderFormat::nes20, 16 + 512 + 3 * kib + 8 * 1},
             Case{"NES 2.0 beyond 64 bits", MakeHeader(63 << 2 | 3, 0, {0, 0x08, 0, 0x0F}),
                  HeaderFormat::nes20, UINT64_MAX},
             // Exact while it fits in 64 bits, however large the exponent.
             Case{"NES 2.0 exponent 62", MakeHeader(62 << 2 | 1, 0, {0, 0x08, 0, 0x0F}),
                  HeaderFormat::nes20, 16 + (std::uint64_t{3} << 62)},
         }) {
        SCOPED_TRACE(c.name);
        // The file size passed in equals the expected one, so a NES 2.0 marker is not rejected for
        // a file that is too short. The size in the report must still come from the header bytes.
        HeaderReport report = DescribeHeader(c.header, c.expectedSize);
        EXPECT_EQ(report.format, c.format);
        EXPECT_EQ(report.expectedSize, c.expectedSize);
        EXPECT_TRUE(report.signatureIntact);
        EXPECT_TRUE(report.complete);
    }
}

// The advice in each sentence follows from which bytes an operation writes: a save writes 4 to 7,
// Clean Header 0 to 3 and 8 to 15. Junk in byte 7 therefore survives Clean Header, and a damaged
// signature does not.
TEST(HeaderReport, TellsWhatASaveOrCleanHeaderDoesToTheHeader) {
    struct Case {
        Header header;
        std::uint64_t fileSize;
        std::string text;
    };
    // 16 + 2 * 16384 + 8192 = 40976, the number in the sentences below.
    const std::uint64_t size = 16 + 40 * kib;  // PRG 2, CHR 1
    // The rows one byte off pin the singular "1 byte" beside the plural. A NES 2.0 file that is
    // too long keeps its format name; one that is too short gets another sentence, tested further
    // down. Below 16 bytes the text gives just the length, whatever the bytes hold.
    for (const Case& c : {
             Case{MakeHeader(2, 1), size, "iNES header. Size matches: 40976 bytes."},
             Case{MakeHeader(2, 1), size + 1,
                  "iNES header. The file is 1 byte longer than its header says."},
             Case{MakeHeader(2, 1), size - 4096,
                  "iNES header. The file is 4096 bytes shorter than its header says."},
             Case{MakeHeader(2, 1, {0, 0x08}), size, "NES 2.0 header. Size matches: 40976 bytes."},
             Case{MakeHeader(2, 1, {0, 0x08}), size + 1,
                  "NES 2.0 header. The file is 1 byte longer than its header says."},
             Case{MakeHeader(2, 1, {0, 0, 0, 0, 0, 0, 'j', 'u', 'n', 'k'}), size,
                  "iNES header with junk in bytes 8-15: Clean Header removes it. Size matches: "
                  "40976 bytes."},
             Case{MakeHeader(2, 1, {0, 0x0C}), size,
                  "iNES header with junk in byte 7: a save removes it, Clean Header leaves it. "
                  "Size matches: 40976 bytes."},
             Case{MakeHeader(2, 1, {0, 0x0C, 0, 0, 0, 0, 'j', 'u', 'n', 'k'}), size,
                  "iNES header with junk in bytes 7-15: a save with cleaning removes it all, "
                  "Clean Header only bytes 8-15. Size matches: 40976 bytes."},
             Case{MakeHeader(2, 1, {0, 'D', 'i', 's', 'k', 'D', 'u', 'd', 'e', '!'}), size,
                  "Archaic iNES header: bytes 7-15 may be junk, the mapper too; Clean Header "
                  "clears bytes 8-15. Size matches: 40976 bytes."},
             Case{{0x4E, 0x45, 0x53, 0x1B, 2, 1},
                  size,
                  "Damaged signature 4E 45 53 1B: Clean Header repairs it. iNES header. Size "
                  "matches: 40976 bytes."},
             Case{{}, 0, "Only 0 bytes: too short for an iNES header."},
             Case{{0x4E, 0x45, 0x53, 0x1A, 2}, 5, "Only 5 bytes: too short for an iNES header."},
         }) {
        // The rows have no name, so the expected sentence identifies the one that failed.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(HeaderReportText(DescribeHeader(c.header, c.fileSize)), c.text);
    }
}

// The fields beyond the window's, where they differ from a plain NTSC
// cartridge with standard controllers.
TEST(HeaderReport, NamesTheNes20FieldsBriefly) {
    struct Case {
        const char* name;
        // Index i is header byte i + 6: index 2 is byte 8 with the submapper, index 4 byte 10 with
        // the PRG-RAM sizes, index 9 byte 15 with the expansion device.
        std::array<std::uint8_t, 10> bytes6To15;
        // Just the part between the format name and the size sentence, with its leading colon, or
        // empty when there is nothing to name.
        std::string fields;
    };
    // A RAM nibble n above 0 means 64 << n bytes, the low nibble for RAM and the high one for
    // NVRAM: 0x21 in byte 10 gives 128 and 256 bytes, 0xFE in byte 11 gives 1 and 2 MiB. Byte 13
    // is split by console type: for a Vs. System 0x58 is PPU 8 and hardware 5, for an extended
    // console the low nibble is the type. Zapper is 0xC8 & 0x3F = 8.
    for (const Case& c : {
             Case{"nothing beyond iNES", {0, 0x08, 0, 0, 0, 0, 0, 0, 0, 0x01}, ""},
             Case{"submapper, PRG-RAM, PAL",
                  {0, 0x08, 0x10, 0, 0x07, 0, 0x01},
                  ": submapper 1, "
                  "PRG-RAM 8 KiB, PAL"},
             Case{"mapper bits 8 to 11 are the window's", {0, 0x08, 0x0F}, ""},
             Case{"every RAM, smallest to largest",
                  {0, 0x08, 0, 0, 0x21, 0xFE},
                  ": PRG-RAM 128 bytes, PRG-NVRAM 256 bytes, CHR-RAM 1 MiB, CHR-NVRAM 2 MiB"},
             Case{"Vs. System game",
                  {0x38, 0x69, 0, 0, 0x05, 0, 0, 0x03, 0, 0x04},
                  ": Vs. System (Unisystem, PPU RP2C04-0002), PRG-RAM 2 KiB, expansion device "
                  "Vs. System, 1P via $4016"},
             Case{"Vs. Dual System",
                  {0, 0x09, 0, 0, 0, 0, 0, 0x58},
                  ": Vs. System (Dual System, PPU RC2C05-01)"},
             Case{"Vs. types the table does not know",
                  {0, 0x09, 0, 0, 0, 0, 0, 0xFC},
                  ": Vs. System (hardware 15, PPU 12)"},
             Case{"PlayChoice-10 with its misc ROMs",
                  {0, 0x0A, 0, 0, 0, 0, 0, 0, 0x03},
                  ": PlayChoice-10, 3 misc ROMs"},
             Case{"one misc ROM", {0, 0x08, 0, 0, 0, 0, 0, 0, 0x01}, ": 1 misc ROM"},
             Case{"extended console", {0, 0x0B, 0, 0, 0, 0, 0x03, 0x07}, ": VT03, Dendy"},
             Case{"extended type 1 is the Vs. System without Vs. types",
                  {0, 0x0B, 0, 0, 0, 0, 0, 0x01},
                  ": Vs. System"},
             Case{"extended console the table does not know",
                  {0, 0x0B, 0, 0, 0, 0, 0, 0x0E},
                  ": console type 14"},
             Case{"multiple regions", {0, 0x08, 0, 0, 0, 0, 0x02}, ": multiple regions"},
             // Bits 6 and 7 of byte 15 are no part of the device.
             Case{"Zapper", {0, 0x08, 0, 0, 0, 0, 0, 0, 0, 0xC8}, ": expansion device Zapper"},
             Case{"last device of six bits",
                  {0, 0x08, 0, 0, 0, 0, 0, 0, 0, 0x3F},
                  ": expansion device Zecheng keyboard"},
         }) {
        SCOPED_TRACE(c.name);
        Header header = MakeHeader(1, 0, c.bytes6To15);
        // One PRG unit and no CHR make 16400 bytes, an exact match, so the size sentence is the
        // same in every row and no misc ROM bytes are left over.
        std::uint64_t fileSize = 16 + 16 * kib;
        EXPECT_EQ(HeaderReportText(DescribeHeader(header, fileSize)),
                  "NES 2.0 header" + c.fields + ". Size matches: 16400 bytes.");
    }
}

// The marker alone is no proof: a marked header that the file cannot hold,
// or whose tail is a text, is named for what it is and not called junk.
TEST(HeaderReport, AMarkedHeaderItsFileCannotHoldIsReportedWithTheReason) {
    struct Case {
        const char* name;
        Header header;
        std::uint64_t fileSize;
        std::string text;
    };
    // This counts PRG and CHR alone. The header gives the number of misc ROMs but not their size,
    // so a marked file may be longer than this, and a file without its misc ROMs still matches.
    const std::uint64_t size = 16 + 40 * kib;  // PRG 2, CHR 1
    // In the text row 'H' is 0x48, which carries the NES 2.0 marker by chance. Its space, 0x20 in
    // byte 9, would also raise CHR to 0x201 = 513 units and make the file too short, yet the text
    // is the reason reported. With a damaged signature, the repair sentence comes first and the
    // reason follows.
    for (const Case& c : {
             Case{"truncated NES 2.0 dump", MakeHeader(2, 1, {0, 0x08, 0x10, 0, 0x07}),
                  size - 8 * kib,
                  "Marked NES 2.0, but the file is 8192 bytes shorter than its header says."},
             Case{"a ripper's text with the marker bits",
                  MakeHeader(2, 1, {0, 'H', 'i', ' ', 't', 'h', 'e', 'r', 'e', '!'}), size,
                  "Marked NES 2.0, but bytes 8-15 read as text \"i there!\"."},
             Case{"damaged signature too",
                  {0x4E, 0x45, 0x53, 0x00, 2, 1, 0, 0x08},
                  size - 1,
                  "Damaged signature 4E 45 53 00: Clean Header repairs it. Marked NES 2.0, but "
                  "the file is 1 byte shorter than its header says."},
             Case{"misc ROMs make a file longer, not shorter",
                  MakeHeader(2, 1, {0, 0x0A, 0, 0, 0, 0, 0, 0, 0x03}), size + 8224,
                  "NES 2.0 header: PlayChoice-10, 3 misc ROMs. 8224 bytes of misc ROM follow "
                  "the CHR ROM."},
             Case{"one byte of misc ROM", MakeHeader(2, 1, {0, 0x08, 0, 0, 0, 0, 0, 0, 0x01}),
                  size + 1, "NES 2.0 header: 1 misc ROM. 1 byte of misc ROM follows the CHR ROM."},
             Case{"misc ROMs missing", MakeHeader(2, 1, {0, 0x08, 0, 0, 0, 0, 0, 0, 0x01}), size,
                  "NES 2.0 header: 1 misc ROM. Size matches: 40976 bytes."},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HeaderReportText(DescribeHeader(c.header, c.fileSize)), c.text);
    }
}

TEST(ReadHeaderReport, ReadsTheHeaderAndSizeOfTheFileWithoutChangingIt) {
    testing::TempDir dir;
    std::string path = dir.File("game.nes");
    // The high nibble of byte 9 extends the CHR count: 0x10 with a low byte of 1 gives 0x101 = 257
    // units.
    Header header = MakeHeader(1, 1, {0x04, 0x08, 0, 0x10});
    std::string bytes(header.begin(), header.end());
    // Trainer, PRG and CHR at the exact size the header counts, 2122256 bytes with the header, so
    // both size checks below can use the length of the string.
    bytes += std::string(512 + 16 * kib + 257 * 8 * kib, 'x');
    testing::WriteFileBytes(path, bytes);

    HeaderReport report = ReadHeaderReport(path);
    // Comparing whole reports ties the file reader to DescribeHeader, whose details the tests
    // above cover.
    EXPECT_EQ(report, DescribeHeader(header, bytes.size()));
    EXPECT_EQ(report.expectedSize, bytes.size());
    EXPECT_EQ(testing::ReadFileBytes(path), bytes);
}

TEST(ReadHeaderReport, AShortFileIsReportedAsSuchAndItsMissingBytesReadAsZero) {
    testing::TempDir dir;
    std::string path = dir.File("short.nes");
    // No byte here is zero, so the conversion from a C string keeps all six. A zero would end it
    // early.
    testing::WriteFileBytes(path, "NES\x1a\x02\x01");
    HeaderReport report = ReadHeaderReport(path);
    EXPECT_FALSE(report.complete);
    EXPECT_EQ(report.fileSize, 6u);
    // MakeHeader fills bytes 6 to 15 with zeros, so equality holds just when the reader does the
    // same for the bytes past the end of the file.
    EXPECT_EQ(report, DescribeHeader(MakeHeader(2, 1), 6));
}

TEST(ReadHeaderReport, FailsForPathsThatNameNoReadableFile) {
    testing::TempDir dir;
    // A missing file, a directory and an empty path. The empty one is spelled as a std::string
    // because the braced list needs a single element type.
    for (const std::string& path : {dir.File("missing.nes"), dir.path(), std::string("")}) {
        SCOPED_TRACE(path);
        // A try block instead of EXPECT_THROW, since the path and the reason inside the exception
        // are checked too.
        try {
            ReadHeaderReport(path);
            // This records the failure without leaving the test, so the remaining paths still run.
            ADD_FAILURE() << "no failure";
        } catch (const FileError& error) {
            EXPECT_EQ(error.path(), path);
            EXPECT_FALSE(error.reason().empty());
        }
    }
    EXPECT_FALSE(testing::FileExists(dir.File("missing.nes"))) << "reading created a file";
}

// The real headers: every kind of header the corpus holds gets its own
// sentence; everything else is a well-formed iNES file of the right size.
TEST(ReadHeaderReport, DescribesRealRomFiles) {
    const std::string longer = "iNES header. The file is 4096 bytes longer than its header says.";
    // Keyed by the name in the test data. A ROM that is not listed must give the plain iNES
    // sentence with its own size.
    const std::map<std::string, std::string> special = {
        {"blargg_litewall/litewall2.nes", longer},
        {"blargg_litewall/litewall3.nes", longer},
        {"blargg_litewall/litewall5.nes", longer},
        {"nes15-1.0.0/nes15-NTSC.nes", longer},
        {"nes15-1.0.0/nes15-PAL.nes", longer},
        {"full_palette/flowing_palette.nes",
         "iNES header with junk in bytes 8-15: Clean Header removes it. Size matches: 40976 "
         "bytes."},
        {"m22chrbankingtest/0-127.nes", "NES 2.0 header. Size matches: 147472 bytes."},
        {"nrom368/fail368.nes", "NES 2.0 header: multiple regions. Size matches: 40976 bytes."},
        {"other/oam3.nes", "NES 2.0 header: CHR-RAM 1 KiB. Size matches: 16400 bytes."},
        {"other/oc.nes", "NES 2.0 header. Size matches: 24592 bytes."},
        {"other/pulsar.nes",
         "NES 2.0 header: PRG-NVRAM 32 KiB, CHR-RAM 8 KiB. Size matches: 131088 bytes."},
        {"other/LINUSMUS.NES",
         "Damaged signature 4E 45 53 1B: Clean Header repairs it. iNES header. Size matches: "
         "32784 bytes."},
    };
    testing::TempDir dir;
    std::string path = dir.File("rom.nes");
    // Counts the entries that were met. Without it, a misspelled key or a ROM gone from the data
    // would leave its sentence unchecked.
    std::size_t specialSeen = 0;
    for (const testing::RomHeader& rom : testing::RealRomHeaders()) {
        SCOPED_TRACE(rom.name);
        testing::WriteFileBytes(path, testing::RomFileBytes(rom));
        auto found = special.find(rom.name);
        std::string expected = "iNES header. Size matches: " + std::to_string(rom.size) + " bytes.";
        if (found != special.end()) {
            expected = found->second;
            ++specialSeen;
        }
        EXPECT_EQ(HeaderReportText(ReadHeaderReport(path)), expected);
    }
    EXPECT_EQ(specialSeen, special.size()) << "a special ROM is missing from the test data";
}

}  // namespace
}  // namespace ombrix
