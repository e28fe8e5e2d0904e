/*
 * Checks how a panel's fields end up in a ROM's header, from the plan through the prompts to the
 * bytes on disk. The tests fill or load a FieldPanel, have PlanSave make a plan of it, and hand
 * the plan to WriteHeader, to SaveCommand, which first checks the chosen file and the values, or
 * to WritePlannedHeader, which takes no panel or prompts. ScriptedPrompts plays the user: its
 * answers are queued before the call, and its list of calls shows what was asked and in which
 * order. A finished save resets the panel, while a refused, failed or cancelled one must leave
 * both panel and file alone.
 */
#include "rom/write_header.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/failure.h"
#include "panel/field_panel.h"
#include "rom/load_header.h"
#include "tests/support/case_name.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"
#include "tests/support/text_pieces.h"

namespace ombrix {
namespace {

using testing::Bytes;
using testing::MessageCall;
using testing::PromptCall;
using testing::ScriptedPrompts;
using testing::TempDir;

// A damaged header (wrong signature, junk in 7 and 8 to 15) and ROM data
// that must survive every write.
const std::string junkHeader = Bytes({'N', 'E', 'Z', 0x00, 0x09, 0x09, 0x99, 0x9F}) + "DiskDude";
// Sixteen bytes that start at offset 16, right behind the header, so a write that ran past the
// header would damage them and fail the comparison.
const std::string romData = "PRG-and-CHR-data";

// The fields are kept as typed text, not numbers, so that cases can hold empty, fractional,
// oversized or non-numeric input.
struct PanelValues {
    std::string prg, chrs, mapper;
    std::string flagDigit;  // as the boxes give it: "0" to "F", or "-" for no mirroring box
};

// Bit 0 of the digit chooses between hm and vm, bit 1 is bat, bit 2 train and bit 3 vram. "2"
// gives hm and bat; "F" is 15 and gives vm, bat, train and vram. With "-" no box is touched at
// all, the other three included, and stoi, which would throw on that text, is not reached.
void Fill(FieldPanel& panel, const PanelValues& values) {
    panel.SetPrg(values.prg);
    panel.SetChrs(values.chrs);
    panel.SetMapper(values.mapper);
    if (values.flagDigit != "-") {
        int nibble = std::stoi(values.flagDigit, nullptr, 16);
        panel.SetHm((nibble & 1) == 0);
        panel.SetVm((nibble & 1) != 0);
        panel.SetBat(nibble & 2);
        panel.SetTrain(nibble & 4);
        panel.SetVram(nibble & 8);
    }
}

// The four expected bytes are, in order, the PRG count, the CHR count, the mapper's low hex digit
// above the flag digit, and the mapper's high hex digit above a zero.
struct WriteCase {
    std::string name;
    PanelValues values;
    bool clean;
    std::string offsets4to7;
};

// GoogleTest finds this overload by the argument's type and prints the case's name in its messages
// instead of a dump of the struct.
void PrintTo(const WriteCase& c, std::ostream* out) {
    *out << c.name;
}

class WriteHeaderTest : public ::testing::TestWithParam<WriteCase> {};

TEST_P(WriteHeaderTest, WritesTheFieldsInPlace) {
    const WriteCase& c = GetParam();
    TempDir dir;
    std::string path = dir.File("game.nes");
    testing::WriteFileBytes(path, junkHeader + romData);
    FieldPanel panel;
    Fill(panel, c.values);
    ScriptedPrompts prompts;
    prompts.messageAnswers = {c.clean ? MessageAnswer::yes : MessageAnswer::no};

    testing::TestFiles files;
    WriteHeader(panel, PlanSave(panel), prompts, path, Interaction::interactive, files);
    // The header bytes are one write, also when cleaning, after one read of
    // offsets 4 to 15 for the target's format.
    EXPECT_EQ(files.calls, (std::vector<std::string>{
                               "Open " + path, "ReadAt " + path + " 4 12",
                               c.clean ? "WriteAt " + path + " 0 16" : "WriteAt " + path + " 4 4",
                               "Close " + path}));

    // Without cleaning, offsets 0 to 3 and 8 to 15 keep their junk; with it they become the
    // signature and eight zeros. Offsets 4 to 7 come from the fields either way, so the old 0x9F
    // at offset 7 goes even when the answer is No.
    std::string expected =
        c.clean ? Bytes({0x4E, 0x45, 0x53, 0x1A}) + c.offsets4to7 + std::string(8, '\0')
                : junkHeader.substr(0, 4) + c.offsets4to7 + junkHeader.substr(8);
    EXPECT_EQ(testing::ReadFileBytes(path), expected + romData);
}

// The mapper is split by hex digits: 241 is F1, so with flags 2 offset 6 is 0x12 and offset 7 is
// 0xF0. 300 is 12C, of which only "12" is used, giving 0x20 and 0x10. -1 is all F digits, so both
// bytes are 0xF0. Halves round to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Text that is no
// number counts as 0.
INSTANTIATE_TEST_SUITE_P(
    Bytes, WriteHeaderTest,
    ::testing::Values(
        WriteCase{"Mapper10Vertical", {"2", "1", "10", "1"}, false, Bytes({2, 1, 0xA1, 0x00})},
        WriteCase{
            "Mapper255Horizontal", {"16", "0", "255", "0"}, false, Bytes({16, 0, 0xF0, 0xF0})},
        WriteCase{"Mapper241Battery", {"16", "0", "241", "2"}, false, Bytes({16, 0, 0x12, 0xF0})},
        WriteCase{"AllFlags", {"64", "64", "4", "F"}, false, Bytes({64, 64, 0x4F, 0x00})},
        WriteCase{
            "NoMirroringBoxGivesZeroFlags", {"1", "0", "1", "-"}, false, Bytes({1, 0, 0x10, 0})},
        WriteCase{"CleanToo", {"2", "1", "4", "1"}, true, Bytes({2, 1, 0x41, 0x00})},
        WriteCase{"HalvesToEven", {"2.5", "3.5", "2.5", "0"}, false, Bytes({2, 4, 0x20, 0})},
        WriteCase{"LettersAreZero", {"1", "abc", "abc", "0"}, false, Bytes({1, 0, 0x00, 0})},
        WriteCase{"MapperAbove255UsesFirstTwoHexDigits",
                  {"1", "1", "300", "0"},
                  false,
                  Bytes({1, 1, 0x20, 0x10})},
        WriteCase{"NegativeMapper", {"1", "1", "-1", "0"}, false, Bytes({1, 1, 0xF0, 0xF0})},
        WriteCase{
            "CountsAbove64FromScripts", {"255", "200", "0", "0"}, false, Bytes({255, 200, 0, 0})}),
    testing::CaseName());

TEST(WriteHeader, AsksFirstThenResetsThenSaysSaved) {
    TempDir dir;
    std::string path = dir.File("game.nes");
    testing::WriteFileBytes(path, junkHeader + romData);
    FieldPanel panel;
    Fill(panel, {"2", "1", "4", "0"});
    panel.SetRomPath(path);
    ScriptedPrompts prompts;
    std::vector<std::string> fileAtPrompt;
    std::vector<std::string> romPathAtPrompt;
    // Runs at each prompt, so the file and the panel are recorded as they stand while the message
    // is up; looking after WriteHeader returns could not show the order of the steps.
    prompts.onCall = [&](const PromptCall&) {
        fileAtPrompt.push_back(testing::ReadFileBytes(path).substr(4, 4));
        romPathAtPrompt.push_back(panel.romPath());
    };

    WriteHeader(panel, PlanSave(panel), prompts, path, Interaction::interactive);

    EXPECT_EQ(prompts.calls,
              (std::vector{MessageCall("Do you want to clean out the header also?", "Clean?",
                                       MessageIcon::none, MessageButtons::yesNo),
                           MessageCall("NES Header Changed", "Saved!", MessageIcon::information,
                                       MessageButtons::ok)}));
    // At the question offsets 4 to 7 still hold the junk; by "Saved!" they hold the new bytes. The
    // ROM path, checked next, is already empty by then, so the reset comes before the second
    // message.
    EXPECT_EQ(fileAtPrompt,
              (std::vector<std::string>{junkHeader.substr(4, 4), Bytes({2, 1, 0x40, 0})}));
    EXPECT_EQ(romPathAtPrompt, (std::vector<std::string>{path, ""}));
}

TEST(WriteHeader, ShowsTheHexDigitsInTheMapperFieldThenResets) {
    TempDir dir;
    FieldPanel panel;
    Fill(panel, {"1", "1", "10", "0"});
    std::vector<std::string> mapperTexts;
    // Added after Fill, so the "10" typed there is not recorded and the list starts with the first
    // change the save itself makes.
    panel.AddListener([&](PanelField field) {
        if (field == PanelField::mapper) {
            mapperTexts.push_back(panel.mapper());
        }
    });
    ScriptedPrompts prompts;
    WriteHeader(panel, PlanSave(panel), prompts, dir.File("game.nes"), Interaction::quiet);
    // Mapper 10 first becomes its hex text "A", then is padded to the two digits "0A" that the
    // header bytes are taken from, and is emptied by the reset.
    EXPECT_EQ(mapperTexts, (std::vector<std::string>{"A", "0A", ""}));
    EXPECT_EQ(panel.mapper(), "");
    EXPECT_EQ(panel.prg(), "");
    EXPECT_EQ(panel.romPath(), "");
    EXPECT_EQ(panel.vm(), true) << "a linked pair ends with vm checked";
}

TEST(WriteHeader, FromAScriptAsksNothingAndNeverCleans) {
    TempDir dir;
    std::string path = dir.File("game.nes");
    testing::WriteFileBytes(path, junkHeader + romData);
    FieldPanel panel;
    Fill(panel, {"2", "1", "4", "1"});
    panel.SetRomPath("/elsewhere.nes");
    ScriptedPrompts prompts;
    // A queued Yes would lead to cleaning if the question were asked, so the junk still found in
    // the signature and tail shows that quiet mode skips it. The panel's own path differs from the
    // target to show that the path argument decides where the write goes.
    prompts.messageAnswers = {MessageAnswer::yes};
    WriteHeader(panel, PlanSave(panel), prompts, path, Interaction::quiet);
    EXPECT_TRUE(prompts.calls.empty());
    EXPECT_EQ(testing::ReadFileBytes(path),
              junkHeader.substr(0, 4) + Bytes({2, 1, 0x41, 0}) + junkHeader.substr(8) + romData);
    EXPECT_EQ(panel.romPath(), "");
}

TEST(WriteHeader, CreatesAMissingFile) {
    for (bool clean : {false, true}) {
        TempDir dir;
        std::string path = dir.File("new.nes");
        FieldPanel panel;
        Fill(panel, {"2", "1", "4", "1"});
        ScriptedPrompts prompts;
        prompts.messageAnswers = {clean ? MessageAnswer::yes : MessageAnswer::no};
        WriteHeader(panel, PlanSave(panel), prompts, path, Interaction::interactive);
        // Without cleaning only offsets 4 to 7 are written, so the new file is 8 bytes long and
        // its first four read as zero. With cleaning the whole 16-byte header is there.
        EXPECT_EQ(testing::ReadFileBytes(path),
                  clean ? Bytes({0x4E, 0x45, 0x53, 0x1A, 2, 1, 0x41, 0}) + std::string(8, '\0')
                        : Bytes({0, 0, 0, 0, 2, 1, 0x41, 0}));
    }
}

// The failure's text names the field, its text and the range it missed.
TEST(WriteHeader, AValueThatCannotBeConvertedWritesNothing) {
    struct Case {
        PanelValues values;
        std::string reason;
    };
    // The limits apply to the rounded value: -0.6 becomes -1 and misses the range of a byte. 1E999
    // is too large for a double and must still be reported with the text as typed. The mapper has
    // a wider limit, 32 bits, which 1e10 exceeds.
    for (const Case& c : {
             Case{{"256", "1", "4", "0"}, "PRG count 256 does not fit in a header byte (0 to 255)"},
             Case{{"1", "-0.6", "4", "0"},
                  "CHR count -0.6 does not fit in a header byte (0 to 255)"},
             Case{{"1E999", "1", "4", "0"},
                  "PRG count 1E999 does not fit in a header byte (0 to 255)"},
             Case{{"1", "1", "1e10", "0"},
                  "mapper number 1e10 does not fit in 32 bits (-2147483648 to 2147483647)"},
         }) {
        const PanelValues& values = c.values;
        SCOPED_TRACE(values.prg + " " + values.chrs + " " + values.mapper);
        TempDir dir;
        std::string existing = dir.File("game.nes");
        testing::WriteFileBytes(existing, junkHeader + romData);
        std::string missing = dir.File("new.nes");
        // The existing file must keep its bytes and the missing one must not come into being, so
        // the conversion has to fail before the target is opened for writing.
        for (const std::string& path : {existing, missing}) {
            FieldPanel panel;
            Fill(panel, values);
            panel.SetRomPath(path);
            ScriptedPrompts prompts;
            prompts.messageAnswers = {MessageAnswer::yes};
            try {
                WriteHeader(panel, PlanSave(panel), prompts, path, Interaction::interactive);
                ADD_FAILURE() << "no overflow";
            } catch (const Overflow& overflow) {
                EXPECT_EQ(overflow.text(), c.reason);
            }
            EXPECT_EQ(panel.mapper(), values.mapper) << "the panel was changed";
            EXPECT_EQ(panel.romPath(), path) << "the panel was reset";
            // The question comes before the failure, so PlanSave does not throw for such values;
            // the Overflow comes out of WriteHeader, and "Saved!" is never shown.
            EXPECT_EQ(prompts.calls.size(), 1u) << "only the question was shown";
        }
        EXPECT_EQ(testing::ReadFileBytes(existing), junkHeader + romData);
        EXPECT_FALSE(testing::FileExists(missing));
    }
}

TEST(WriteHeader, AFileThatCannotBeOpenedLeavesThePanel) {
    TempDir dir;
    // A folder, a file whose parent folder does not exist, and an empty path: three ways for the
    // open to fail.
    for (const std::string& path : {dir.path(), dir.File("no/dir/game.nes"), std::string("")}) {
        SCOPED_TRACE(path);
        FieldPanel panel;
        Fill(panel, {"2", "1", "4", "0"});
        ScriptedPrompts prompts;
        EXPECT_THROW(WriteHeader(panel, PlanSave(panel), prompts, path, Interaction::quiet),
                     FileError);
        // Still "4" and not "04": the hex digits may be shown in the field only once the file
        // could be opened.
        EXPECT_EQ(panel.mapper(), "4");
        EXPECT_EQ(panel.prg(), "2");
    }
}

struct CheckCase {
    std::string prg, chrs, mapper;
    std::string message;  // "" when the checks pass
};

// The order shows where two fields are wrong: PRG 0 with mapper 256 or with no mapper reports the
// sizes. Limits are compared before rounding, so PRG 0.9 and CHR 64.5 are refused although they
// would round to 1 and 64. An empty CHR passes, an empty PRG does not. Only a mapper of no
// characters counts as empty; blanks and letters pass.
TEST(SaveCommand, ChecksChrAndPrgThenTheMapperNumberThenAnEmptyMapper) {
    const std::string sizes =
        "Invalid CHR or PRG value.  PRG must be a multiple of 16384 and CHR must be a multiple of "
        "8192.";
    const std::string number = "Invalid mapper number.  Please assign a value between 0 and 255";
    const std::string empty = "You need to specify a mapper";
    for (const CheckCase& c : {
             CheckCase{"64", "64", "4", ""},      CheckCase{"1", "", "0", ""},
             CheckCase{"1.5", "0", "255", ""},    CheckCase{"1", "0", "abc", ""},
             CheckCase{"1", "0", "   ", ""},      CheckCase{"65", "1", "4", sizes},
             CheckCase{"1", "65", "4", sizes},    CheckCase{"1", "-1", "4", sizes},
             CheckCase{"0", "1", "4", sizes},     CheckCase{"", "1", "4", sizes},
             CheckCase{"0.9", "1", "4", sizes},   CheckCase{"1", "64.5", "4", sizes},
             CheckCase{"1E999", "1", "4", sizes}, CheckCase{"1", "1", "256", number},
             CheckCase{"1", "1", "-1", number},   CheckCase{"1", "1", "1E999", number},
             CheckCase{"1", "1", "", empty},      CheckCase{"0", "1", "", sizes},
             CheckCase{"0", "1", "256", sizes},
         }) {
        SCOPED_TRACE("prg '" + c.prg + "' chrs '" + c.chrs + "' mapper '" + c.mapper + "'");
        TempDir dir;
        std::string path = dir.File("game.nes");
        testing::WriteFileBytes(path, junkHeader + romData);
        FieldPanel panel;
        Fill(panel, {c.prg, c.chrs, c.mapper, "0"});
        panel.SetRomPath(path);
        ScriptedPrompts prompts;

        SaveCommand(panel, PlanSave(panel), prompts);

        if (c.message.empty()) {
            // The question and "Saved!", with no complaint before them; the emptied path below
            // confirms that the save ran to its end.
            ASSERT_EQ(prompts.calls.size(), 2u);
            EXPECT_EQ(prompts.calls[0].title, "Clean?");
            EXPECT_EQ(panel.romPath(), "");
        } else {
            EXPECT_EQ(prompts.calls,
                      (std::vector{MessageCall(c.message, "Invalid Value", MessageIcon::critical,
                                               MessageButtons::ok)}));
            EXPECT_EQ(testing::ReadFileBytes(path), junkHeader + romData);
            EXPECT_EQ(panel.romPath(), path);
            EXPECT_EQ(panel.mapper(), c.mapper);
        }
    }
}

TEST(SaveCommand, DoesNothingWithoutAChosenFile) {
    TempDir dir;
    for (const std::string& romPath : {std::string(""), std::string("*.nes")}) {
        FieldPanel panel;
        // Values that the checks would refuse, so an empty list of prompts proves that the path is
        // looked at before the fields.
        Fill(panel, {"0", "99", "", "0"});
        panel.SetRomPath(romPath);
        ScriptedPrompts prompts;
        SaveCommand(panel, PlanSave(panel), prompts);
        EXPECT_TRUE(prompts.calls.empty());
        EXPECT_EQ(panel.chrs(), "99");
    }
    EXPECT_FALSE(testing::FileExists("*.nes"));
}

// One plan of a panel as loaded holds both outcomes: the target's marker picks
// an NES 2.0 header or the bytes an iNES save has always written, and a value
// only an NES 2.0 header can hold fails only for a target that is not one,
// creating no file.
TEST(WritePlannedHeader, OnePlanOfAPanelAsLoadedWritesWhatEachTargetsMarkerAsks) {
    const std::string nes20 = Bytes({'N', 'E', 'S', 0x1A, 0, 0, 0, 0x08, 0, 0, 0, 0, 0, 0, 0, 0});
    // Mapper 4 with vm set gives 0x41 at offset 6. Offset 7 keeps the 0x08 that marks NES 2.0, and
    // submapper 1 sits in the high half of offset 8, hence 0x10.
    const std::string written20 =
        Bytes({'N', 'E', 'S', 0x1A, 2, 1, 0x41, 0x08, 0x10, 0, 0, 0, 0, 0, 0, 0});
    const std::string writtenInes =
        Bytes({'N', 'E', 'Z', 0x00, 2, 1, 0x41, 0x00}) + junkHeader.substr(8);
    struct Case {
        const char* name;
        bool submapper;
        std::string before;  // "" for no file
        std::string after;   // "" when the write fails
    };
    const std::vector<Case> cases{
        {"NES 2.0 target", false, nes20, written20.substr(0, 8) + std::string(8, '\0')},
        {"iNES target", false, junkHeader, writtenInes},
        {"NES 2.0 target, a submapper", true, nes20, written20},
        {"iNES target, a submapper", true, junkHeader, ""},
        {"no file, a submapper", true, "", ""},
    };
    for (bool submapper : {false, true}) {
        FieldPanel panel;
        Fill(panel, {"2", "1", "4", "1"});
        if (submapper) {
            panel.SetNes20(Nes20Field::submapper, "1");
        }
        // Made before any target exists and used for several of them, so the plan cannot depend on
        // a file's format; that is settled when WritePlannedHeader meets the target.
        const SavePlan plan = PlanSave(panel);
        for (const Case& c : cases) {
            if (c.submapper != submapper) {
                continue;
            }
            SCOPED_TRACE(c.name);
            TempDir dir;
            std::string path = dir.File("game.nes");
            if (!c.before.empty()) {
                testing::WriteFileBytes(path, c.before + romData);
            }
            if (c.after.empty()) {
                try {
                    WritePlannedHeader(plan, path, false);
                    ADD_FAILURE() << "written";
                } catch (const Overflow& overflow) {
                    EXPECT_EQ(overflow.text(), "SUB 1 needs an NES 2.0 header: SET NES2 TRUE");
                }
                // True for a target that was there before and false for the one that was not: the
                // failed write neither removes nor creates a file.
                EXPECT_EQ(testing::FileExists(path), !c.before.empty());
                if (!c.before.empty()) {
                    EXPECT_EQ(testing::ReadFileBytes(path), c.before + romData);
                }
            } else {
                WritePlannedHeader(plan, path, false);
                EXPECT_EQ(testing::ReadFileBytes(path), c.after + romData);
            }
        }
    }
}

// The window's Load, an edit and Save of an NES 2.0 ROM: the edit is written,
// every NES 2.0 byte stays, and Yes to cleaning rewrites the signature alone.
TEST(SaveCommand, KeepsTheNes20BytesOfAnNes20Rom) {
    // Mapper 4, Vs. System, submapper 1, PRG-RAM 8 KiB, PAL, reserved bits set.
    const std::string nes20 = Bytes(
        {'N', 'E', 'S', 0x1B, 2, 1, 0x40, 0x09, 0x10, 0x00, 0x07, 0x00, 0xFD, 0x52, 0xFC, 0xC3});
    for (bool clean : {false, true}) {
        SCOPED_TRACE(clean ? "cleaned" : "not cleaned");
        TempDir dir;
        std::string path = dir.File("game.nes");
        testing::WriteFileBytes(path, nes20 + romData);
        FieldPanel panel;
        ScriptedPrompts prompts;
        prompts.fileAnswers = {path};
        // Two answers, taken in order: the first for the cleaning question, the second for the
        // "Saved!" message.
        prompts.messageAnswers = {clean ? MessageAnswer::yes : MessageAnswer::no,
                                  MessageAnswer::ok};
        LoadCommand(panel, prompts);
        panel.SetBat(true);
        SaveCommand(panel, PlanSave(panel), prompts);
        std::string expected = nes20;
        // The battery box adds bit 1 to the loaded 0x40. Offset 7 stays 0x09, low half included,
        // unlike in an iNES save, which clears that half.
        expected[6] = 0x42;
        if (clean) {
            expected[3] = 0x1A;
        }
        EXPECT_EQ(testing::ReadFileBytes(path), expected + romData);
    }
}

// Escape or the close box on the question: in every format the panel can
// write, nothing reaches the file and the panel keeps its edit and its file.
TEST(SaveCommand, AQuestionClosedWithoutAnAnswerWritesNothing) {
    const std::string nes20 = Bytes(
        {'N', 'E', 'S', 0x1A, 2, 1, 0x40, 0x08, 0x10, 0x00, 0x07, 0x00, 0x00, 0x00, 0x00, 0x01});
    struct Case {
        const char* name;
        std::string header;
        PanelFormat format;
    } cases[] = {
        {"iNES as loaded", junkHeader, PanelFormat::asLoaded},
        {"NES 2.0 as loaded", nes20, PanelFormat::asLoaded},
        {"written as iNES", nes20, PanelFormat::ines},
        {"written as NES 2.0", junkHeader, PanelFormat::nes20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string path = dir.File("game.nes");
        testing::WriteFileBytes(path, c.header + romData);
        FieldPanel panel;
        ScriptedPrompts prompts;
        prompts.fileAnswers = {path};
        LoadCommand(panel, prompts);
        panel.SetFormat(c.format);
        panel.SetMapper("7");
        // Drops what the load recorded, so the comparison below sees only the prompts of the save.
        prompts.calls.clear();
        // Cancel is not No: No saves without cleaning, while cancel must stop the save altogether
        // and be reported as SaveOutcome::cancelled.
        prompts.messageAnswers = {MessageAnswer::cancel};
        EXPECT_EQ(SaveCommand(panel, PlanSave(panel), prompts), SaveOutcome::cancelled);
        EXPECT_EQ(prompts.calls,
                  (std::vector{MessageCall("Do you want to clean out the header also?", "Clean?",
                                           MessageIcon::none, MessageButtons::yesNo)}));
        EXPECT_EQ(testing::ReadFileBytes(path), c.header + romData);
        // Path, edited mapper and chosen format all stay, so the same save can be tried again
        // without loading the ROM anew.
        EXPECT_EQ(panel.romPath(), path);
        EXPECT_EQ(panel.mapper(), "7");
        EXPECT_EQ(panel.format(), c.format);
    }
}

}  // namespace
}  // namespace ombrix
