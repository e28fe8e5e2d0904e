// The block a fix script has for a ROM without a header, and what running it
// does: the ROM checked whole, then a header of its game's fields in front of
// its old content, so the next check finds it matching.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "check/check_roms.h"
#include "check/fix_script.h"
#include "check/header_fix.h"
#include "core/dry_run.h"
#include "core/field_reader.h"
#include "core/hex_bytes.h"
#include "gamedb/check_rom.h"
#include "gamedb/read_game_database.h"
#include "panel/field_panel.h"
#include "rom/expect_rom.h"
#include "script/run_script.h"
#include "tests/support/gamedb_fixture.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/temp_dir.h"

namespace ombrix {
namespace {

using testing::TempDir;

// Read once, on the first call, and kept to the end of the program. The records below hold
// pointers to its entries, and the last test compares such a pointer with the entry a new check
// found, so every test must go through this one object.
const GameDatabase& Fixture() {
    static const GameDatabase database = ReadGameDatabase(testing::GameDatabaseFixturePath());
    return database;
}

// Finds the entry whose display name begins with the tag, so letter A looks for "Fixture A - ".
// The reference points into the static database and stays good after the call. A letter without a
// game throws, which fails the test at once.
const GameEntry& Game(char letter) {
    const std::string tag = std::string("Fixture ") + letter + " - ";
    for (const GameEntry& entry : Fixture().entries()) {
        if (DisplayName(entry).starts_with(tag)) {
            return entry;
        }
    }
    throw std::logic_error("no game " + tag);
}

// The check's record of a headerless file, as its verdict gives it: the
// first 16 bytes and the CRC-32 of the rest, as EXPECT reads any file.
CheckedRom Headerless(const std::string& path, char letter, HeaderTarget target) {
    // Filled by hand rather than by CheckRoms, so that a test can pair any game with any target.
    CheckedRom rom;
    rom.path = path;
    rom.result.verdict = Verdict::headerless;
    rom.result.entry = &Game(letter);
    rom.result.game = EntryValues(Game(letter));
    std::unique_ptr<OpenFile> file = SystemFiles().Open(path, FileAccess::read);
    file->ReadAt(0, rom.result.header);
    rom.result.dataCrc32 = DataCrc32(*file);
    // FixFor works from the verdict, entry and game values set above, so it has to come after
    // them.
    rom.fix = FixFor(rom.result, target);
    // Set whether or not the fix can give a header. The cases that are left out need this too,
    // since they expect a remark in the script in place of a block.
    rom.toFix = true;
    return rom;
}

// The lines of the script after its two opening lines.
std::vector<std::string> BlockLines(const CheckedRom& rom, bool addHeaders) {
    // Only the first part is looked at, which is enough for the one ROM given; at(0) throws if the
    // script has no part at all.
    std::string part =
        WriteFixScript({rom}, "db", 1000, "0123456789ABCDEF", addHeaders).parts.at(0);
    std::vector<std::string> lines;
    // Cuts at each newline and drops whatever follows the last one, so a line counts only when it
    // is ended. The loop's condition sets end before the body uses it.
    for (std::size_t at = 0, end; (end = part.find('\n', at)) != std::string::npos; at = end + 1) {
        lines.push_back(part.substr(at, end - at));
    }
    lines.erase(lines.begin(), lines.begin() + 2);
    return lines;
}

// Each case is either a full block, compared line by line and in order, or a single remark. An
// empty leftOut picks the first kind, and then sets must list every SET line the block has.
TEST(AddHeaderBlock, SetsEveryFieldOfTheGameThenAddsTheHeaderOnlyOnRequest) {
    struct Case {
        const char* name;
        char letter;
        HeaderTarget target;
        bool addHeaders;
        std::vector<std::string> sets;  // between EXPECT and ADDHEADER
        std::string leftOut;            // the remark instead, after the name
    };
    // The nine fields that a NES 2.0 block sets after the eight it shares with an iNES block, with
    // the values game A has. Game J differs in SUB and CHRRAM, so its case spells out all
    // seventeen.
    const std::vector<std::string> nes20Plain{"SET SUB 0",    "SET PRGRAM 0",   "SET PRGNVRAM 0",
                                              "SET CHRRAM 0", "SET CHRNVRAM 0", "SET CONSOLE 0",
                                              "SET TIMING 0", "SET MISC 0",     "SET EXP 1"};
    std::vector<std::string> aNes20{"SET NES2 TRUE", "SET MAP 0",   "SET PRG 2",   "SET CHR 1",
                                    "SET VM TRUE",   "SET B FALSE", "SET T FALSE", "SET 4S FALSE"};
    aNes20.insert(aNes20.end(), nes20Plain.begin(), nes20Plain.end());
    // With the target keep, the game decides the format: A gets an iNES header, while J gets NES
    // 2.0 because its mapper 268 is above 255, the highest an iNES header can hold. Asking for
    // iNES for J therefore leaves the ROM out, as does a game with a trainer, whatever addHeaders
    // says.
    const Case cases[] = {
        {"iNES",
         'A',
         HeaderTarget::keep,
         true,
         {"SET NES2 FALSE", "SET MAP 0", "SET PRG 2", "SET CHR 1", "SET VM TRUE", "SET B FALSE",
          "SET T FALSE", "SET 4S FALSE"},
         ""},
        {"iNES asked for",
         'B',
         HeaderTarget::ines,
         true,
         {"SET NES2 FALSE", "SET MAP 4", "SET PRG 8", "SET CHR 16", "SET HM TRUE", "SET B TRUE",
          "SET T FALSE", "SET 4S FALSE"},
         ""},
        {"NES 2.0 asked for", 'A', HeaderTarget::nes2, true, aNes20, ""},
        {"NES 2.0 for a game iNES cannot say",
         'J',
         HeaderTarget::keep,
         true,
         {"SET NES2 TRUE", "SET MAP 268", "SET PRG 128", "SET CHR 0", "SET HM TRUE", "SET B FALSE",
          "SET T FALSE", "SET 4S FALSE", "SET SUB 1", "SET PRGRAM 0", "SET PRGNVRAM 0",
          "SET CHRRAM 262144", "SET CHRNVRAM 0", "SET CONSOLE 0", "SET TIMING 0", "SET MISC 0",
          "SET EXP 1"},
         ""},
        {"not asked for",
         'A',
         HeaderTarget::keep,
         false,
         {},
         "it has no header; --add-headers gives it one"},
        {"iNES cannot say it", 'J', HeaderTarget::ines, true, {}, "an iNES header cannot say "},
        {"a trainer", 'E', HeaderTarget::keep, true, {}, "its game has a trainer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string path = dir.File("Some Game.bin");
        testing::WriteFileBytes(path, testing::FixtureRomData(c.letter));
        CheckedRom rom = Headerless(path, c.letter, c.target);
        std::vector<std::string> lines = BlockLines(rom, c.addHeaders);
        std::string name = DisplayName(Game(c.letter));
        if (!c.leftOut.empty()) {
            ASSERT_EQ(lines.size(), 1u);
            // Only the start of the line is compared, because the reason may go on: "an iNES
            // header cannot say " is followed by what it cannot say. The line opens with a double
            // quote, which is part of the script's text.
            EXPECT_TRUE(
                lines[0].starts_with("\"REM left out: " + path + " (" + name + "): " + c.leftOut))
                << lines[0];
            continue;
        }
        // The 16 bytes EXPECT names are the ROM's own first bytes, not a header, as the file has
        // none yet. EXPECT stands before the SET lines and ADDHEADER comes last, so the file is
        // checked before it is written and the fields are complete when the header is made from
        // them.
        std::vector<std::string> expected{"REM " + name + ": it has no header; this gives it one",
                                          "EXPECT " + path + " " + HexBytes(rom.result.header) +
                                              " " + Crc32Text(rom.result.dataCrc32)};
        expected.insert(expected.end(), c.sets.begin(), c.sets.end());
        expected.push_back("ADDHEADER " + path);
        EXPECT_EQ(lines, expected);
    }
}

// For every game of the database and every target: the fields the block
// sets make the panel say the very header the check says the ROM would get.
TEST(AddHeaderBlock, ItsFieldsMakeThePanelSayTheHeaderTheCheckGives) {
    // Counts the pairs of game and target that got a header. Without the check at the end, the
    // test would pass even if FixFor gave none and every pair were skipped.
    std::size_t given = 0;
    for (const GameEntry& entry : Fixture().entries()) {
        for (HeaderTarget target : {HeaderTarget::keep, HeaderTarget::nes2, HeaderTarget::ines}) {
            SCOPED_TRACE(DisplayName(entry) + ", target " +
                         std::to_string(static_cast<int>(target)));
            CheckResult result;
            result.verdict = Verdict::headerless;
            result.entry = &entry;
            result.game = EntryValues(entry);
            HeaderFix fix = FixFor(result, target);
            if (!fix.addHeader) {
                continue;
            }
            ++given;
            TempDir dir;
            std::string path = dir.File("rom.bin");
            // The content is filler and not the game's, since only the header is compared here.
            // The block's EXPECT could not hold for it: the header bytes and CRC-32 in the result
            // were never read from this file, which is why that line is not run.
            testing::WriteFileBytes(path, std::string(16384, '\x11'));
            CheckedRom rom;
            rom.path = path;
            rom.result = result;
            rom.fix = fix;
            rom.toFix = true;
            std::vector<std::string> lines = BlockLines(rom, true);
            // A remark, an EXPECT, at least one SET and the ADDHEADER. It also keeps the step over
            // the first two lines within the vector.
            ASSERT_GE(lines.size(), 4u);
            // A new panel for each pair, so that a field the block fails to set cannot be hidden
            // by the value an earlier game left there.
            FieldPanel panel;
            testing::ScriptedPrompts prompts;
            // The SET lines and ADDHEADER, without the name and the EXPECT.
            std::vector<std::string> entries(lines.begin() + 2, lines.end());
            ASSERT_EQ(RunScriptLines(panel, prompts, entries, dir.path()),
                      ScriptOutcome::ranThrough);
            std::string now = testing::ReadFileBytes(path);
            EXPECT_EQ(now.substr(0, 16), std::string(fix.addHeader->begin(), fix.addHeader->end()));
        }
    }
    EXPECT_GT(given, 0u);
}

struct FixRun {
    ScriptOutcome outcome;
    std::vector<std::string> reasons;
};

// A null dryRun makes the run write for real. Each call has its own panel, so nothing a dry run
// sets there reaches the real run after it.
FixRun RunFixScript(const std::string& script, DryRun* dryRun) {
    FieldPanel panel;
    testing::ScriptedPrompts prompts;
    FixRun run;
    // The callback holds run by reference, so the reasons gather in the order they are given while
    // RunScriptFile is at work.
    RunOptions options{.explain = [&](const std::string& why) { run.reasons.push_back(why); },
                       .dryRun = dryRun};
    run.outcome = RunScriptFile(panel, prompts, script, options);
    return run;
}

// Fix Selected runs the script cut per ROM: asked for or not, a headerless
// ROM's block holds the entries its script would.
TEST(AddHeaderBlock, TheBlocksOfARunHoldTheScriptsEntries) {
    TempDir dir;
    std::string path = dir.File("Some Game.bin");
    testing::WriteFileBytes(path, testing::FixtureRomData('A'));
    const std::vector<CheckedRom> roms{Headerless(path, 'A', HeaderTarget::keep)};
    for (bool addHeaders : {true, false}) {
        SCOPED_TRACE(addHeaders);
        FixBlocks blocks = WriteFixBlocks(roms, "db", "0123456789ABCDEF", addHeaders);
        ASSERT_EQ(blocks.roms.size(), 1u);
        std::vector<std::string> joined = blocks.head;
        joined.insert(joined.end(), blocks.roms[0].begin(), blocks.roms[0].end());
        // Read field by field and not split at newlines as in BlockLines, because the blocks hold
        // entries, and an entry that is quoted in the script's text has to be compared without its
        // quotes.
        FieldReader reader{
            WriteFixScript(roms, "db", 1000, "0123456789ABCDEF", addHeaders).parts.at(0)};
        std::vector<std::string> entries;
        while (!reader.AtEnd()) {
            entries.push_back(reader.ReadField());
        }
        EXPECT_EQ(joined, entries);
        // One comparison for both passes: the block must end in ADDHEADER when headers are asked
        // for and must not when they are not.
        EXPECT_EQ(blocks.roms[0].back() == "ADDHEADER " + path, addHeaders);
    }
}

// Dry run, run, check again: the ROM matches, and its old content follows
// the new header byte for byte. A file changed after the check is not touched.
TEST(AddHeaderBlock, ItsRunGivesTheRomAHeaderTheCheckFindsMatching) {
    struct Case {
        const char* name;
        char letter;
        HeaderTarget target;
        bool changedSinceTheCheck;
    };
    const Case cases[] = {
        {"iNES", 'B', HeaderTarget::keep, false},
        {"NES 2.0", 'A', HeaderTarget::nes2, false},
        {"NES 2.0 for mapper 268", 'J', HeaderTarget::keep, false},
        {"changed since the check", 'A', HeaderTarget::keep, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // The comma and the blanks must not break the name apart when the script is read back from
        // its file.
        std::string path = dir.File("Game, the one.bin");
        std::string data = testing::FixtureRomData(c.letter);
        testing::WriteFileBytes(path, data);
        FixScript script = WriteFixScript({Headerless(path, c.letter, c.target)}, "db", 1000,
                                          "0123456789ABCDEF", true);
        ASSERT_EQ(script.fixes, 1u);
        testing::WriteFileBytes(dir.File("fix.crs"), script.parts.at(0));
        if (c.changedSinceTheCheck) {
            // Done after the script is written, so the script still names the old content.
            // Flipping the lowest bit of the last byte leaves the size and the first 16 bytes as
            // they were, so only the CRC-32 in the EXPECT can tell the files apart.
            data.back() = static_cast<char>(data.back() ^ 1);
            testing::WriteFileBytes(path, data);
        }
        // Taken once the script and any change to the ROM are on disk, so a later difference can
        // only come from a run.
        auto before = testing::Snapshot(dir.path());

        DryRun dryRun;
        // The dry run has to come first: the real run puts a header in front of the ROM, after
        // which the same EXPECT would no longer hold.
        FixRun dry = RunFixScript(dir.File("fix.crs"), &dryRun);
        EXPECT_EQ(testing::Snapshot(dir.path()), before) << "the dry run wrote";
        FixRun real = RunFixScript(dir.File("fix.crs"), nullptr);
        EXPECT_EQ(dry.outcome, real.outcome);
        // The same reasons; the counts of a dry run say what the run would do.
        if (c.changedSinceTheCheck) {
            // One reason for the refused block and one for the counts. Only the counts are worded
            // differently, "0 would be fixed, 1 would not" against "0 fixed, 1 not fixed", so they
            // are compared on their own.
            ASSERT_EQ(dry.reasons.size(), 2u);
            EXPECT_EQ(dry.reasons[0], real.reasons.at(0));
            EXPECT_EQ(dry.reasons[1], "0 would be fixed, 1 would not");
        } else {
            EXPECT_EQ(dry.reasons, real.reasons);
        }

        if (c.changedSinceTheCheck) {
            // A refused block does not stop the script, so the outcome is partlyFixed even though
            // no ROM was fixed.
            EXPECT_EQ(real.outcome, ScriptOutcome::partlyFixed);
            ASSERT_EQ(real.reasons.size(), 2u);
            EXPECT_NE(real.reasons[0].find("not the ROM this entry was made for"),
                      std::string::npos)
                << real.reasons[0];
            EXPECT_EQ(real.reasons[1], "0 fixed, 1 not fixed");
            EXPECT_EQ(testing::Snapshot(dir.path()), before);
            continue;
        }
        ASSERT_EQ(real.outcome, ScriptOutcome::ranThrough)
            << ::testing::PrintToString(real.reasons);
        std::string now = testing::ReadFileBytes(path);
        // The file grows by exactly the header: for game A, 2 x 16384 + 8192 = 40960 bytes become
        // 40976.
        ASSERT_EQ(now.size(), data.size() + 16);
        EXPECT_EQ(now.substr(16), data) << "the old content follows the header byte for byte";
        CheckResult again = CheckRomFile(Fixture(), path);
        EXPECT_EQ(again.verdict, Verdict::match) << ::testing::PrintToString(again.remarks);
        EXPECT_EQ(again.entry, &Game(c.letter));
        EXPECT_TRUE(again.differences.empty());
    }
}

}  // namespace
}  // namespace ombrix
