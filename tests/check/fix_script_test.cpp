/*
 * Checks the text of fix scripts in memory: the ROM paths are made up and no file is opened. Rom
 * builds a check's record, WriteFixScript turns a list of records into parts, and Entries reads a
 * part back through FieldReader, so that most tests compare entries rather than spelling.
 * WriteFixBlocks has to give the same entries cut per ROM, and ReadPartHead has to understand the
 * first remark of each part. The check id is passed in, which keeps the expected texts constant.
 */
#include "check/fix_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/field_reader.h"

namespace ombrix {
namespace {

// Only the label is set. The remarks show what follows its last backslash, without .nes:
// "Homebrew\Fine.nes" would be told as "Fine".
GameEntry Game(const std::string& label) {
    GameEntry game;
    game.label = label;
    return game;
}

// A ROM whose fix sets `sets`, or is left out for `leftOut`.
CheckedRom Rom(const std::string& path, const GameEntry& game, Verdict verdict,
               std::vector<FieldDifference> sets, std::string leftOut = "") {
    CheckedRom rom;
    rom.path = path;
    rom.toFix = ClassOf(verdict) == VerdictClass::toFix;
    rom.result.verdict = verdict;
    // The record keeps a pointer to the caller's entry, so the game has to outlive it; a temporary
    // must not be passed.
    rom.result.entry = &game;
    rom.result.game = EntryValues(game);
    // Copied here because the same list is moved into the fix below; the two lines can't change
    // places.
    rom.result.differences = sets;
    // These 16 bytes and the CRC-32 below are what `seen` spells in hex; change them together. The
    // CRC-32 starts with a zero digit, so a writer that drops leading zeros is caught.
    rom.result.header = {0x4E, 0x45, 0x53, 0x1A, 1, 1, 0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0xA5};
    rom.result.dataCrc32 = 0x0BF43926;
    rom.fix.sets = std::move(sets);
    rom.fix.leftOut = std::move(leftOut);
    return rom;
}

const std::string checkId = "0123456789ABCDEF";
// Starts with a blank, as it follows the path in an EXPECT entry.
const std::string seen = " 4E45531A0101100000000000000000A5 0BF43926";

// The entries a script run reads from a text.
std::vector<std::string> Entries(const std::string& script) {
    // An entry is a field and not a line: a quoted one may hold commas and line ends, so splitting
    // the text at line ends would give wrong entries.
    FieldReader reader{script};
    std::vector<std::string> entries;
    while (!reader.AtEnd()) {
        entries.push_back(reader.ReadField());
    }
    return entries;
}

// Both opening remarks, each ending its line; they fit only a script of one part made for this
// database name.
const std::string opening =
    "REM Corvalen Ombrix fix script: check 0123456789ABCDEF part 1 of 1 (needs ombrix-run 1.1.0 "
    "or later): the header fields of nes20db.xml (2020-04-26)\n"
    "REM for the ROMs that differ. Read it; run it with --dry-run; then run it.\n";

// Each difference holds the value found and then the one wanted: mapper 1, 4 becomes SET MAP 4.
// Sizes are divided by their unit, so 8 * prgRomUnit becomes SET PRG 8. Mirroring has two names,
// SET HM TRUE for a wanted 0 and SET VM TRUE for a wanted 1.
TEST(WriteFixScript, SetsTheFieldsThatDifferAndRemarksWhatItLeavesOut) {
    GameEntry smb = Game("Licensed Japan\\Super Game (Japan).nes");
    GameEntry vs = Game("Vs. System\\Vs. Game.nes");
    GameEntry ok = Game("Homebrew\\Fine.nes");
    std::vector<CheckedRom> roms{
        Rom("/roms/Super Game.nes", smb, Verdict::differs,
            {{ComparedField::mapper, 1, 4},
             {ComparedField::mirroring, 1, 0},
             {ComparedField::battery, 0, 1}}),
        Rom("/roms/fine.nes", ok, Verdict::match, {}),
        Rom("/roms/other.nes", ok, Verdict::unknown, {}),
        Rom("/roms/Vs. Game.nes", vs, Verdict::differs, {{ComparedField::fourScreen, 0, 1}},
            "SAVE would clear the Vs. System flag in byte 7"),
        Rom("/roms/b/Game.NES", smb, Verdict::differs,
            {{ComparedField::prg, 4 * prgRomUnit, 8 * prgRomUnit},
             {ComparedField::chr, 0, 16 * chrRomUnit},
             {ComparedField::mirroring, 0, 1},
             {ComparedField::battery, 1, 0},
             {ComparedField::trainer, 1, 0},
             {ComparedField::fourScreen, 1, 0}}),
    };
    FixScript script = WriteFixScript(roms, "nes20db.xml (2020-04-26)", 1000, checkId);
    EXPECT_EQ(script.fixes, 2u);
    // The left-out ROM is counted here and not among the fixes; the matching and the unknown one
    // count in neither.
    EXPECT_EQ(script.leftOut, 1u);
    EXPECT_EQ(script.parts,
              std::vector<std::string>{opening +
                                       "REM Super Game (Japan)\n"
                                       "EXPECT /roms/Super Game.nes" +
                                       seen +
                                       "\n"
                                       "OPEN /roms/Super Game.nes\n"
                                       "SET MAP 4\n"
                                       "SET HM TRUE\n"
                                       "SET B TRUE\n"
                                       "SAVE /roms/Super Game.nes\n"
                                       "\"REM left out: /roms/Vs. Game.nes (Vs. Game): SAVE would "
                                       "clear the Vs. System flag in byte 7\"\n"
                                       "REM Super Game (Japan)\n"
                                       "EXPECT /roms/b/Game.NES" +
                                       seen +
                                       "\n"
                                       "OPEN /roms/b/Game.NES\n"
                                       "SET PRG 8\n"
                                       "SET CHR 16\n"
                                       "SET VM TRUE\n"
                                       "SET B FALSE\n"
                                       "SET T FALSE\n"
                                       "SET 4S FALSE\n"
                                       "SAVE /roms/b/Game.NES\n"});
}

// The script cut per ROM runs the entries the file would, each ROM's whole
// in its own block; a ROM with nothing to fix has an empty one.
TEST(WriteFixBlocks, CutsTheScriptsEntriesPerRom) {
    GameEntry game = Game("Homebrew\\Game.nes");
    std::vector<CheckedRom> roms{
        Rom("/roms/a, quoted.nes", game, Verdict::differs, {{ComparedField::mapper, 1, 4}}),
        Rom("/roms/fine.nes", game, Verdict::match, {}),
        Rom("/roms/left.nes", game, Verdict::differs, {{ComparedField::fourScreen, 0, 1}}, "why"),
        Rom("/roms/b.nes", game, Verdict::differs, {{ComparedField::battery, 0, 1}}),
    };
    FixBlocks blocks = WriteFixBlocks(roms, "db.xml", checkId);
    ASSERT_EQ(blocks.roms.size(), roms.size());
    // The empty block keeps its place, so a block's index is still that of its ROM.
    EXPECT_TRUE(blocks.roms[1].empty());
    // The entries of a block are plain: the path has a comma and yet no quotes around it, which
    // only the text of a script needs.
    EXPECT_EQ(blocks.roms[0].at(1), "EXPECT /roms/a, quoted.nes" + seen);
    EXPECT_EQ(blocks.roms[3].front(), "REM Game");
    EXPECT_EQ(blocks.roms[3].back(), "SAVE /roms/b.nes");
    // The head followed by the blocks in order has to equal the script. This also holds the
    // left-out ROM to having its remark in its own block. The limit of 1000 keeps the script in
    // one part, with one head.
    std::vector<std::string> joined = blocks.head;
    for (const std::vector<std::string>& block : blocks.roms) {
        joined.insert(joined.end(), block.begin(), block.end());
    }
    EXPECT_EQ(joined, Entries(WriteFixScript(roms, "db.xml", 1000, checkId).parts.at(0)));
}

// Read back as a script run reads it, every path arrives whole, and every
// remark is one entry with a blank in it.
TEST(WriteFixScript, SpellsEveryPathSoThatTheScriptReaderGetsItBack) {
    GameEntry game = Game("Bad, \"Names\"\\Game, \"The\".nes");
    GameEntry unnamed = Game("");
    struct Case {
        std::string path;
        std::vector<std::string> entries;  // after the opening
    };
    // Quotes around an entry protect a comma or a line end, and a path with double quotes but no
    // comma can stand without them. A path with both has no spelling, nor has one that ends in a
    // blank, so these ROMs are left out. In the remark on the former each double quote becomes a
    // single one and each comma a blank, hence two blanks in 'a'  b.nes.
    const std::vector<Case> cases{
        {"/roms/Mario, Luigi.nes",
         {"REM Game  'The'", "EXPECT /roms/Mario, Luigi.nes" + seen, "OPEN /roms/Mario, Luigi.nes",
          "SET MAP 4", "SAVE /roms/Mario, Luigi.nes"}},
        {"/roms/\"quoted\" name.nes",
         {"REM Game  'The'", "EXPECT /roms/\"quoted\" name.nes" + seen,
          "OPEN /roms/\"quoted\" name.nes", "SET MAP 4", "SAVE /roms/\"quoted\" name.nes"}},
        {"/roms/new\nline.nes",
         {"REM Game  'The'", "EXPECT /roms/new\nline.nes" + seen, "OPEN /roms/new\nline.nes",
          "SET MAP 4", "SAVE /roms/new\nline.nes"}},
        {"/roms/\"a\", b.nes",
         {"REM left out: /roms/'a'  b.nes (Game  'The'): a script cannot spell this path"}},
        {"/roms/blank at the end ",
         {"REM left out: /roms/blank at the end  (Game, 'The'): a script cannot spell this path"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::vector<std::string> parts =
            WriteFixScript({Rom(c.path, game, Verdict::differs, {{ComparedField::mapper, 0, 4}})},
                           "db, \"x\"", 1000, checkId)
                .parts;
        ASSERT_EQ(parts.size(), 1u);
        std::vector<std::string> entries = Entries(parts[0]);
        // The comparison below starts two entries in, so fewer than two would put its iterator
        // past the end.
        ASSERT_GE(entries.size(), 2u);
        EXPECT_EQ(entries[0],
                  "REM Corvalen Ombrix fix script: check 0123456789ABCDEF part 1 of 1 (needs "
                  "ombrix-run 1.1.0 or later): the header fields of db  'x'");
        EXPECT_EQ(std::vector<std::string>(entries.begin() + 2, entries.end()), c.entries);
    }
    std::vector<std::string> parts =
        WriteFixScript({Rom("/a.nes", unnamed, Verdict::differs, {{ComparedField::mapper, 0, 4}})},
                       "", 1000, checkId)
            .parts;
    // A game with no label gets a dash, so that the remark still has its blank and something after
    // it.
    EXPECT_EQ(Entries(parts[0])[2], "REM -");
}

// A left-out ROM's remark names its path as it is, commas and line ends
// included, so it can be copied; only a double quote cannot be spelled.
TEST(WriteFixScript, NamesALeftOutPathWholeInItsRemark) {
    GameEntry game = Game("Bad, \"Names\"\\Game, \"The\".nes");
    struct Case {
        std::string path;
        std::string entry;
    };
    // The reason holds quotes and a comma on purpose. Its comma stays while the remark can be
    // quoted as a whole, and turns into a blank only in the last case, where the path has double
    // quotes.
    const std::vector<Case> cases{
        {"/roms/Mario, Luigi.nes",
         "REM left out: /roms/Mario, Luigi.nes (Game, 'The'): needs \"NES 2.0\", here"},
        {"/roms/new\r\nline, .nes",
         "REM left out: /roms/new\r\nline, .nes (Game, 'The'): needs \"NES 2.0\", here"},
        {"/roms/\"a\", b.nes",
         "REM left out: /roms/'a'  b.nes (Game  'The'): needs 'NES 2.0'  here"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::vector<std::string> parts =
            WriteFixScript({Rom(c.path, game, Verdict::differs, {}, "needs \"NES 2.0\", here")},
                           "db", 1000, checkId)
                .parts;
        std::vector<std::string> entries = Entries(parts.at(0));
        // The two opening remarks and the one under test: a comma or line end left unprotected
        // would split the remark and raise the count.
        ASSERT_EQ(entries.size(), 3u) << parts[0];
        std::string expected = c.entry;
        // The reason's quotes become single ones, whichever way the path is spelled.
        for (std::size_t at; (at = expected.find("\"NES 2.0\"")) != std::string::npos;) {
            // The text replaced and its replacement are both 9 characters long. The new text no
            // longer matches the search, so the loop ends.
            expected.replace(at, 9, "'NES 2.0'");
        }
        EXPECT_EQ(entries[2], expected);
    }
}

TEST(WriteFixScript, SplitsALongScriptBetweenRomsIntoPartsARunAccepts) {
    GameEntry game = Game("Game.nes");
    std::vector<CheckedRom> roms;
    for (int i = 0; i < 7; ++i) {
        roms.push_back(Rom("/roms/" + std::to_string(i) + ".nes", game, Verdict::differs,
                           {{ComparedField::mapper, 0, 4}, {ComparedField::battery, 0, 1}}));
    }
    // Two opening remarks and six entries a ROM: two ROMs fit into 14, not 15.
    std::vector<std::string> parts = WriteFixScript(roms, "db.xml", 14, checkId).parts;
    // 2 + 6 + 6 = 14 fills a part exactly, so the seven ROMs fall into parts of 2, 2, 2 and 1.
    ASSERT_EQ(parts.size(), 4u);
    // Collected across the parts: its size is the number of the ROM due next, so a ROM lost,
    // repeated or out of order fails at once.
    std::vector<std::string> opens;
    for (std::size_t part = 0; part < parts.size(); ++part) {
        SCOPED_TRACE(part);
        std::vector<std::string> entries = Entries(parts[part]);
        EXPECT_LE(entries.size(), 14u);
        // The parts share one id, and each names the total, so a reader of any one part can tell
        // which set it belongs to and how large that set is.
        EXPECT_EQ(ReadPartHead(entries[0]), (PartHead{checkId, part + 1, 4}));
        EXPECT_EQ(entries[1], Entries(opening)[1]);
        // Whole blocks: a game's remark, its EXPECT, OPEN, the SETs and SAVE.
        for (std::size_t at = 2; at < entries.size(); at += 6) {
            std::string path = "/roms/" + std::to_string(opens.size()) + ".nes";
            EXPECT_EQ(entries[at], "REM Game");
            EXPECT_EQ(entries[at + 1], "EXPECT " + path + seen);
            EXPECT_EQ(entries[at + 2], "OPEN " + path);
            EXPECT_EQ(entries[at + 5], "SAVE " + path);
            opens.push_back(entries[at + 2]);
        }
    }
    EXPECT_EQ(opens.size(), 7u);
}

// The result is still one part with a proper head, and only the second opening remark changes.
TEST(WriteFixScript, SaysSoWhenNothingDiffers) {
    GameEntry game = Game("Game.nes");
    EXPECT_EQ(
        WriteFixScript({Rom("/a.nes", game, Verdict::match, {})}, "nes20db.xml", 1000, checkId)
            .parts,
        std::vector<std::string>{
            "REM Corvalen Ombrix fix script: check 0123456789ABCDEF part 1 of 1 (needs ombrix-run "
            "1.1.0 or later): the header fields of nes20db.xml\n"
            "REM No ROM differs: there is nothing to fix.\n"});
}

TEST(PartHead, ReadsWhatTheWriterWroteAndNothingElse) {
    struct Case {
        std::string line;
        std::optional<PartHead> head;
    };
    const std::string start = "REM Corvalen Ombrix fix script: check ";
    // The number has to lie between 1 and the count, so 12 of 12 is read while 13 of 12 and 0 of
    // 12 are not. An id of 15 digits, a number in words or a line that ends after the count is
    // refused too. The version needed may be another one: a head that asks for 9 is still read.
    for (const Case& c : {
             Case{start + "00FF00FF00FF00FF part 2 of 12 (needs ombrix-run 1.1.0 or later): x",
                  PartHead{"00FF00FF00FF00FF", 2, 12}},
             Case{start + "00FF00FF00FF00FF part 12 of 12 (needs ombrix-run 9 or later)",
                  PartHead{"00FF00FF00FF00FF", 12, 12}},
             Case{start + "00FF00FF00FF00FF part 13 of 12 (needs ombrix-run 1.1.0)", {}},
             Case{start + "00FF00FF00FF00FF part 0 of 12 (needs ombrix-run 1.1.0)", {}},
             Case{start + "00FF00FF00FF00FF part 2 of 12", {}},
             Case{start + "00FF00FF00FF00F part 2 of 12 (needs)", {}},
             Case{start + "00FF00FF00FF00FF part two of 12 (needs)", {}},
             Case{"REM Corvalen Ombrix fix script: the iNES header fields of db.xml", {}},
             Case{"REM an earlier fix script", {}},
             Case{"", {}},
         }) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(ReadPartHead(c.line), c.head);
    }
    std::string id = NewCheckId();
    EXPECT_EQ(id.size(), 16u);
    EXPECT_EQ(id.find_first_not_of("0123456789ABCDEF"), std::string::npos) << id;
    // Two calls in a row have to differ, as the id is what tells one check's parts from another's.
    EXPECT_NE(NewCheckId(), id);
}

}  // namespace
}  // namespace ombrix
