// Scripts that write NES 2.0 headers: each key through OPEN, SET and SAVE,
// the rules for each kind of target and panel format, and CLEAN, with the
// whole file compared byte for byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/dry_run.h"
#include "core/hex_bytes.h"
#include "panel/field_panel.h"
#include "script/execute_command.h"
#include "script/split_at_first_blank.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/temp_dir.h"

namespace ombrix {
namespace {

using testing::ScriptedPrompts;
using testing::TempDir;

// A header from its 16 bytes in hex, blanks allowed.
std::string Header(const std::string& hex) {
    // Blanks go first, so digits pair up across the groups of the written form: "4E45531A 0201"
    // gives the bytes 4E 45 53 1A 02 01.
    std::string bytes;
    std::string digits;
    for (char c : hex) {
        if (c != ' ') {
            digits += c;
        }
    }
    // The bound i + 1 keeps each pair whole, so an odd last digit is dropped. The length is not
    // checked here, so a caller that wants a full header has to write all 32 digits. std::stoi
    // throws on a pair that does not begin with a number.
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
        bytes += static_cast<char>(std::stoi(digits.substr(i, 2), nullptr, 16));
    }
    return bytes;
}

// Turns bytes back into the form the constants use, with a blank before bytes 4, 8 and 12 and
// nothing past byte 16. One table compares this text with its literal directly, so the grouping
// and letter case here have to match the way headers are written in it.
std::string Hex(const std::string& bytes) {
    std::string text;
    for (std::size_t i = 0; i < bytes.size() && i < 16; ++i) {
        if (i > 0 && i % 4 == 0) {
            text += ' ';
        }
        AppendHexByte(text, static_cast<std::uint8_t>(bytes[i]));
    }
    return text;
}

// Follows the 16 header bytes in each file that File writes, and is the whole content of a file
// without a header. It is far shorter than the sizes the headers claim, so these tests also depend
// on the commands accepting such a file.
const std::string romData = "PRG and CHR data that no header write may touch";

// NES 2.0, PRG 2, CHR 1, mapper 0, horizontal, nothing else.
const std::string plainNes20 = "4E45531A 02010008 00000000 00000000";
// NES 2.0, Vs. System (PPU 2, hardware 5), mapper 0x140, submapper 1, PRG-RAM
// 8 KiB, CHR-RAM 8 KiB, PAL, one misc ROM, expansion device 3; every reserved
// bit set.
const std::string richNes20 = "4E45531A 02010049 11000707 FD52FDC3";
// iNES, PRG 2, CHR 1, mapper 4, vertical.
const std::string plainInes = "4E45531A 02014100 00000000 00000000";

// One panel and one script context serve a whole test, so state carries over from case to case in
// a table. The tables stay independent because their scripts reach an OPEN before the first SET,
// and a load replaces every field and the format.
class Nes20ScriptTest : public ::testing::Test {
  protected:
    // Writes `header` and the data to `name`, runs the lines and returns
    // whether every line ran; `failure` keeps the reason of the first that did not.
    bool Run(const std::vector<std::string>& lines) {
        // Lines run in order against the shared context and stop at the first that fails, so the
        // commands before it have already taken effect. `failure` is not cleared by a run that
        // succeeds; read it only after a false result.
        for (const std::string& line : lines) {
            // The command word is the head and everything behind the first blank is the tail, so
            // "SET MAP 300" is run as SET with "MAP 300".
            SplitText split = SplitAtFirstBlank(line);
            if (!ExecuteCommand(context, split.head, split.tail)) {
                failure = context.failure;
                return false;
            }
        }
        return true;
    }

    // Called again with the same name for each case of a table, so a case starts from its own
    // bytes and not from what the previous SAVE left.
    std::string File(const std::string& name, const std::string& headerHex) {
        std::string path = dir.File(name);
        testing::WriteFileBytes(path, Header(headerHex) + romData);
        return path;
    }

