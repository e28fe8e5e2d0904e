/*
 * Checks the plain text sheet built from the fields of a panel. InfosheetLines turns the panel and
 * a title into lines, and WriteInfosheet puts them into a file with CR LF; the lines are worked
 * out before the file is touched, so a size that overflows leaves nothing behind. Further tests
 * settle which existing files may be replaced and what must survive a refused write. The last ones
 * run CreateInfosheetCommand, which asks for the title and then for the file, with scripted
 * answers.
 */
#include "infosheet/infosheet_writer.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "core/failure.h"
#include "core/settings.h"
#include "panel/field_panel.h"
#include "tests/support/case_name.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

namespace ombrix {
namespace {

using testing::AskTextCall;
using testing::ChooseFileCall;
using testing::ScriptedPrompts;
using testing::TempDir;

std::string Sheet(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\r\n";
    }
    return text;
}

// 32 KiB of PRG, 8 KiB of CHR, mapper 4 with its name, vertical mirroring and a battery:
// every line of a sheet shows something other than its empty value.
FieldPanel Mmc3BatteryPanel() {
    FieldPanel panel;
    panel.SetPrg("2");
    panel.SetChrs("1");
    panel.SetMapper("4");
    panel.SetMapname("MMC3");
    panel.SetVm(true);
    panel.SetBat(true);
    return panel;
}

TEST(WriteInfosheet, WritesFourteenLinesEndedByCrLf) {
    TempDir dir;
    std::string path = dir.File("zelda.txt");
    ScriptedPrompts prompts;
    WriteInfosheet(Mmc3BatteryPanel(), prompts, Interaction::quiet, "ZELDA", path);
    // The sizes follow from the counts: 2 * 16 KiB of PRG and 1 * 8 KiB of CHR make 40 in all. The
    // second space before each number is the place of a minus sign.
    EXPECT_EQ(testing::ReadFileBytes(path),
              Sheet({"ZELDA", "Infosheet by Corvalen Ombrix", settings::homePageAddress, "",
                     "Cart Size:  40 kb", "ROM (PRG) Size:  32 kb", "VROM (CHR) Size:  8 kb", "",
                     "Mapper: #4, MMC3", "", "Mirroring: vertical", "Trainer OFF", "Battery ON",
                     "4 Screen VRAM OFF"}));
    EXPECT_TRUE(prompts.calls.empty());
}

TEST(InfosheetLines, SizesInKilobytesWithASignPlace) {
    struct Case {
        std::string prg, chrs;
        std::string cart, rom, vrom;
    };
    // A number has a blank where a minus would stand and no zero before the point: 0.05 * 16 gives
    // " .8". PRG -1 is -16, and with 8 of CHR the cart is -8. Text that is no number counts as 0,
    // and very large values turn to exponent form: 1E300 * 16 is 1.6E+301.
    for (const Case& c :
         {Case{"2", "1", " 40", " 32", " 8"}, Case{"1.5", "0", " 24", " 24", " 0"},
          Case{"", "", " 0", " 0", " 0"}, Case{"abc", "x", " 0", " 0", " 0"},
          Case{"-1", "1", "-8", "-16", " 8"}, Case{"255", "255", " 6120", " 4080", " 2040"},
          Case{"0.05", "0", " .8", " .8", " 0"},
          Case{"1E300", "0", " 1.6E+301", " 1.6E+301", " 0"}}) {
        SCOPED_TRACE("prg '" + c.prg + "' chrs '" + c.chrs + "'");
        FieldPanel panel;
        panel.SetPrg(c.prg);
        panel.SetChrs(c.chrs);
        auto lines = InfosheetLines(panel, "T");
        EXPECT_EQ(lines[4], "Cart Size: " + c.cart + " kb");
        EXPECT_EQ(lines[5], "ROM (PRG) Size: " + c.rom + " kb");
        EXPECT_EQ(lines[6], "VROM (CHR) Size: " + c.vrom + " kb");
    }
}

TEST(InfosheetLines, SizesThatAreNotFiniteFailBeforeAnyFileIsTouched) {
    TempDir dir;
    // A double ends near 1.8E308. Both 1E308 * 16 and 1E308 * 8 pass it, while 1E307 * 16 =
    // 1.6E308 is still finite, so the third pair fails through CHR. 1E999 is too large before any
    // multiplication.
    for (auto [prg, chrs] : {std::pair{"1E308", "0"}, std::pair{"0", "1E308"},
                             std::pair{"1E307", "1E308"}, std::pair{"1E999", "0"}}) {
        SCOPED_TRACE(std::string(prg) + " " + chrs);
        FieldPanel panel;
        panel.SetPrg(prg);
        panel.SetChrs(chrs);
        ScriptedPrompts prompts;
        EXPECT_THROW(WriteInfosheet(panel, prompts, Interaction::quiet, "T", dir.File("sheet.txt")),
                     Overflow);
        EXPECT_FALSE(testing::FileExists(dir.File("sheet.txt")));
    }
}

TEST(InfosheetLines, TheMapperLineLeavesOutUnknownNames) {
    struct Case {
        std::string mapper, mapname, line;
    };
    FieldPanel initial;
    // A fresh panel has the name "No Mapper" and an empty number, unlike a panel whose two fields
    // were set to empty text, which keeps the comma and shows nothing after it.
    EXPECT_EQ(InfosheetLines(initial, "T")[8], "Mapper: #, No Mapper");
    // The name is dropped, comma included, when it contains "unknown" at whatever place and in
    // whatever case. Otherwise both texts are copied as they are, even with commas of their own.
    for (const Case& c :
         {Case{"4", "MMC3", "Mapper: #4, MMC3"}, Case{"4", "unknown", "Mapper: #4"},
          Case{"7", "Unknown board", "Mapper: #7"}, Case{"7", "xUnKnOwNx", "Mapper: #7"},
          Case{"", "", "Mapper: #, "}, Case{"1,2", "A, B", "Mapper: #1,2, A, B"}}) {
        SCOPED_TRACE(c.line);
        FieldPanel panel;
        panel.SetMapper(c.mapper);
        panel.SetMapname(c.mapname);
        EXPECT_EQ(InfosheetLines(panel, "T")[8], c.line);
    }
}

TEST(InfosheetLines, FlagLinesFollowTheBoxesAndMirroringFollowsVmAlone) {
    FieldPanel panel;
    auto lines = InfosheetLines(panel, "T");
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 10, lines.end()),
              (std::vector<std::string>{"Mirroring: horizontal", "Trainer OFF", "Battery OFF",
                                        "4 Screen VRAM OFF"}));
    // The four-screen box is ticked as well, and the mirroring line still says vertical, since it
    // reads only the VM box.
    panel.SetVm(true);
    panel.SetTrain(true);
    panel.SetBat(true);
    panel.SetVram(true);
    lines = InfosheetLines(panel, "T");
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 10, lines.end()),
              (std::vector<std::string>{"Mirroring: vertical", "Trainer ON", "Battery ON",
                                        "4 Screen VRAM ON"}));
}

