// Loading, saving and cleaning the headers of real ROM files.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "panel/field_panel.h"
#include "rom/clean_header.h"
#include "rom/load_header.h"
#include "rom/write_header.h"
#include "tests/support/rom_headers.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/temp_dir.h"

namespace ombrix {
namespace {

using testing::RomFileBytes;
using testing::ScriptedPrompts;
using testing::TempDir;

// The tests below are only as good as the headers they run on: every kind of header
// that load, save and clean treat differently must be among them. The collection has no
// header with a trainer or four-screen VRAM; the load and write tests cover those bits.
TEST(RealHeaders, TheTestDataHoldsEveryKindOfHeader) {
    using Header = std::array<std::uint8_t, 16>;
    std::vector<testing::RomHeader> roms = testing::RealRomHeaders();
    auto hasSignature = [](const Header& h) {
        return h[0] == 'N' && h[1] == 'E' && h[2] == 'S' && h[3] == 0x1A;
    };
    auto nes2 = [](const Header& h) { return (h[7] & 0x0C) == 0x08; };
    auto tailClear = [](const Header& h) {
        return std::all_of(h.begin() + 8, h.end(), [](std::uint8_t b) { return b == 0; });
    };
    struct Kind {
        const char* name;
        std::function<bool(const Header&)> is;
    };
    for (const Kind& kind : {
             Kind{"vertical mirroring", [](const Header& h) { return (h[6] & 1) != 0; }},
             Kind{"horizontal mirroring", [](const Header& h) { return (h[6] & 1) == 0; }},
             Kind{"battery", [](const Header& h) { return (h[6] & 2) != 0; }},
             Kind{"a mapper above 15", [](const Header& h) { return (h[7] & 0xF0) != 0; }},
             Kind{"no CHR ROM", [](const Header& h) { return h[5] == 0; }},
             Kind{"NES 2.0", nes2},
             Kind{"a clean iNES header",
                  [&](const Header& h) { return hasSignature(h) && !nes2(h) && tailClear(h); }},
             Kind{"junk in bytes 8 to 15",
                  [&](const Header& h) { return hasSignature(h) && !nes2(h) && !tailClear(h); }},
             Kind{"a damaged signature", [&](const Header& h) { return !hasSignature(h); }},
         }) {
        SCOPED_TRACE(kind.name);
        EXPECT_TRUE(std::any_of(roms.begin(), roms.end(), [&](const testing::RomHeader& rom) {
            return kind.is(rom.header);
        }));
    }
}

TEST(RealHeaders, LoadShowsTheInesFields) {
    TempDir dir;
    std::string path = dir.File("rom.nes");
    for (const testing::RomHeader& rom : testing::RealRomHeaders()) {
        SCOPED_TRACE(rom.name);
        testing::WriteFileBytes(path, RomFileBytes(rom));
        FieldPanel panel;
        LoadHeader(panel, path);
        const auto& h = rom.header;
        EXPECT_EQ(panel.prg(), std::to_string(h[4]));
        EXPECT_EQ(panel.chrs(), std::to_string(h[5]));
        EXPECT_EQ(panel.mapper(), std::to_string((h[7] & 0xF0) | (h[6] >> 4)));
        EXPECT_EQ(panel.vm(), (h[6] & 1) != 0);
        EXPECT_EQ(panel.hm(), (h[6] & 1) == 0);
        EXPECT_EQ(panel.bat(), (h[6] & 2) != 0);
        EXPECT_EQ(panel.train(), (h[6] & 4) != 0);
        EXPECT_EQ(panel.vram(), (h[6] & 8) != 0);
    }
}

// Load then save without edits: offsets 4 to 6 come back, offset 7 loses its
// low nibble, and with cleaning the signature and tail are rewritten. A header
// marked NES 2.0 comes back whole; cleaning rewrites its signature alone.
TEST(RealHeaders, SaveWritesBackWhatLoadRead) {
    TempDir dir;
    std::string path = dir.File("rom.nes");
    for (bool clean : {false, true}) {
        for (const testing::RomHeader& rom : testing::RealRomHeaders()) {
            SCOPED_TRACE(rom.name + (clean ? " cleaned" : ""));
            std::string before = RomFileBytes(rom);
            testing::WriteFileBytes(path, before);
            FieldPanel panel;
            LoadHeader(panel, path);
            ScriptedPrompts prompts;
            prompts.messageAnswers = {clean ? MessageAnswer::yes : MessageAnswer::no};
            WriteHeader(panel, PlanSave(panel), prompts, path, Interaction::interactive);

            bool nes20 = (rom.header[7] & 0x0C) == 0x08;
            std::string expected = before;
            if (!nes20) {
                expected[7] = static_cast<char>(rom.header[7] & 0xF0);
            }
            if (clean) {
                expected.replace(0, 4, "NES\x1a");
                if (!nes20) {
                    expected.replace(8, 8, std::string(8, '\0'));
                }
            }
            ASSERT_EQ(testing::ReadFileBytes(path), expected);
        }
    }
}

TEST(RealHeaders, CleanClearsJunkAndKeepsCleanHeaders) {
    TempDir dir;
    std::string path = dir.File("rom.nes");
    int changed = 0;
    for (const testing::RomHeader& rom : testing::RealRomHeaders()) {
        SCOPED_TRACE(rom.name);
        std::string before = RomFileBytes(rom);
        testing::WriteFileBytes(path, before);
        CleanHeader(path);
        std::string expected = before;
        expected.replace(0, 4, "NES\x1a");
        // Bytes 8 to 15 of a header marked NES 2.0 are its fields, no junk.
        if ((rom.header[7] & 0x0C) != 0x08) {
            expected.replace(8, 8, std::string(8, '\0'));
        }
        std::string after = testing::ReadFileBytes(path);
        ASSERT_EQ(after, expected);
        changed += after != before;
    }
    // One damaged signature and one junk tail ("blargg"); the other three
    // headers with bytes 8 to 15 set are NES 2.0 and keep them.
    EXPECT_EQ(changed, 2);
}

}  // namespace
}  // namespace ombrix