    // The header of a file written by File, checking that its data stayed.
    std::string HeaderOf(const std::string& name) {
        // The file must hold at least 16 bytes, since substr(16) throws on a shorter one. A header
        // inserted or removed by mistake shifts the data and fails the check below, even when the
        // first 16 bytes look right.
        std::string bytes = testing::ReadFileBytes(dir.File(name));
        EXPECT_EQ(bytes.substr(16), romData) << "bytes after the header changed";
        return Hex(bytes.substr(0, 16));
    }

    // Members are built in the order they are declared, and `context` is made from the three
    // before it. Moving it above them would hand it objects that do not exist yet.
    TempDir dir;
    FieldPanel panel;
    ScriptedPrompts prompts;
    ScriptContext context{panel, prompts, dir.path()};
    std::string failure;
};

// MAP 300 is 0x12C and is spread over three bytes: C in the high half of byte 6, 2 in the high
// half of byte 7 beside the marker 8, and 1 in the low half of byte 8, giving C0 28 01. PRG 300
// has the same digits but puts 2C in byte 4 and the 1 in the low half of byte 9. SUB takes the
// high half of byte 8, so SUB 15 with MAP 4095 fills that byte to FF.
TEST_F(Nes20ScriptTest, EveryKeyWritesItsBitsIntoAnNes20Header) {
    // In the exponent form the size byte is the exponent times 4 plus a code for the multiplier, 0
    // to 3 for 1, 3, 5 and 7. So 24576 = 2^13 * 3 is 13 * 4 + 1 = 0x35 and 1024 = 2^10 is 0x28,
    // with F in each half of byte 9 as the sign of that form. 65536 is four whole PRG units, so
    // the plain count 04 is written instead.
    struct Case {
        std::vector<std::string> sets;
        std::string header;
    };
    // RAM sizes are stored as a shift of 64: 8192 = 64 << 7 and 32768 = 64 << 9, so byte 10 is 97,
    // with the PRGNVRAM shift in the high half. 128 = 64 << 1 gives the 1 in 17 of byte 11. A size
    // of 0 is stored as 0. VSPPU 2 and VSHW 5 share byte 13 as 52, and EXTCONSOLE 11 uses the same
    // byte under CONSOLE 3.
    for (const Case& c : std::vector<Case>{
             {{}, "4E45531A 02010008 00000000 00000000"},
             {{"SET SUB 1"}, "4E45531A 02010008 10000000 00000000"},
             {{"SET SUB 15", "SET MAP 4095"}, "4E45531A 0201F0F8 FF000000 00000000"},
             {{"SET MAP 300"}, "4E45531A 0201C028 01000000 00000000"},
             {{"SET PRG 300"}, "4E45531A 2C010008 00010000 00000000"},
             {{"SET CHR 3839"}, "4E45531A 02FF0008 00E00000 00000000"},
             // 24 KiB is 2^13 * 3, 1 KiB 2^10 * 1: the exponent form.
             {{"SET PRGSIZE 24576", "SET CHRSIZE 1024"}, "4E45531A 35280008 00FF0000 00000000"},
             {{"SET PRGSIZE 65536"}, "4E45531A 04010008 00000000 00000000"},
             // A count of units given after a size in bytes replaces it.
             {{"SET PRGSIZE 24576", "SET PRG 3"}, "4E45531A 03010008 00000000 00000000"},
             {{"SET PRGRAM 8192", "SET PRGNVRAM 32768"}, "4E45531A 02010008 00009700 00000000"},
             {{"SET CHRRAM 8192", "SET CHRNVRAM 128"}, "4E45531A 02010008 00000017 00000000"},
             {{"SET PRGRAM 0"}, "4E45531A 02010008 00000000 00000000"},
             {{"SET TIMING 3"}, "4E45531A 02010008 00000000 03000000"},
             {{"SET CONSOLE 1", "SET VSPPU 2", "SET VSHW 5"},
              "4E45531A 02010009 00000000 00520000"},
             {{"SET CONSOLE 3", "SET EXTCONSOLE 11"}, "4E45531A 0201000B 00000000 000B0000"},
             {{"SET CONSOLE 2"}, "4E45531A 0201000A 00000000 00000000"},
             {{"SET MISC 3", "SET EXP 41"}, "4E45531A 02010008 00000000 00000329"},
             {{"SET B TRUE", "SET T TRUE", "SET 4S TRUE", "SET VM TRUE"},
              "4E45531A 02010F08 00000000 00000000"},
             {{"set sub 2", "Set Timing 1"}, "4E45531A 02010008 20000000 01000000"},
         }) {
        // These cases have no name, so the joined SET lines identify the one that fails.
        std::string trace;
        for (const std::string& set : c.sets) {
            trace += set + "; ";
        }
        SCOPED_TRACE(trace);
        File("game.nes", plainNes20);
        // OPEN and SAVE name the same file, so the target already carries the NES 2.0 marker and
        // no SET NES2 is needed to reach the wider fields.
        std::vector<std::string> lines{"OPEN game.nes"};
        lines.insert(lines.end(), c.sets.begin(), c.sets.end());
        lines.push_back("SAVE game.nes");
        ASSERT_TRUE(Run(lines)) << failure;
        EXPECT_EQ(HeaderOf("game.nes"), c.header);
    }
}

// Which header a SAVE writes: by the target's marker and the panel's format.
TEST_F(Nes20ScriptTest, SaveFollowsTheTargetAndThePanelFormat) {
    // The loaded file and the target are separate because both matter: the first fills the panel,
    // the second supplies the marker and the bytes a save keeps. With an iNES panel on the rich
    // target, mapper 4 gives 41 09, and byte 8 goes from 11 to 10: the submapper stays while the
    // upper mapper bits are cleared.
    struct Case {
        const char* name;
        std::string loaded;  // the file OPEN reads ("" for none)
        std::string target;  // the file SAVE writes
        std::vector<std::string> sets;
        std::string header;
    };
    // The marker is bits 2 and 3 of byte 7 reading 10, so 08 and 49 carry it while 44 does not,
    // and bytes 8 to 15 under 44 count as junk. Mapper 300 is 0x12C; onto an iNES target it ends
    // up as 0x12, the 2 in byte 6 (21 with the mirroring bit) and the 1 in byte 7 (10). The loaded
    // 0x140 is cut to 0x14 the same way.
    for (const Case& c : std::vector<Case>{
             {"an NES 2.0 ROM saved unchanged keeps every byte",
              richNes20,
              richNes20,
              {},
              richNes20},
             {"a truncated NES 2.0 dump keeps its NES 2.0 bytes",
              "4E45531A 40200008 10000707 01000000",
              "4E45531A 40200008 10000707 01000000",
              {},
              "4E45531A 40200008 10000707 01000000"},
             {"text that mimics the marker is kept as it is",
              "4E45531A 02010049 6E666F20 72697070",
              "4E45531A 02010049 6E666F20 72697070",
              {},
              "4E45531A 02010049 6E666F20 72697070"},
             // The panel's fields whole (mapper bits 8 to 11 cleared), the rest kept.
             {"an iNES panel onto an NES 2.0 target",
              plainInes,
              richNes20,
              {},
              "4E45531A 02014109 10000707 FD52FDC3"},
             {"SET NES2 TRUE onto an iNES target",
              plainInes,
              plainInes,
              {"SET NES2 TRUE", "SET SUB 1"},
              "4E45531A 02014108 10000000 00000000"},
             // Junk of an archaic header is no NES 2.0 field: zero.
             {"SET NES2 TRUE onto an archaic target",
              plainInes,
              "4E45531A 02014144 69736B44 75646521",
              {"SET NES2 TRUE", "SET TIMING 1"},
              "4E45531A 02014108 00000000 01000000"},
             {"SET NES2 FALSE writes an iNES header",
              plainNes20,
              plainNes20,
              {"SET NES2 FALSE"},
              "4E45531A 02010000 00000000 00000000"},
             // RAM sizes, misc ROMs and expansion device a load brought are dropped.
             {"SET NES2 FALSE drops loaded RAM sizes",
              "4E45531A 02014108 00000707 00000329",
              "4E45531A 02014108 00000707 00000329",
              {"SET NES2 FALSE"},
              "4E45531A 02014100 00000000 00000000"},
             {"SET NES2 FALSE with a size in whole units",
              plainNes20,
              plainNes20,
              {"SET NES2 FALSE", "SET PRGSIZE 65536"},
              "4E45531A 04010000 00000000 00000000"},
             {"SET NES2 FALSE then TRUE: the last counts",
              plainNes20,
              plainNes20,
              {"SET NES2 FALSE", "SET NES2 TRUE", "SET SUB 3"},
              "4E45531A 02010008 30000000 00000000"},
             // An old script onto an iNES target: exactly as always, truncations included.
             {"mapper 300 onto an iNES target is written as 0x12",
              plainInes,
              plainInes,
              {"SET MAP 300"},
              "4E45531A 02012110 00000000 00000000"},
             {"an NES 2.0 panel onto an iNES target as loaded",
              richNes20,
              plainInes,
              {},
              "4E45531A 02014010 00000000 00000000"},
         }) {
        SCOPED_TRACE(c.name);
        // Both files are written anew even when a case gives them equal headers, so a save never
        // reads its target from an earlier case.
        File("loaded.nes", c.loaded);
        File("target.nes", c.target);
        std::vector<std::string> lines{"OPEN loaded.nes"};
        lines.insert(lines.end(), c.sets.begin(), c.sets.end());
        lines.push_back("SAVE target.nes");
        ASSERT_TRUE(Run(lines)) << failure;
        // The expected text goes through Header and Hex so that its spacing cannot cause a
        // mismatch.
        EXPECT_EQ(HeaderOf("target.nes"), Hex(Header(c.header)));
        // A save that runs through resets the panel: a SET NES2 holds for one save, and the
        // submapper is empty again. A script that writes two files therefore has to repeat its SET
        // lines.
        EXPECT_EQ(panel.format(), PanelFormat::asLoaded);
        EXPECT_FALSE(panel.Nes20(Nes20Field::submapper));
    }
}

// A value the header cannot hold fails the SAVE with its reason, and the
// file stays as it was.
TEST_F(Nes20ScriptTest, ASaveThatWouldLoseAFieldFailsWithTheReason) {
    // The reasons fall into three groups: a value that needs NES 2.0 while an iNES header is being
    // written, a value too large or of the wrong shape even for NES 2.0, and a key that needs
    // another CONSOLE. Loaded values count as well as edits: in the second case MAP 4 replaces the
    // wide mapper, and the loaded SUB 1 still stops the save.
    struct Case {
        std::string loaded;
        std::vector<std::string> sets;
        std::string reason;
    };
    // The PRG limit of 3839 is 0xEFF, because F as the upper digit marks the exponent form.
    // CHRSIZE 9 is no count of 8 KiB units, and its odd factor 9 is none of 1, 3, 5 and 7. RAM
    // sizes run from 64 << 1 = 128 to 64 << 15 = 2097152, so 64 is too small and 1000 is no power
    // of two. TIMING 2 and 3 have no place in an iNES header, whose TV-system bit tells only 0
    // from 1.
    for (const Case& c : std::vector<Case>{
             {plainNes20,
              {"SET NES2 FALSE", "SET SUB 1"},
              "SUB 1 needs an NES 2.0 header: SET NES2 TRUE"},
             {richNes20,
              {"SET NES2 FALSE", "SET MAP 4"},
              "SUB 1 needs an NES 2.0 header: SET NES2 TRUE"},
             {plainNes20,
              {"SET NES2 FALSE", "SET MAP 256"},
              "MAP 256 needs an NES 2.0 header: SET NES2 TRUE"},
             {plainNes20,
              {"SET NES2 FALSE", "SET CONSOLE 1"},
              "CONSOLE 1 needs an NES 2.0 header: SET NES2 TRUE"},
             {plainNes20,
              {"SET NES2 FALSE", "SET TIMING 2"},
              "TIMING 2 needs an NES 2.0 header: SET NES2 TRUE"},
             {plainInes, {"SET TIMING 3"}, "TIMING 3 needs an NES 2.0 header: SET NES2 TRUE"},
             {"4E45531A 02010008 00000000 03000000",
              {"SET NES2 FALSE"},
              "TIMING 3 needs an NES 2.0 header: SET NES2 TRUE"},
             {plainNes20,
              {"SET NES2 FALSE", "SET PRG 256"},
              "PRG 256 needs an NES 2.0 header: SET NES2 TRUE"},
             {plainNes20,
              {"SET NES2 FALSE", "SET PRGSIZE 24576"},
              "PRGSIZE 24576 needs an NES 2.0 header: SET NES2 TRUE"},
             // An edit is never dropped, not even the RAM sizes a load may lose.
             {plainNes20,
              {"SET NES2 FALSE", "SET PRGRAM 8192"},
              "PRGRAM 8192 needs an NES 2.0 header: SET NES2 TRUE"},
             {plainInes, {"SET EXP 1"}, "EXP 1 needs an NES 2.0 header: SET NES2 TRUE"},
             {plainInes,
              {"SET PRGSIZE 32768"},
              "PRGSIZE 32768 needs an NES 2.0 header: SET NES2 TRUE"},
             {plainInes,
              {"SET NES2 TRUE", "SET MAP 4096"},
              "MAP 4096 does not fit in an NES 2.0 header (0 to 4095)"},
             {plainNes20,
              {"SET MAP 4096"},
              "MAP 4096 does not fit in an NES 2.0 header (0 to 4095)"},
             {plainNes20, {"SET SUB 16"}, "SUB 16 does not fit in an NES 2.0 header (0 to 15)"},
             {plainNes20,
              {"SET PRG 3840"},
              "PRG 3840 does not fit in an NES 2.0 header (0 to 3839 units; PRGSIZE takes "
              "other sizes in bytes)"},
             {plainNes20,
              {"SET CHRSIZE 9"},
              "CHRSIZE 9 bytes does not fit in an NES 2.0 header (a count of 8 KiB units up to "
              "3839, or 2^E times 1, 3, 5 or 7)"},
             {plainNes20,
              {"SET PRGNVRAM 1000"},
              "PRGNVRAM 1000 bytes does not fit in an NES 2.0 header (0, or a power of two from "
              "128 to 2097152)"},
             {plainNes20,
              {"SET CHRRAM 64"},
              "CHRRAM 64 bytes does not fit in an NES 2.0 header (0, or a power of two from 128 "
              "to 2097152)"},
             {plainNes20, {"SET TIMING 4"}, "TIMING 4 does not fit in an NES 2.0 header (0 to 3)"},
             {plainNes20, {"SET EXP 64"}, "EXP 64 does not fit in an NES 2.0 header (0 to 63)"},
             {plainNes20, {"SET VSPPU 2"}, "VSPPU 2 needs CONSOLE 1"},
             {richNes20, {"SET EXTCONSOLE 4"}, "EXTCONSOLE 4 needs CONSOLE 3"},
             {plainNes20, {"SET SUB -1"}, "SUB -1 is below 0"},
         }) {
        std::string trace;
        for (const std::string& set : c.sets) {
            trace += set + "; ";
        }
        SCOPED_TRACE(trace);
        File("game.nes", c.loaded);
        std::vector<std::string> lines{"OPEN game.nes"};
        lines.insert(lines.end(), c.sets.begin(), c.sets.end());
        lines.push_back("SAVE game.nes");
        // Run returns at the first line that fails, so the exact reason checked next tells which
        // rule refused the script.
        EXPECT_FALSE(Run(lines));
        EXPECT_EQ(failure, c.reason);
        // The file must match what was loaded, data included, so a refusal may not leave a partly
        // written header behind.
        EXPECT_EQ(HeaderOf("game.nes"), Hex(Header(c.loaded)));
        // The panel stays for a fix: the save did not run through.
        EXPECT_FALSE(panel.mapper().empty());
    }
}

// An iNES header says NTSC or PAL in byte 9's TV-system bit: TIMING 0 and 1
// write it, CLEAN clears it with the rest of bytes 8 to 15, and a save that
// sets no timing leaves it.
TEST_F(Nes20ScriptTest, AnInesSaveWritesTheTimingIntoTheTvSystemBit) {
    // Each case holds its whole script, unlike the tables above, because CLEAN has to come before
    // OPEN in one of them.
    struct Case {
        const char* name;
        std::string before;
        std::vector<std::string> lines;
        std::string after;
    };
    // The TV-system bit is the lowest bit of byte 9, so this differs from plainInes in that byte
    // alone and the two serve as before and after for each other.
    const std::string palInes = "4E45531A 02014100 00010000 00000000";
    // Byte 10 holds 80 in the case where the rest stays, and only byte 9 changes beside it. In the
    // CLEAN case the old 01 and the FF of byte 14 are both cleared first, so the 01 in the result
    // comes from SET TIMING. With SET NES2 TRUE the value goes to byte 12 and byte 9 stays 0,
    // where NES 2.0 keeps the upper size digits.
    for (const Case& c : std::vector<Case>{
             {"TIMING 1 as loaded",
              plainInes,
              {"OPEN game.nes", "SET TIMING 1", "SAVE game.nes"},
              palInes},
             {"TIMING 0 as loaded",
              palInes,
              {"OPEN game.nes", "SET TIMING 0", "SAVE game.nes"},
              plainInes},
             {"no timing leaves the bit",
              palInes,
              {"OPEN game.nes", "SET MAP 1", "SAVE game.nes"},
              "4E45531A 02011100 00010000 00000000"},
             {"the rest of bytes 8 to 15 stays",
              "4E45531A 02014100 00008000 00000000",
              {"OPEN game.nes", "SET TIMING 1", "SAVE game.nes"},
              "4E45531A 02014100 00018000 00000000"},
             {"CLEAN, then TIMING 1",
              "4E45531A 02014100 00010000 0000FF00",
              {"CLEAN game.nes", "OPEN game.nes", "SET TIMING 1", "SAVE game.nes"},
              palInes},
             {"SET NES2 FALSE with TIMING 1",
              plainNes20,
              {"OPEN game.nes", "SET NES2 FALSE", "SET TIMING 1", "SAVE game.nes"},
              "4E45531A 02010000 00010000 00000000"},
             {"SET NES2 FALSE keeps a loaded PAL",
              "4E45531A 02010008 00000000 01000000",
              {"OPEN game.nes", "SET NES2 FALSE", "SAVE game.nes"},
              "4E45531A 02010000 00010000 00000000"},
             {"SET NES2 TRUE moves it into byte 12",
              plainInes,
              {"OPEN game.nes", "SET NES2 TRUE", "SET TIMING 1", "SAVE game.nes"},
              "4E45531A 02014108 00000000 01000000"},
         }) {
        SCOPED_TRACE(c.name);
        File("game.nes", c.before);
        ASSERT_TRUE(Run(c.lines)) << failure;
        EXPECT_EQ(HeaderOf("game.nes"), Hex(Header(c.after)));
    }
    // A header given to a file that has none.
    testing::WriteFileBytes(dir.File("bare.nes"), romData);
    // No OPEN comes first, so the header is built from these SET lines: VM TRUE gives byte 6 its
    // 01 and TIMING 1 gives byte 9 its 01.
    ASSERT_TRUE(Run({"SET NES2 FALSE", "SET PRG 2", "SET CHR 1", "SET MAP 0", "SET VM TRUE",
                     "SET TIMING 1", "ADDHEADER bare.nes"}))
        << failure;
    // The file began as the bare data, so HeaderOf finding that data at offset 16 shows that the
    // header was put in front and nothing was overwritten.
    EXPECT_EQ(HeaderOf("bare.nes"), Hex(Header("4E45531A 02010100 00010000 00000000")));
}

// With no target there is no header to follow, and the format comes from SET NES2 alone. The
// refusal must not leave an empty or partial new.nes.
TEST_F(Nes20ScriptTest, AFailedInesSaveCreatesNoFile) {
    // The SET lines run apart from the SAVE: an iNES panel accepts MAP 300 when it is set, and
    // only the save refuses it.
    ASSERT_TRUE(Run({"SET NES2 FALSE", "SET MAP 300"}));
    EXPECT_FALSE(Run({"SAVE new.nes"}));
    EXPECT_EQ(failure, "MAP 300 needs an NES 2.0 header: SET NES2 TRUE");
    EXPECT_FALSE(testing::FileExists(dir.File("new.nes")));
}

// CLEAN repairs the fourth byte, 1B to 1A, and then goes by byte 7. With 49 the marker is present
// and bytes 8 to 15 stay, reserved bits included. With 44 it is absent, so those eight bytes
// become zero while byte 7 keeps its own value.
TEST_F(Nes20ScriptTest, CleanKeepsTheFieldsOfAHeaderMarkedNes20) {
    struct Case {
        std::string before;
        std::string after;
    };
    for (const Case& c : std::vector<Case>{
             {"4E45531B 02010049 11000707 FD52FDC3", "4E45531A 02010049 11000707 FD52FDC3"},
             // Bytes 8 to 15 that read as text are never cleaned on a guess.
             {"4E45531A 02010049 6E666F20 72697070", "4E45531A 02010049 6E666F20 72697070"},
             {"4E45531A 02014144 69736B44 75646521", "4E45531A 02014144 00000000 00000000"},
         }) {
        SCOPED_TRACE(c.before);
        File("game.nes", c.before);
        ASSERT_TRUE(Run({"CLEAN game.nes"})) << failure;
        EXPECT_EQ(HeaderOf("game.nes"), Hex(Header(c.after)));
    }
}

TEST_F(Nes20ScriptTest, SetKeysAreRecordedAsEditsAndNes2TakesOnlyTrueOrFalse) {
    // SET NES2 YES does not fail the script; it leaves the format as it was, which the check on
    // asLoaded below shows.
    ASSERT_TRUE(Run({"SET SUB 1", "SET NES2 YES"}));
    EXPECT_EQ(panel.Nes20(Nes20Field::submapper), "1");
    // The edited flag is kept beside the value because a save treats the two origins differently:
    // a loaded PRGRAM may be dropped from an iNES header, while one that was SET makes the save
    // fail.
    EXPECT_TRUE(panel.Nes20Edited(Nes20Field::submapper));
    EXPECT_EQ(panel.format(), PanelFormat::asLoaded);
    ASSERT_TRUE(Run({"SET NES2 TRUE"}));
    EXPECT_EQ(panel.format(), PanelFormat::nes20);
    ASSERT_TRUE(Run({"SET NES2 FALSE"}));
    EXPECT_EQ(panel.format(), PanelFormat::ines);
    // A load replaces every field and the format.
    File("game.nes", plainInes);
    ASSERT_TRUE(Run({"OPEN game.nes"}));
    EXPECT_EQ(panel.format(), PanelFormat::asLoaded);
    // plainInes has no submapper, so the SUB 1 set earlier must be gone and not carried over into
    // the opened ROM.
    EXPECT_FALSE(panel.Nes20(Nes20Field::submapper));
}

// MISC 1 and EXP 3 in the report are the low bits of FD and C3: the reserved bits above them are
// not part of the value. The 8192 of both RAM sizes comes from the 07 in bytes 10 and 11.
TEST_F(Nes20ScriptTest, ADryRunShowsTheHeaderBeforeAndAfterAndWhatAnInesSaveDrops) {
    DryRun dryRun;
    // The context keeps a pointer to a local of this test, so no line may be run through it once
    // `dryRun` is gone.
    context.dryRun = &dryRun;
    File("game.nes", richNes20);
    // MAP, SUB, CONSOLE and TIMING are set to 0 because their loaded values could stop an iNES
    // save or show up in its header. What remains is the kind of field a load may lose, and the
    // report lists it.
    ASSERT_TRUE(Run({"OPEN game.nes", "SET NES2 FALSE", "SET MAP 0", "SET SUB 0", "SET CONSOLE 0",
                     "SET TIMING 0", "SAVE game.nes"}))
        << failure;
    EXPECT_EQ(context.done, "writes " + dir.File("game.nes") +
                                ": header 4E 45 53 1A 02 01 00 49 11 00 07 07 FD 52 FD C3 -> 4E "
                                "45 53 1A 02 01 00 00 00 00 00 00 00 00 00 00; drops PRGRAM 8192, "
                                "CHRRAM 8192, MISC 1, EXP 3");
    // The described write must not have happened: the file still has the header it was given.
    EXPECT_EQ(HeaderOf("game.nes"), Hex(Header(richNes20)));
}

}  // namespace
}  // namespace ombrix