TEST(WriteInfosheet, ReplacesAnExistingFile) {
    TempDir dir;
    std::string path = dir.File("sheet.txt");
    // 5000 bytes are more than a sheet takes, so a write that did not cut the old file off would
    // leave a tail of '~'. The comparison with a fresh file would show that, and a remainder of
    // the first sheet too.
    testing::WriteFileBytes(path, std::string(5000, '~'));
    ScriptedPrompts prompts;
    WriteInfosheet(FieldPanel(), prompts, Interaction::quiet, "FIRST", path);
    WriteInfosheet(Mmc3BatteryPanel(), prompts, Interaction::quiet, "SECOND", path);
    WriteInfosheet(Mmc3BatteryPanel(), prompts, Interaction::quiet, "SECOND",
                   dir.File("fresh.txt"));
    EXPECT_EQ(testing::ReadFileBytes(path), testing::ReadFileBytes(dir.File("fresh.txt")));
}

TEST(WriteInfosheet, FailsWhenTheFileCannotBeCreated) {
    TempDir dir;
    ScriptedPrompts prompts;
    FieldPanel panel;
    EXPECT_THROW(WriteInfosheet(panel, prompts, Interaction::quiet, "T", dir.path()), FileError);
    EXPECT_THROW(WriteInfosheet(panel, prompts, Interaction::quiet, "T", dir.File("no/dir/s.txt")),
                 FileError);
    // A private node with the full device's numbers: a regression replaces it, not /dev/full.
    if (::mknod(dir.File("full").c_str(), S_IFCHR | 0666, ::makedev(1, 7)) == 0) {
        EXPECT_THROW(WriteInfosheet(panel, prompts, Interaction::quiet, "T", dir.File("full")),
                     FileError);
    }
}

