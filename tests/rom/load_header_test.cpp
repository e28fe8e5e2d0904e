/*
 * Writes small ROM headers into a temporary directory, loads them into a field panel and compares
 * the panel's fields with values worked out by hand. LoadHeader is run directly on a path for the
 * decoding, the order of assignments and the failures. LoadCommand is run with scripted chooser
 * answers for what it adds: the stored path, the returned report and the handling of a cancel.
 * Comparisons of the ordinary fields go through one snapshot struct, while the NES 2.0 fields are
 * checked one at a time because each may be unset.
 */
#include "rom/load_header.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/failure.h"
#include "panel/field_panel.h"
#include "panel/set_keys.h"
#include "rom/header_report.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/temp_dir.h"

namespace ombrix {
namespace {

using testing::ChooseFileCall;
using testing::ScriptedPrompts;
using testing::TempDir;

// Signature, then offsets 4 to 7, then eight tail bytes.
std::string Header(int prg, int chr, int offset6, int offset7) {
    // The hex escape ends with the literal, so this is exactly four bytes; with the four values
    // and the eight zeros below, the result is a full 16-byte header.
    std::string bytes = "NES\x1a";
    for (int value : {prg, chr, offset6, offset7}) {
        bytes += static_cast<char>(value);
    }
    return bytes + std::string(8, '\0');
}

// Holds what a load takes from offsets 4 to 7. The ROM path and the mapper name are left out, so
// tests that care about them check them separately.
struct Fields {
    std::string prg, chrs, mapper;
    bool hm, vm, bat, train, vram;
    bool operator==(const Fields&) const = default;
};

// The braces fill Fields by position, so this order must follow the declaration; two swapped flags
// would still compile and compare the wrong boxes.
Fields FieldsOf(const FieldPanel& panel) {
    return {panel.prg(), panel.chrs(), panel.mapper(), panel.hm(),
            panel.vm(),  panel.bat(),  panel.train(),  panel.vram()};
}

// GoogleTest finds this overload by argument type and uses it for failed comparisons and for the
// trace text of the table test, which would otherwise show raw object bytes.
void PrintTo(const Fields& f, std::ostream* out) {
    *out << "prg " << f.prg << " chrs " << f.chrs << " mapper " << f.mapper << " hm" << f.hm
         << " vm" << f.vm << " bat" << f.bat << " train" << f.train << " vram" << f.vram;
}

struct LoadCase {
    std::string bytes;
    Fields fields;
};

// The mapper takes its low digit from the high half of offset 6 and its high digit from the high
// half of offset 7: 0x12 and 0xF0 give 0xF1, which is 241. The low half of offset 6 holds the
// flags, from bit 0 up: vm, bat, train, vram. In 0x12 only bit 1 is set, so bat is on, and the
// clear bit 0 turns hm on instead of vm.
TEST(LoadHeader, ReadsOffsetsFourToSeven) {
    for (const LoadCase& c : {
             LoadCase{Header(0x02, 0x01, 0x41, 0x00), {"2", "1", "4", 0, 1, 0, 0, 0}},
             LoadCase{Header(0x10, 0x00, 0x12, 0xF0), {"16", "0", "241", 1, 0, 1, 0, 0}},
             LoadCase{Header(0x08, 0x00, 0x0F, 0x0F), {"8", "0", "0", 0, 1, 1, 1, 1}},
             LoadCase{Header(0xFF, 0x80, 0xFF, 0xFF), {"255", "128", "255", 0, 1, 1, 1, 1}},
             // Any first four bytes: the signature is never read.
             LoadCase{"JUNK" + Header(0x01, 0x01, 0x00, 0x00).substr(4),
                      {"1", "1", "0", 1, 0, 0, 0, 0}},
             // Short files: the bytes past the end read as 0.
             LoadCase{"", {"0", "0", "0", 1, 0, 0, 0, 0}},
             LoadCase{"NES\x1a\x03", {"3", "0", "0", 1, 0, 0, 0, 0}},
             LoadCase{std::string("NES\x1a\x03\x02\x51", 7), {"3", "2", "5", 0, 1, 0, 0, 0}},
         }) {
        SCOPED_TRACE(::testing::PrintToString(c.fields));
        TempDir dir;
        std::string path = dir.File("game.nes");
        testing::WriteFileBytes(path, c.bytes);
        FieldPanel panel;
        LoadHeader(panel, path);
        EXPECT_EQ(FieldsOf(panel), c.fields);
        // LoadHeader gets the path as an argument and leaves the panel's own path field alone;
        // storing it is LoadCommand's part.
        EXPECT_EQ(panel.romPath(), "");
        EXPECT_EQ(testing::ReadFileBytes(path), c.bytes) << "loading changed the file";
    }
}

// A header marked NES 2.0 gives its 12-bit mapper, its sizes and the NES 2.0
// fields, in bytes where the panel holds bytes; the Vs. and extended types
// only for their console type.
TEST(LoadHeader, ReadsTheNes20FieldsOfAHeaderMarkedNes20) {
    using N = Nes20Field;
    // In nes20, a field missing from the map is expected to be unset, which is different from
    // being present with the text "0".
    struct Case {
        const char* name;
        std::string bytes;
        Fields fields;
        std::map<Nes20Field, std::string> nes20;
    };
    // These fields have a value in any header of this table, even when their bits are zero. The
    // byte sizes, the Vs. types and the extended console type are absent because only some headers
    // set them.
    const std::map<Nes20Field, std::string> zeros{
        {N::submapper, "0"}, {N::prgRam, "0"},   {N::prgNvram, "0"},
        {N::chrRam, "0"},    {N::chrNvram, "0"}, {N::consoleType, "0"},
        {N::timing, "0"},    {N::miscRoms, "0"}, {N::expansionDevice, "0"}};
    auto with = [&](std::map<Nes20Field, std::string> changes) {
        std::map<Nes20Field, std::string> all = zeros;
        for (auto& [field, text] : changes) {
            all[field] = text;
        }
        return all;
    };
    // Offset 9 extends both counts: its low half 1 over 0x2C gives 0x12C, or 300, and its high
    // half E over 0xFF gives 0xEFF, or 3839. A half of F selects the exponent form instead: 0x35
    // is 2^13 times 3, or 24576 bytes, which is one and a half 16 KiB units, so prg stays empty.
    // 0x3C is 2^15 times 1, exactly two units, so prg shows 2. RAM sizes are 64 shifted left by a
    // half byte: 7 gives 8192 and 9 gives 32768. The explicit length 12 keeps the zero bytes in
    // the literals.
    for (const Case& c : std::vector<Case>{
             {"mapper 4095, counts above 255",
              "NES\x1a" + std::string("\x2C\xFF\xF1\xF8\x3F\xE1\x00\x00\x00\x00\x00\x00", 12),
              {"300", "3839", "4095", 0, 1, 0, 0, 0},
              with({{N::submapper, "3"}})},
             {"the exponent form: bytes where no count says the size",
              "NES\x1a" + std::string("\x35\x02\x00\x08\x00\xFF\x00\x00\x00\x00\x00\x00", 12),
              {"", "", "0", 1, 0, 0, 0, 0},
              with({{N::prgSize, "24576"}, {N::chrSize, "5"}})},
             {"the exponent form of a whole count gives the count",
              "NES\x1a" + std::string("\x3C\x00\x00\x08\x00\x0F\x00\x00\x00\x00\x00\x00", 12),
              {"2", "0", "0", 1, 0, 0, 0, 0},
              zeros},
             {"Vs. System, RAM sizes, PAL",
              "NES\x1a" + std::string("\x02\x01\x01\x09\x10\x00\x97\x17\x01\x52\x02\x29", 12),
              {"2", "1", "0", 0, 1, 0, 0, 0},
              with({{N::submapper, "1"},
                    {N::prgRam, "8192"},
                    {N::prgNvram, "32768"},
                    {N::chrRam, "8192"},
                    {N::chrNvram, "128"},
                    {N::consoleType, "1"},
                    {N::vsPpu, "2"},
                    {N::vsHardware, "5"},
                    {N::timing, "1"},
                    {N::miscRoms, "2"},
                    {N::expansionDevice, "41"}})},
             {"extended console",
              "NES\x1a" + std::string("\x01\x00\x00\x0B\x00\x00\x00\x00\x00\xFB\x00\x00", 12),
              {"1", "0", "0", 1, 0, 0, 0, 0},
              with({{N::consoleType, "3"}, {N::extendedConsoleType, "11"}})},
         }) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string path = dir.File("game.nes");
        testing::WriteFileBytes(path, c.bytes);
        FieldPanel panel;
        // Starts from another format, so that the asLoaded check below proves the load itself
        // changed it.
        panel.SetFormat(PanelFormat::ines);
        LoadHeader(panel, path);
        EXPECT_EQ(FieldsOf(panel), c.fields);
        EXPECT_TRUE(panel.loadedNes20());
        EXPECT_EQ(panel.format(), PanelFormat::asLoaded);
        // Walks the whole enumeration rather than the expected map, so a field that was set
        // without being expected fails too.
        for (std::size_t i = 0; i < nes20FieldCount; ++i) {
            auto field = static_cast<Nes20Field>(i);
            auto it = c.nes20.find(field);
            EXPECT_EQ(panel.Nes20(field),
                      it == c.nes20.end() ? std::nullopt : std::optional(it->second))
                << Nes20FieldKey(field);
            EXPECT_FALSE(panel.Nes20Edited(field)) << Nes20FieldKey(field);
        }
    }
}

// Only the value 0x08 under the mask 0x0C of offset 7 marks NES 2.0; 0x04 here does not. The panel
// is given a submapper and the loaded mark first, so the test shows that a load clears leftovers
// from an earlier header.
TEST(LoadHeader, AHeaderNotMarkedNes20LeavesEveryNes20FieldUnset) {
    TempDir dir;
    std::string path = dir.File("game.nes");
    testing::WriteFileBytes(path, Header(0x02, 0x01, 0x41, 0x04));  // archaic marker
    FieldPanel panel;
    panel.SetNes20(Nes20Field::submapper, "1");
    panel.SetLoadedNes20(true);
    LoadHeader(panel, path);
    EXPECT_FALSE(panel.loadedNes20());
    for (std::size_t i = 0; i < nes20FieldCount; ++i) {
        EXPECT_FALSE(panel.Nes20(static_cast<Nes20Field>(i))) << i;
    }
}

// The header has vm set and bat clear, so the load must switch off the hm and bat set here as well
// as replace the mapper.
TEST(LoadHeader, LoadingTwiceGivesTheSameFieldsWhateverThePanelHeld) {
    TempDir dir;
    std::string path = dir.File("game.nes");
    testing::WriteFileBytes(path, Header(0x02, 0x01, 0x41, 0x00));
    FieldPanel panel;
    panel.SetHm(true);
    panel.SetBat(true);
    panel.SetMapper("99");
    LoadHeader(panel, path);
    Fields first = FieldsOf(panel);
    LoadHeader(panel, path);
    EXPECT_EQ(FieldsOf(panel), first);
    EXPECT_EQ(first, (Fields{"2", "1", "4", 0, 1, 0, 0, 0}));
}

// Listeners see the fields change in this order. Offset 6 is 0x4B, whose low half 1011 sets vm,
// bat and vram; hm and train stay off as in a new panel and so send no notice.
TEST(LoadHeader, AssignsMapperThenFlagsThenChrThenPrg) {
    TempDir dir;
    std::string path = dir.File("game.nes");
    testing::WriteFileBytes(path, Header(0x02, 0x01, 0x4B, 0x00));
    FieldPanel panel;
    std::vector<PanelField> order;
    panel.AddListener([&](PanelField field) { order.push_back(field); });
    LoadHeader(panel, path);
    using F = PanelField;
    EXPECT_EQ(order, (std::vector<F>{F::mapper, F::vm, F::bat, F::vram, F::chrs, F::prg}));
}

// Covers a missing file, a directory, an empty path and a missing parent directory. Counting
// notices is stricter than comparing fields afterwards, since it would also catch a value that was
// changed and then put back.
TEST(LoadHeader, FailsBeforeAnyFieldChanges) {
    TempDir dir;
    for (const std::string& path :
         {dir.File("missing.nes"), dir.path(), std::string(""), dir.File("missing/dir/a.nes")}) {
        SCOPED_TRACE(path);
        FieldPanel panel;
        int notices = 0;
        panel.AddListener([&](PanelField) { ++notices; });
        EXPECT_THROW(LoadHeader(panel, path), FileError);
        EXPECT_EQ(notices, 0);
    }
    EXPECT_FALSE(testing::FileExists(dir.File("missing.nes"))) << "a load created a file";
}

TEST(LoadCommand, ProposesNesFilesAndLoadsTheChosenOne) {
    TempDir dir;
    std::string path = dir.File("game.nes");
    testing::WriteFileBytes(path, Header(0x02, 0x01, 0x41, 0x00));
    FieldPanel panel;
    ScriptedPrompts prompts;
    prompts.fileAnswers = {path};
    LoadCommand(panel, prompts);
    // The whole list is compared, so a load that succeeds may show the chooser once and no message
    // besides.
    EXPECT_EQ(prompts.calls,
              (std::vector{ChooseFileCall(ChooserMode::open, "iNES Format Files", "*.nes")}));
    EXPECT_EQ(panel.romPath(), path);
    EXPECT_EQ(FieldsOf(panel), (Fields{"2", "1", "4", 0, 1, 0, 0, 0}));
}

// The window's Load opens the file once for the fields and the report on the
// whole header: the same fields as LoadHeader, the same report as
// ReadHeaderReport, also for files too short for a header.
TEST(LoadCommand, GivesTheFieldsAndTheReportOfOneRead) {
    TempDir dir;
    std::string path = dir.File("game.nes");
    // The sizes are 40016, 16, 7 and 2 bytes: data behind the header, a bare header, one cut off
    // after offset 6 and one cut off inside the signature.
    for (const std::string& bytes :
         {Header(0x10, 0x00, 0x12, 0xF0) + std::string(40000, 'x'), Header(0x02, 0x01, 0x41, 0x0C),
          std::string("NES\x1a\x02\x01\x41", 7), std::string("NE", 2)}) {
        SCOPED_TRACE(bytes.size());
        testing::WriteFileBytes(path, bytes);
        FieldPanel byHeader;
        LoadHeader(byHeader, path);
        FieldPanel panel;
        ScriptedPrompts prompts;
        prompts.fileAnswers = {path};
        std::optional<HeaderReport> report = LoadCommand(panel, prompts);
        EXPECT_EQ(FieldsOf(panel), FieldsOf(byHeader));
        // Must be an ASSERT, because the lines below dereference the optional.
        ASSERT_TRUE(report.has_value());
        EXPECT_EQ(*report, ReadHeaderReport(path));
        EXPECT_EQ(report->fileSize, bytes.size());
    }
}

// Both an unchanged pattern and an empty answer count as a cancel. The answer still lands in the
// path field, no report is returned, and nothing is thrown although neither text names a file.
TEST(LoadCommand, ACancelKeepsTheFieldsAndLeavesThePattern) {
    for (const std::string& answer : {std::string("*.nes"), std::string("")}) {
        FieldPanel panel;
        panel.SetPrg("7");
        ScriptedPrompts prompts;
        prompts.fileAnswers = {answer};
        EXPECT_FALSE(LoadCommand(panel, prompts).has_value());
        EXPECT_EQ(panel.romPath(), answer);
        EXPECT_EQ(panel.prg(), "7");
        EXPECT_EQ(panel.mapname(), "No Mapper");
    }
}

// Unlike a cancel, a chosen file that is missing throws. The path field already holds the choice
// when the error reaches the caller, while the number fields keep their old values.
TEST(LoadCommand, AFileThatCannotBeOpenedKeepsTheFieldsAndTheChosenPath) {
    TempDir dir;
    FieldPanel panel;
    panel.SetPrg("7");
    ScriptedPrompts prompts;
    prompts.fileAnswers = {dir.File("gone.nes")};
    EXPECT_THROW(LoadCommand(panel, prompts), FileError);
    EXPECT_EQ(panel.romPath(), dir.File("gone.nes"));
    EXPECT_EQ(panel.prg(), "7");
}

}  // namespace
}  // namespace ombrix
