// Loading, saving and cleaning the headers of real ROM files.
#include <gtest/gtest.h>

#include <string>

#include "core/field_panel.h"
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

TEST(RealHeaders, TheTestDataHoldsEveryKindOfHeader) {
    auto roms = testing::RealRomHeaders();
    ASSERT_EQ(roms.size(), 290u);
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
// low nibble, and with cleaning the signature and tail are rewritten.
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
            WriteHeader(panel, prompts, path, 1);

            std::string expected = before;
            expected[7] = static_cast<char>(rom.header[7] & 0xF0);
            if (clean) {
                expected.replace(0, 4, "NES\x1a");
                expected.replace(8, 8, std::string(8, '\0'));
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
        ScriptedPrompts prompts;
        CleanHeader(prompts, path, 0);
        std::string expected = before;
        expected.replace(0, 4, "NES\x1a");
        expected.replace(8, 8, std::string(8, '\0'));
        std::string after = testing::ReadFileBytes(path);
        ASSERT_EQ(after, expected);
        changed += after != before;
    }
    // One damaged signature and four junk tails; every other header is clean.
    EXPECT_EQ(changed, 5);
}

}  // namespace
}  // namespace ombrix