// A mistyped path must not cost a ROM: a file with a ROM's name, the iNES
// signature or binary data near its start is never replaced, a text file is.
TEST(WriteInfosheet, NeverReplacesARomButAnOlderTextFile) {
    struct Case {
        std::string name;
        std::string file;
        std::string before;
        std::string refusal;  // "" when the file is replaced
    };
    // The explicit length 8 keeps the final NUL, at which a plain literal would end. That byte at
    // offset 7 is what makes the damaged files binary once their signature is gone.
    const std::string rom = std::string("NES\x1a\x02\x01\x41\x00", 8) + std::string(40960, 'R');
    const std::string ines = "Is an iNES ROM, which an infosheet never replaces";
    const std::string named = "Has the name of a ROM (.nes), which an infosheet never replaces";
    const std::string data = "Holds binary data, as a ROM does, which an infosheet never replaces";
    const std::string text(65536, 't');
    // The refusals have an order: the signature is reported before the name, and the name before
    // binary data, so broken.nes with a NUL inside still gives its name as the reason. The name
    // check ignores case and looks at the end only. The search for a NUL covers 65536 bytes:
    // late.txt has one at offset 65535 and is kept, later.txt has it at 65536 and is replaced.
    for (const Case& c : {
             Case{"an iNES ROM", "game.nes", rom, ines},
             Case{"an iNES ROM named as text", "game.txt", rom, ines},
             Case{"just the signature", "sheet.txt", "NES\x1a", ines},
             Case{"a damaged signature", "broken.nes", "NEZ\x1a" + rom.substr(4), named},
             Case{"a damaged signature in upper case", "BROKEN.NES", "XES\x1a" + rom.substr(4),
                  named},
             Case{"a damaged signature named as text", "broken.txt", "XES\x1a" + rom.substr(4),
                  data},
             Case{"a text named as a ROM", "notes.Nes", "This is no ROM.\r\n", named},
             Case{"an empty file named as a ROM", "empty.nes", "", named},
             Case{"a NUL at the end of the first 64 KiB", "late.txt", text.substr(1) + '\0', data},
             Case{"a NUL just past it", "later.txt", text + '\0', ""},
             Case{"three bytes of the signature", "sheet.txt", "NES", ""},
             Case{"an older sheet", "sheet.txt", std::string(5000, '~'), ""},
             Case{"an empty file", "sheet.txt", "", ""},
             Case{"a name that only starts like a ROM's", "game.nes.txt", "text", ""},
         }) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string path = dir.File(c.file);
        testing::WriteFileBytes(path, c.before);
        ScriptedPrompts prompts;
        WriteInfosheet(Mmc3BatteryPanel(), prompts, Interaction::quiet, "GAME", dir.File("fresh"));
        try {
            WriteInfosheet(Mmc3BatteryPanel(), prompts, Interaction::quiet, "GAME", path);
            // Reached after a replacement, which is right only for a case without a refusal. An
            // unexpected refusal fails in the handler, where its reason is compared with "".
            EXPECT_EQ(c.refusal, "") << "a ROM was replaced";
        } catch (const FileError& error) {
            EXPECT_EQ(error.path(), path);
            EXPECT_EQ(error.reason(), c.refusal);
        }
        EXPECT_EQ(testing::ReadFileBytes(path),
                  c.refusal.empty() ? testing::ReadFileBytes(dir.File("fresh")) : c.before);
    }
}

