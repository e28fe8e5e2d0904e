/*
 * Checks whether bytes 8 to 15 of a header read as plain text, and why a header marked NES 2.0 is
 * not taken for one. TailReadsAsText answers the first from the bytes alone; Nes20Doubt also takes
 * the file's size and returns a message, or an empty string when it has no objection. Tables of
 * made-up headers pin the exact wording, and the real headers then show that whole files raise no
 * doubt.
 */
#include "core/nes20_doubt.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/header_bytes.h"
#include "tests/support/rom_headers.h"

namespace ombrix {
namespace {

// A signed header with PRG 2 and CHR 1 (a file of 40976 bytes), byte 7 and
// bytes 8 to 15 as given.
HeaderBytes Header(std::uint8_t byte7, const std::string& tail) {
    HeaderBytes h{0x4E, 0x45, 0x53, 0x1A, 2, 1, 0, byte7};
    // A shorter tail leaves the rest zero; one longer than 8 characters would be copied past the
    // end of the 16 bytes.
    std::copy(tail.begin(), tail.end(), h.begin() + 8);
    return h;
}

constexpr std::uint64_t fits = 16 + 40 * 1024;

TEST(TailReadsAsText, FiveOrMorePrintableCharactersFromByte8AndThenOnlyZeros) {
    struct Case {
        const char* name;
        std::string tail;
        bool text;
    };
    // Five characters are the least that reach byte 12, where the reserved bits begin. Tails with
    // zeros are built with an explicit length, as a plain literal would end at its first zero, and
    // "Ni\0" is split from "03xyz" because \003 would be read as one octal escape.
    for (const Case& c : {
             Case{"eight letters", "iskDude!", true},
             Case{"blanks and signs count", "a b-c.d ", true},
             Case{"five letters, then zeros", std::string("Ni03x\0\0\0", 8), true},
             Case{"four letters reach no reserved bit", std::string("Ni03\0\0\0\0", 8), false},
             Case{"a zero inside",
                  std::string("Ni\0"
                              "03xyz",
                              8),
                  false},
             Case{"a control character", "Ni03xy\n!", false},
             Case{"a byte above ASCII", "Ni03xy\xE9!", false},
             Case{"DEL", "Ni03xy\x7F!", false},
             Case{"zeros", std::string(8, '\0'), false},
             // Submapper 2, a PRG-RAM and CHR-RAM size, PAL: a real header's tail.
             Case{"NES 2.0 fields", std::string("\x20\x00\x07\x07\x01\x00\x00\x01", 8), false},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TailReadsAsText(Header(0x08, c.tail)), c.text);
    }
}

TEST(Nes20Doubt, SaysWhyAMarkedHeaderIsNotTakenForNes20) {
    struct Case {
        const char* name;
        HeaderBytes header;
        std::uint64_t fileSize;
        std::string doubt;
    };
    HeaderBytes beyond64Bits = Header(0x08, std::string("\0\x0F", 2));
    // With F as PRG's nibble in byte 9, this byte means 2^63 * 7, which does not fit in 64 bits.
    beyond64Bits[4] = 63 << 2 | 3;
    // Without the marker the answer is empty whatever the tail or size. With it, text is named
    // before any size: only the characters up to the first zero are quoted, and the 'H' in byte 7
    // is not. The shortfall is declared size less file size, so 40976 - 10 = 40966, and 1 takes
    // the singular "byte".
    for (const Case& c : {
             Case{"NES 2.0 whose sizes fit", Header(0x08, ""), fits, ""},
             Case{"a longer file is no reason", Header(0x08, ""), fits + 100, ""},
             Case{"truncated dump", Header(0x08, ""), fits - 4096,
                  "marked NES 2.0, but the file is 4096 bytes shorter than its header says"},
             Case{"one byte short", Header(0x08, ""), fits - 1,
                  "marked NES 2.0, but the file is 1 byte shorter than its header says"},
             Case{"too short for the header", Header(0x08, ""), 10,
                  "marked NES 2.0, but the file is 40966 bytes shorter than its header says"},
             Case{"sizes beyond 64 bits", beyond64Bits, fits,
                  "marked NES 2.0, but its sizes are beyond any file"},
             // 'H' is 0x48: bits 2 and 3 read binary 10.
             Case{"a text from byte 7", Header('H', "i there!"), fits,
                  "marked NES 2.0, but bytes 8-15 read as text \"i there!\""},
             // The text wins though its sizes could never fit either.
             Case{"a shorter text", Header(0x08, std::string("Ni03x\0\0\0", 8)), fits,
                  "marked NES 2.0, but bytes 8-15 read as text \"Ni03x\""},
             Case{"no marker: iNES", Header(0x00, ""), 10, ""},
             Case{"no marker: archaic text", Header('D', "iskDude!"), fits, ""},
             Case{"both marker bits: not NES 2.0", Header(0x0C, "iskDude!"), 10, ""},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Nes20Doubt(c.header, c.fileSize), c.doubt);
    }
}

// The real NES 2.0 headers are whole: no doubt at their size, and one byte
// less is a truncated dump, not text. The one text among the real tails
// ("blargg") has no marker.
TEST(Nes20Doubt, RealNes20HeadersAreTakenAsTheySay) {
    int marked = 0;
    std::vector<std::string> texts;
    for (const testing::RomHeader& rom : testing::RealRomHeaders()) {
        SCOPED_TRACE(rom.name);
        if (TailReadsAsText(rom.header)) {
            texts.push_back(rom.name);
        }
        EXPECT_EQ(Nes20Doubt(rom.header, rom.size), "");
        if (HasNes20Marker(rom.header)) {
            ++marked;
            EXPECT_EQ(Nes20Doubt(rom.header, rom.size - 1),
                      "marked NES 2.0, but the file is 1 byte shorter than its header says");
        } else {
            // Size 0 is shorter than any header declares, yet an unmarked header draws no doubt
            // from it.
            EXPECT_EQ(Nes20Doubt(rom.header, 0), "");
        }
    }
    // Without this count the marked branch could go unvisited and the test still pass.
    EXPECT_EQ(marked, 5) << "the test data's NES 2.0 headers";
    EXPECT_EQ(texts, std::vector<std::string>{"full_palette/flowing_palette.nes"});
}

}  // namespace
}  // namespace ombrix