// A full disk or a file size limit, at once or part way: an older sheet
// stays byte for byte, and no new one is left cut short.
TEST(WriteInfosheet, AWriteRefusedLeavesNoNewFileAndKeepsAnOldOneByteForByte) {
    const std::string older = "an older, longer sheet\r\n" + std::string(4000, '~');
    for (int refusal : {ENOSPC, EFBIG}) {
        // 0 refuses the very first byte; 40 stops after the first two lines, which take 6 + 30 =
        // 36 bytes with this title.
        for (std::uint64_t limit : {0u, 40u}) {
            for (bool existing : {false, true}) {
                SCOPED_TRACE(std::string(existing ? "over an older sheet, " : "a new sheet, ") +
                             std::strerror(refusal) + ", after " + std::to_string(limit) +
                             " bytes");
                TempDir dir;
                std::string path = dir.File("SHEET.TXT");
                if (existing) {
                    testing::WriteFileBytes(path, older);
                }
                // The snapshot covers the directory and not just the sheet, so a temporary file
                // left behind by a failed write would show as a difference.
                auto before = testing::Snapshot(dir.path());
                testing::TestFiles files;
                files.writeLimit = limit;
                files.refusal = refusal;
                ScriptedPrompts prompts;
                try {
                    WriteInfosheet(Mmc3BatteryPanel(), prompts, Interaction::quiet, "GAME", path,
                                   files);
                    ADD_FAILURE() << "no file error reached the caller";
                } catch (const FileError& error) {
                    EXPECT_EQ(error.path(), path);
                    EXPECT_EQ(error.errorNumber(), refusal);
                    EXPECT_EQ(error.reason(),
                              std::string(std::strerror(refusal)) +
                                  (existing ? "; the old file is kept as it was" : ""));
                }
                EXPECT_EQ(testing::Snapshot(dir.path()), before);
                EXPECT_TRUE(prompts.calls.empty());
            }
        }
    }
}

TEST(WriteInfosheet, WritesOnlyRegularFiles) {
    TempDir dir;
    // Opening a pipe for writing can block while nobody reads it, so a writer that opened first
    // and checked later could hang here.
    ASSERT_EQ(::mkfifo(dir.File("pipe.txt").c_str(), 0666), 0);
    std::vector<std::string> paths{dir.File("pipe.txt")};
    // Root may make a node with the null device's numbers, which stands in for /dev/null.
    if (::mknod(dir.File("null.txt").c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0) {
        paths.push_back(dir.File("null.txt"));
    }
    ScriptedPrompts prompts;
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        struct stat before {};
        ASSERT_EQ(::lstat(path.c_str(), &before), 0);
        EXPECT_THROW(WriteInfosheet(Mmc3BatteryPanel(), prompts, Interaction::quiet, "GAME", path),
                     FileError);
        struct stat after {};
        ASSERT_EQ(::lstat(path.c_str(), &after), 0);
        // A new file renamed over the path would bring another inode. The mode is compared with
        // the one read before, not with 0666, because the umask may cut it at creation.
        EXPECT_EQ(after.st_ino, before.st_ino) << "replaced it";
        EXPECT_EQ(after.st_mode, before.st_mode);
    }
}

struct InteractiveCase {
    std::string name;
    std::string romPath;
    std::string proposedTitle;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// InteractiveCase. Without it a failed case would be printed as raw bytes.
void PrintTo(const InteractiveCase& c, std::ostream* out) {
    *out << c.name << " (ROM path \"" << c.romPath << "\")";
}

class CreateInfosheetTest : public ::testing::TestWithParam<InteractiveCase> {};

TEST_P(CreateInfosheetTest, ProposesTheRomNameAsTitleAndFileName) {
    const InteractiveCase& c = GetParam();
    TempDir dir;
    std::string path = dir.File("chosen.txt");
    FieldPanel panel = Mmc3BatteryPanel();
    panel.SetRomPath(c.romPath);
    ScriptedPrompts prompts;
    prompts.textAnswers = {"The Legend "};
    prompts.fileAnswers = {path};

    CreateInfosheetCommand(panel, prompts);

    // The file name offered comes from the ROM's name and not from the title typed, which is why
    // "The Legend " does not appear in it.
    EXPECT_EQ(
        prompts.calls,
        (std::vector{AskTextCall("Enter the game title: ", "Title", c.proposedTitle),
                     ChooseFileCall(ChooserMode::save, "Text files", c.proposedTitle + ".txt")}));
    EXPECT_EQ(testing::ReadFileBytes(path).substr(0, 13), "The Legend \r\n")
        << "title kept untrimmed";
    EXPECT_EQ(panel.romPath(), c.romPath);
}

// The title is what follows the last slash or backslash, less its final four characters, whatever
// they are: "Zelda.nes" gives "Zelda", while "game" and the shorter "ab" give an empty text. An
// empty title still leaves ".txt" as the file name offered.
INSTANTIATE_TEST_SUITE_P(
    RomPaths, CreateInfosheetTest,
    ::testing::Values(InteractiveCase{"Backslashes", "C:\\ROMS\\Zelda.nes", "Zelda"},
                      InteractiveCase{"Slashes", "/home/ann/roms/Zelda.nes", "Zelda"},
                      InteractiveCase{"Mixed", "/home/ann\\x/Zelda (U).nes", "Zelda (U)"},
                      InteractiveCase{"NoFolder", "Zelda.nes", "Zelda"},
                      InteractiveCase{"CancelledLoad", "*.nes", "*"},
                      InteractiveCase{"FourCharacters", "C:\\ROMS\\game", ""},
                      InteractiveCase{"ShorterThanFour", "/roms/ab", ""},
                      InteractiveCase{"EndsInSeparator", "/roms/", ""}),
    testing::CaseName());

TEST(CreateInfosheet, WritesNothingWhenCancelledOrWithoutARom) {
    struct Case {
        std::string name;
        std::string romPath;
        std::vector<std::string> texts, files;
        std::size_t prompts;
    };
    // An empty title ends the command before the chooser opens. A chooser that returns exactly the
    // proposed name, "Zelda.txt", counts as cancelled, just like an empty answer. The last number
    // is how many prompts were shown by then.
    for (const Case& c : {Case{"no ROM", "", {"T"}, {"x"}, 0},
                          Case{"title cancelled", "/r/Zelda.nes", {""}, {"x"}, 1},
                          Case{"chooser cancelled", "/r/Zelda.nes", {"T"}, {"Zelda.txt"}, 2},
                          Case{"chooser empty", "/r/Zelda.nes", {"T"}, {""}, 2}}) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        FieldPanel panel;
        panel.SetRomPath(c.romPath);
        ScriptedPrompts prompts;
        prompts.textAnswers.assign(c.texts.begin(), c.texts.end());
        for (const std::string& file : c.files) {
            prompts.fileAnswers.push_back(file == "x" ? dir.File("sheet.txt") : file);
        }
        CreateInfosheetCommand(panel, prompts);
        EXPECT_EQ(prompts.calls.size(), c.prompts);
        EXPECT_FALSE(testing::FileExists(dir.File("sheet.txt")));
        // The proposed name has no folder, so a sheet written by mistake would land in the working
        // directory.
        EXPECT_FALSE(testing::FileExists("Zelda.txt"));
    }
}

}  // namespace
}  // namespace ombrix
