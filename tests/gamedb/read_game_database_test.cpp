/*
 * Writes the checked-in fixture and edited copies of it to temporary files, reads them back
 * through ReadGameDatabase and compares the entries, lookups, warnings or error text with what the
 * edit calls for. Fixture() supplies the text and Replaced() makes most edits by regular
 * expression, so the patterns and the expected line numbers both lean on the fixture's exact
 * spelling, CRLF line ends included. Damage to the XML itself must throw DatabaseError, damage
 * confined to one game must only leave a warning, and a path that cannot be read must throw
 * FileError. The tests share no state, and each one that writes files does so in a TempDir of its
 * own.
 */
#include "gamedb/read_game_database.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "core/failure.h"
#include "tests/support/gamedb_fixture.h"
#include "tests/support/temp_dir.h"

namespace ombrix {
namespace {

using testing::TempDir;

// Reads the file anew on each call, as raw bytes, so the "\r\n" that many patterns below look for
// is still there.
std::string Fixture() {
    return testing::ReadFileBytes(testing::GameDatabaseFixturePath());
}

// Replaces every match, not just the first. `from` is an ECMAScript regular expression, so a dot
// matches any character but a line end and a literal parenthesis needs escaping; `to` may use $1
// for a group and $& for the whole match. Text without a match comes back unchanged, and a case
// built on such a pattern would test the plain text.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    return std::regex_replace(text, std::regex(from), to);
}

// The raw values of every game, as tests/data/make_nes20db_fixture.py wrote them.
struct GameValues {
    // Kept as it stands in the file: backslashes between the parts, the .nes ending and &amp;
    // unread. Category() and DisplayName() do that reading later.
    std::string label;
    int mapper, submapper;
    // One of the codes H, V, 4, 1 and 0, kept as the character itself; '0' and '1' here are
    // letters of the code, not numbers.
    char mirroring;
    bool battery;
    // Whether the game has the element at all; these three are optional in GameEntry, and their
    // digests are checked separately for a few games.
    bool chr, trainer, misc;
    std::uint64_t prgRam, prgNvram, chrRam;
    int console, region, vsPpu, expansion;
};

// Entries are compared by position, so the reader must keep the order of the file. The lines are
// not written into the table but counted from the fixture's text, so adding a line to the fixture
// does not break them.
TEST(ReadGameDatabase, ReadsEveryGameOfTheFixtureWithItsValues) {
    GameDatabase database = ReadGameDatabase(testing::GameDatabaseFixturePath());
    EXPECT_EQ(database.date(), "2026-12-01");
    const std::vector<GameValues> expected{
        {R"(Homebrew\Fixtures\Fixture A - NROM vertical.nes)", 0, 0, 'V', false, true, false, false,
         0, 0, 0, 0, 0, 0, 1},
        {R"(Homebrew\Fixtures\Fixture B - MMC3 battery.nes)", 4, 0, 'H', true, true, false, false,
         0, 8192, 0, 0, 0, 0, 1},
        {R"(Homebrew\Fixtures\Fixture C - UxROM CHR-RAM PAL.nes)", 2, 0, 'V', false, false, false,
         false, 0, 0, 8192, 0, 1, 0, 1},
        {R"(Vs. System\Fixture D - Vs four-screen.nes)", 99, 0, '4', false, true, false, false,
         2048, 0, 0, 1, 0, 3, 4},
        {R"(Homebrew\Hacks\Fixture E - trainer.nes)", 0, 0, 'H', false, true, true, false, 0, 0, 0,
         0, 0, 0, 1},
        {R"(Homebrew\Fixtures\Fixture F - UNROM 512 one-screen.nes)", 30, 0, '1', false, false,
         false, false, 0, 0, 32768, 0, 0, 0, 1},
        {R"(Homebrew\Fixtures\Fixture G - UNROM 512 four-screen.nes)", 30, 0, '4', false, false,
         false, false, 0, 0, 32768, 0, 0, 0, 1},
        {R"(Homebrew\Fixtures\Fixture H - mapper 218 screen A.nes)", 218, 0, '0', false, false,
         false, false, 0, 0, 0, 0, 0, 0, 1},
        {R"(Homebrew\Fixtures\Fixture I - mapper 218 screen B.nes)", 218, 0, '1', false, false,
         false, false, 0, 0, 0, 0, 0, 0, 1},
        {R"(Multicarts\Fixture J - mapper 268 2 MiB.nes)", 268, 1, 'H', false, false, false, false,
         0, 0, 262144, 0, 0, 0, 1},
        {"Unlicensed Taiwan&amp;Hong Kong\\Fixture K - \u9b54\u754c\u6751\ua789 shared PRG "
         "\uff1f.nes",
         3, 0, 'V', false, true, false, false, 0, 0, 0, 0, 0, 0, 1},
        {R"(Licensed Japan\Fixture L - CNROM protected (mapper 185).nes)", 185, 4, 'V', false, true,
         false, false, 0, 0, 0, 0, 0, 0, 1},
        {R"(Homebrew\Fixtures\Fixture M - misc ROM.nes)", 0, 0, 'H', false, true, false, true, 0, 0,
         0, 0, 0, 0, 1},
        {R"(Homebrew\Fixtures\Fixture N - PRG 24 KiB.nes)", 0, 0, 'V', false, true, false, false, 0,
         0, 0, 0, 0, 0, 1},
        {R"(Licensed Europe\Fixture O - MMC1 PAL battery.nes)", 1, 0, 'H', true, false, false,
         false, 0, 32768, 8192, 0, 1, 0, 1},
        {R"(Licensed USA\Fixture P - MMC3 four-screen.nes)", 4, 0, '4', false, true, false, false,
         0, 0, 0, 0, 0, 0, 1},
        {R"(Vs. System\Fixture Q - Vs protection.nes)", 206, 0, 'V', false, true, false, false,
         2048, 0, 0, 1, 0, 4, 5},
        {R"(Multicarts\Fixture R - mapper 260.nes)", 260, 0, 'H', false, true, false, false, 0, 0,
         0, 0, 0, 0, 1},
        {R"(Homebrew\Fixtures\Fixture S - AxROM submapper.nes)", 7, 1, 'H', false, false, false,
         false, 0, 0, 8192, 0, 0, 0, 1},
        {R"(Unlicensed Russia\Fixture T - famiclone Dendy.nes)", 0, 0, 'V', false, true, false,
         false, 0, 0, 0, 3, 3, 0, 1},
    };
    // Stops the test here on a mismatch, because the loop below indexes both lists with the same
    // i.
    ASSERT_EQ(database.entries().size(), expected.size());
    std::vector<std::uint64_t> gameLines;
    std::string fixture = Fixture();
    std::uint64_t line = 1;
    // Steps from line start to line start. A game counts only where its line begins with a tab and
    // <game>, seven characters in all, which is how the fixture indents them.
    for (std::size_t at = 0; at < fixture.size(); at = fixture.find('\n', at) + 1, ++line) {
        if (fixture.compare(at, 7, "\t<game>") == 0) {
            gameLines.push_back(line);
        }
    }
    ASSERT_EQ(gameLines.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const GameEntry& game = database.entries()[i];
        const GameValues& want = expected[i];
        SCOPED_TRACE(want.label);
        EXPECT_EQ(game.label, want.label);
        EXPECT_EQ(game.line, gameLines[i]);
        EXPECT_EQ(game.mapper, want.mapper);
        EXPECT_EQ(game.submapper, want.submapper);
        EXPECT_EQ(game.mirroring, want.mirroring);
        EXPECT_EQ(game.battery, want.battery);
        EXPECT_EQ(game.chr.has_value(), want.chr);
        EXPECT_EQ(game.trainer.has_value(), want.trainer);
        EXPECT_EQ(game.misc.has_value(), want.misc);
        EXPECT_EQ(game.prgRam, want.prgRam);
        EXPECT_EQ(game.prgNvram, want.prgNvram);
        EXPECT_EQ(game.chrRam, want.chrRam);
        // No game of the fixture has CHR NVRAM, so the table has no column for it.
        EXPECT_EQ(game.chrNvram, 0u);
        EXPECT_EQ(game.consoleType, want.console);
        EXPECT_EQ(game.region, want.region);
        EXPECT_EQ(game.vsPpu, want.vsPpu);
        EXPECT_EQ(game.expansion, want.expansion);
    }
    // One game's digests are spelled out in full, to show that hexadecimal text becomes the right
    // number and bytes. Its <rom> holds 40960 bytes: 32768 of PRG ROM and the remaining 8192 of
    // CHR ROM.
    const GameEntry& a = database.entries()[0];
    EXPECT_EQ(a.prg.size, 32768u);
    EXPECT_EQ(a.prg.crc32, 0xA8CB2314u);
    EXPECT_EQ(Sha1Text(a.prg.sha1), "B482CEA13EC783F4BE5956FBEED162D95BF09B8A");
    EXPECT_EQ(a.rom.size, 40960u);
    EXPECT_EQ(a.rom.crc32, 0x6C3CE48Bu);
    EXPECT_EQ(Sha1Text(a.rom.sha1), "4E7D7693D6F01AC4639042DFA12BE4DBF03D06F8");
    // Index 12 is Fixture M, the one game with a misc ROM, and index 4 is Fixture E, the one with
    // a trainer.
    EXPECT_EQ(database.entries()[12].miscCount, 1);
    EXPECT_EQ(database.entries()[12].misc->size, 8192u);
    EXPECT_EQ(database.entries()[4].trainer->size, 512u);
}

// The name is what follows the last backslash, without its .nes ending and with &amp; read as an
// ampersand. A label that ends in a backslash gives an empty name, and "&amp" without its
// semicolon stays as it is.
TEST(ReadGameDatabase, ShowsTheLastPartOfTheNameWithItsAmpersandsRead) {
    GameDatabase database = ReadGameDatabase(testing::GameDatabaseFixturePath());
    EXPECT_EQ(DisplayName(database.entries()[0]), "Fixture A - NROM vertical");
    EXPECT_EQ(DisplayName(database.entries()[10]),
              "Fixture K - \u9b54\u754c\u6751\ua789 shared PRG \uff1f");
    GameEntry game;
    // The first element names its type, std::pair of two C strings, and the plain braces after it
    // are converted to that type; without it the list would have no type to deduce.
    for (auto [label, shown] :
         {std::pair{"Unlicensed Taiwan&amp;Hong Kong\\A &amp; B.nes", "A & B"},
          {"Top.nes", "Top"},
          {"Folder\\", ""},
          {"&amp", "&amp"}}) {
        game.label = label;
        EXPECT_EQ(DisplayName(game), shown) << label;
    }
}

// Other spellings of the same database read as the same games.
TEST(ReadGameDatabase, ReadsTheSameGamesFromEveryLayout) {
    std::vector<GameEntry> original =
        ReadGameDatabase(testing::GameDatabaseFixturePath()).entries();
    // The layouts move games to other lines, so the line is cleared on both sides before whole
    // entries are compared.
    for (GameEntry& game : original) {
        game.line = 0;
    }
    struct Layout {
        const char* name;
        std::string text;
    };
    std::string fixture = Fixture();
    // Gives numbered attributes with a space after each, so the text fits right before a tag's own
    // attributes: unknown(2) is `x0="0" x1="1" `. Attribute names must be unique within a tag, or
    // the XML is not well-formed; that is why a second batch in the same tag takes another prefix.
    auto unknown = [](int count, const std::string& prefix = "x") {
        std::string attributes;
        for (int i = 0; i < count; ++i) {
            attributes += prefix + std::to_string(i) + "=\"" + std::to_string(i) + "\" ";
        }
        return attributes;
    };
    // The edits chain: the innermost Replaced runs first and the next one sees its result. In the
    // case of a thousand attributes, the pattern for tag names wants a lower-case letter or digit
    // right after the bracket, which passes over the XML declaration and the comments. The closing
    // pattern wants a space before the bracket, so it reaches tags that end in " />" and not
    // <game>.
    const std::vector<Layout> layouts{
        {"LF line ends", Replaced(fixture, "\r\n", "\n")},
        {"no line ends", Replaced(fixture, "\r\n\t*", "")},
        {"a byte-order mark", "\xEF\xBB\xBF" + fixture},
        {"extra comments everywhere",
         Replaced(Replaced(Replaced(fixture, "<nes20db ", "<!-- edited copy --><nes20db "),
                           "(<rom [^>]*>)", "<!-- a remark &amp; more -->$1<!---->"),
                  "</nes20db>", "</nes20db><!-- the end -->")},
        {"unknown elements and attributes",
         Replaced(
             Replaced(fixture, "<pcb ", "<future value=\"1\"><inner /></future><pcb new=\"x\" "),
             "</game>", "<later /></game><other />")},
        {"five unknown attributes before those of <pcb>",
         Replaced(fixture, "<pcb ", "<pcb " + unknown(5))},
        {"eight unknown attributes before those of <pcb>",
         Replaced(fixture, "<pcb ", "<pcb " + unknown(8))},
        {"a thousand unknown attributes before and after those of every element",
         Replaced(Replaced(fixture, "<([a-z0-9]+) ", "<$1 " + unknown(1000)), " (/?)>",
                  " " + unknown(1000, "y") + "$1>")},
        {"attributes in another order and quoting",
         Replaced(fixture, "<pcb mapper=\"([0-9]+)\" submapper=\"([0-9]+)\"",
                  "<pcb submapper='$2' mapper='$1'")},
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        TempDir dir;
        testing::WriteFileBytes(dir.File("nes20db.xml"), layout.text);
        std::vector<GameEntry> games = ReadGameDatabase(dir.File("nes20db.xml")).entries();
        for (GameEntry& game : games) {
            game.line = 0;
        }
        // Checked apart from the comparison below, which can only say false; a game lost or read
        // twice then shows in the counts.
        EXPECT_EQ(games.size(), original.size());
        EXPECT_TRUE(games == original);
    }
}

// The lines on which games start, counted from 1.
std::vector<std::uint64_t> GameLines(const std::string& text) {
    std::vector<std::uint64_t> lines;
    std::uint64_t line = 1;
    // An empty text gives no lines, as the loop never starts.
    for (std::size_t at = 0; at < text.size(); at = text.find('\n', at) + 1, ++line) {
        if (text.compare(at, 7, "\t<game>") == 0) {
            lines.push_back(line);
        }
        // On a last line without a line end, find gives npos, and npos + 1 wraps round to 0, which
        // would start the scan again from the top. The truncated and edited texts need this exit.
        if (text.find('\n', at) == std::string::npos) {
            break;
        }
    }
    return lines;
}

// A database of several megabytes crosses many read chunks; every game keeps
// its values and its line, as in the small fixture.
TEST(ReadGameDatabase, ReadsALargeDatabaseAsTheFixtureIsRead) {
    std::string fixture = Fixture();
    // Splits the fixture in three: the declaration and root tag, the block of all games, and the
    // end tag. Only the block is repeated, so the result still has one root element.
    std::size_t first = fixture.find("\t<game>");
    std::size_t end = fixture.find("</nes20db>");
    std::string head = fixture.substr(0, first);
    std::string games = fixture.substr(first, end - first);
    std::vector<GameEntry> original =
        ReadGameDatabase(testing::GameDatabaseFixturePath()).entries();
    constexpr std::size_t copies = 700;
    // Puts `middle` in place of copy 350 of the 700 and the unedited games everywhere else, so a
    // special case is met deep inside the file, with thousands of ordinary games on both sides of
    // it.
    auto large = [&](const std::string& top, const std::string& middle) {
        std::string text = top;
        for (std::size_t i = 0; i < copies; ++i) {
            text += i == copies / 2 ? middle : games;
        }
        return text + "</nes20db>\r\n";
    };
    struct Layout {
        const char* name;
        std::string text;
        std::string sixthName;  // of the copy in the middle
        bool utf8 = true;       // otherwise the fixture's UTF-8 names read as other letters
    };
    // The byte E9 is é in ISO-8859-1, but followed by a plain "t" it is no valid UTF-8, so this
    // name reads correctly only if the declared encoding is honoured.
    std::string latin1 = Replaced(games, "Fixture F - UNROM", "Fixture F - \xE9t\xE9 UNROM");
    const std::vector<Layout> layouts{
        {"as the real files are", large(head, games), "Fixture F - UNROM 512 one-screen"},
        // Starts no game, though it looks like the start of one.
        {"a <game> line inside a comment",
         large(head, Replaced(games, "\t<game><!-- Homebrew.Fixtures.Fixture F",
                              "<!-- an old entry:\r\n\t<game>\r\n -->\r\n$&")),
         "Fixture F - UNROM 512 one-screen"},
        // The names are read in the declared encoding, not as UTF-8.
        {"another encoding", large(Replaced(head, "UTF-8", "ISO-8859-1"), latin1),
         "Fixture F - \u00e9t\u00e9 UNROM 512 one-screen", false},
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        // Guards the point of the test: should the fixture shrink until 700 copies take 4 MiB or
        // less, this fails instead of quietly testing a small file.
        ASSERT_GT(layout.text.size(), 4u << 20);
        TempDir dir;
        testing::WriteFileBytes(dir.File("nes20db.xml"), layout.text);
        GameDatabase database = ReadGameDatabase(dir.File("nes20db.xml"));
        EXPECT_EQ(database.date(), "2026-12-01");
        const std::vector<GameEntry>& read = database.entries();
        ASSERT_EQ(read.size(), copies * original.size());
        // With 20 games in the fixture this is index 350 * 20 + 5 = 7005, the sixth game of the
        // middle copy, Fixture F, whose surroundings or name the layouts change.
        EXPECT_EQ(DisplayName(read[copies / 2 * original.size() + 5]), layout.sixthName);
        std::vector<std::uint64_t> lines = GameLines(layout.text);
        // A <game> line inside a comment starts no game.
        std::set<std::uint64_t> starts;
        // The lines that the games report are used to drop the false start inside the comment from
        // the lines found in the text. A game with a wrong line does not slip through: its true
        // line is dropped as well, and the counts or the comparison by index below then disagree.
        for (const GameEntry& game : read) {
            starts.insert(game.line);
        }
        std::erase_if(lines, [&](std::uint64_t line) { return starts.count(line) == 0; });
        ASSERT_EQ(lines.size(), read.size());
        for (std::size_t i = 0; i < read.size(); ++i) {
            GameEntry game = read[i];
            // ASSERT, not EXPECT, so that one shift does not print a failure for each of the
            // 14,000 games after it.
            ASSERT_EQ(game.line, lines[i]) << i;
            // The middle copy, games 7000 to 7019, is left out, since a layout may have renamed a
            // game in it; its lines are still checked above.
            if (i / original.size() != copies / 2) {
                // The line has just been checked, so the original's is put in before the whole
                // entry is compared.
                game.line = original[i % original.size()].line;
                // Fixture K's label is UTF-8 in the file, and read as ISO-8859-1 each of its bytes
                // becomes a letter of its own. The label is therefore taken from the original, and
                // the other fields must still match.
                if (!layout.utf8) {
                    game.label = original[i % original.size()].label;
                }
                ASSERT_TRUE(game == original[i % original.size()]) << i;
            }
        }
    }
    // A large file cut short names its last line, as a small one does.
    std::string text = large(head, games);
    // Three quarters of the way is past the middle copy and well before </nes20db>, so the text is
    // cut short wherever in a game the cut falls.
    text.resize(text.size() * 3 / 4);
    TempDir dir;
    testing::WriteFileBytes(dir.File("nes20db.xml"), text);
    // One more than the number of line ends: the line on which the text stops, even if nothing
    // follows the last line end.
    std::string last = std::to_string(std::count(text.begin(), text.end(), '\n') + 1);
    try {
        ReadGameDatabase(dir.File("nes20db.xml"));
        ADD_FAILURE() << "read without an error";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(std::string(error.what()),
                  dir.File("nes20db.xml") + ":" + last +
                      ": the file ends before the database does; is it truncated?");
    }
}

// Lookups return pointers into the database's own list, so addresses are compared, and `games`
// must stay a reference: the entries of a copy would have other addresses. That each game finds
// itself also shows that no two games of the fixture share a <rom>.
TEST(ReadGameDatabase, FindsGamesByTheirRomAndPrgDigests) {
    GameDatabase database = ReadGameDatabase(testing::GameDatabaseFixturePath());
    const std::vector<GameEntry>& games = database.entries();
    for (const GameEntry& game : games) {
        SCOPED_TRACE(game.label);
        EXPECT_EQ(database.FindRom(game.rom), &game);
        RomDigest other = game.rom;
        // Flips one bit in the last of the 20 bytes and leaves size and CRC-32 alone, so a lookup
        // that stopped at those two would wrongly find the game.
        other.sha1[19] ^= 1;
        EXPECT_EQ(database.FindRom(other), nullptr);
        // Starts again from the true digest, so that only the size differs this time.
        other = game.rom;
        other.size += 1;
        EXPECT_EQ(database.FindRom(other), nullptr);
    }
    // K and L share their PRG ROM (as real entries do), and the lookup gives both.
    EXPECT_EQ(database.FindPrg(games[10].prg),
              (std::vector<const GameEntry*>{&games[10], &games[11]}));
    EXPECT_EQ(database.FindPrg(games[0].prg), std::vector<const GameEntry*>{&games[0]});
}

// One clear error naming the file and the line for every kind of damage.
TEST(ReadGameDatabase, NamesTheFileAndLineOfABrokenDatabase) {
    const std::string head =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<nes20db date=\"2020-04-26\">\r\n";
    const std::string game =
        "\t<game><!-- Test\\Game.nes -->\r\n"
        "\t\t<prgrom size=\"16384\" crc32=\"D3D248C9\" "
        "sha1=\"64185EDC4FD64B5F5E565B90B0DDC241592D899C\" />\r\n"
        "\t\t<rom size=\"16384\" crc32=\"D3D248C9\" "
        "sha1=\"64185EDC4FD64B5F5E565B90B0DDC241592D899C\" />\r\n"
        "\t\t<pcb mapper=\"0\" submapper=\"0\" mirroring=\"H\" battery=\"0\" />\r\n"
        "\t</game>\r\n";
    const std::string tail = "</nes20db>\r\n";
    // Leaves the first game whole and edits only the second, so the error must carry the line of
    // the damage and not just of the first game.
    auto with = [&](const std::string& from, const std::string& to) {
        return head + game + Replaced(game, from, to) + tail;
    };
    std::string fixture = Fixture();
    // A file cut short is reported at its last line.
    auto cut = [&](std::size_t end) {
        // Returns the text up to `end` with the error it must cause. A cut right after a line end
        // counts as the next line, which is still empty.
        std::string text = fixture.substr(0, end);
        std::string line = std::to_string(std::count(text.begin(), text.end(), '\n') + 1);
        return std::pair{text, line + ": the file ends before the database does; is it truncated?"};
    };
    // The search starts at byte 2000 so that the cut falls beyond the first games: once 20 bytes
    // into a <rom> tag, once exactly before a game, where everything read so far is complete. The
    // third cut keeps one byte of a character that takes three in UTF-8, and must still be
    // reported as truncation and not as a bad character.
    auto [insideGame, insideGameError] = cut(fixture.find("<rom", 2000) + 20);
    auto [betweenGames, betweenGamesError] = cut(fixture.find("\t<game>", 2000));
    auto [insideCharacter, insideCharacterError] = cut(fixture.find("\u9b54") + 1);
    struct Case {
        const char* name;
        std::string text;
        std::string error;  // after the path and a colon
    };
    const std::vector<Case> cases{
        {"an empty file", "", "1: the file is empty"},
        {"cut inside a game", insideGame, insideGameError},
        {"cut between games", betweenGames, betweenGamesError},
        {"cut inside a character", insideCharacter, insideCharacterError},
        {"no end tag", head + game, "8: the file ends before the database does; is it truncated?"},
        {"a mismatched end tag", with("</game>", "</gmae>"),
         "12: not well-formed XML: mismatched tag"},
        {"an unquoted attribute", with("mapper=\"0\"", "mapper=0"),
         "11: not well-formed XML: not well-formed (invalid token)"},
        {"text after the root", head + game + tail + "junk\r\n",
         "9: not well-formed XML: junk after document element"},
        {"another root", "<?xml version=\"1.0\"?>\r\n<datafile>\r\n</datafile>\r\n",
         "2: the root element is <datafile>, not <nes20db>: this is no NES 2.0 database"},
        {"a document type",
         "<?xml version=\"1.0\"?>\r\n<!DOCTYPE nes20db [ <!ENTITY a \"b\"> ]>\r\n" +
             fixture.substr(fixture.find("<nes20db")),
         "2: a document type declaration has no place in an NES 2.0 database"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string path = dir.File("nes20db.xml");
        testing::WriteFileBytes(path, c.text);
        try {
            ReadGameDatabase(path);
            ADD_FAILURE() << "read without an error";
        } catch (const DatabaseError& error) {
            // Compares the whole message, so the wording and the form path:line: text are part of
            // what is tested.
            EXPECT_EQ(std::string(error.what()), path + ":" + c.error);
        }
    }
}

// A game that is broken, or whose sizes no ROM file can have, is left out
// with a warning that names the file and the line; the rest of the file is read.
TEST(ReadGameDatabase, LeavesOutABrokenGameWithAWarning) {
    const std::string head =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<nes20db date=\"2020-04-26\">\r\n";
    const std::string game =
        "\t<game><!-- Test\\Game.nes -->\r\n"
        "\t\t<prgrom size=\"16384\" crc32=\"D3D248C9\" "
        "sha1=\"64185EDC4FD64B5F5E565B90B0DDC241592D899C\" />\r\n"
        "\t\t<rom size=\"16384\" crc32=\"D3D248C9\" "
        "sha1=\"64185EDC4FD64B5F5E565B90B0DDC241592D899C\" />\r\n"
        "\t\t<pcb mapper=\"0\" submapper=\"0\" mirroring=\"H\" battery=\"0\" />\r\n"
        "\t</game>\r\n";
    const std::string tail = "</nes20db>\r\n";
    // The broken game comes second, on line 8, between two good ones.
    auto with = [&](const std::string& from, const std::string& to) {
        // The good game on either side shows that reading goes on after the broken one and that
        // nothing of it leaks into the next.
        return head + game + Replaced(game, from, to) + game + tail;
    };
    // The rest of a tag whose size has just been written. Its digests are valid in form, so an
    // inserted element can only be at fault for its size.
    const std::string area =
        " crc32=\"D3D248C9\" sha1=\"64185EDC4FD64B5F5E565B90B0DDC241592D899C\" />";
    struct Case {
        const char* name;
        std::string text;
        std::string warning;  // after the path and a colon
    };
    // A bad or missing attribute is reported on the line of its element, but what only the whole
    // game can show, on the line of </game>: 12 as written, 11 when the edit removes a line and 13
    // when it adds one. The 256-byte trainer comes with a <rom> of 16384 + 256 = 16640 bytes, so
    // the sum is right and only the trainer's own size is wrong. The largest 64-bit size is there
    // because adding 16384 to it would wrap round to a small, plausible total.
    const std::vector<Case> cases{
        {"a SHA-1 one digit short",
         with("sha1=\"64185EDC4FD64B5F5E565B90B0DDC241592D899C\" />\r\n\t\t<pcb",
              "sha1=\"64185EDC4FD64B5F5E565B90B0DDC241592D899\" />\r\n\t\t<pcb"),
         "10: <rom> attribute sha1 \"64185EDC4FD64B5F5E565B90B0DDC241592D899\" is not 40 "
         "hexadecimal digits"},
        {"a CRC-32 with a letter past F",
         with("<prgrom size=\"16384\" crc32=\"D3D248C9\"",
              "<prgrom size=\"16384\" crc32=\"D3D248CG\""),
         "9: <prgrom> attribute crc32 \"D3D248CG\" is not a hexadecimal number"},
        {"a CRC-32 of nine digits",
         with("<prgrom size=\"16384\" crc32=\"D3D248C9\"",
              "<prgrom size=\"16384\" crc32=\"0D3D248C9\""),
         "9: <prgrom> attribute crc32 \"0D3D248C9\" is longer than 8 digits"},
        {"a size in KiB", with("<prgrom size=\"16384\"", "<prgrom size=\"16 KiB\""),
         "9: <prgrom> attribute size \"16 KiB\" is not a decimal number"},
        {"a negative mapper", with("mapper=\"0\"", "mapper=\"-1\""),
         "11: <pcb> attribute mapper \"-1\" is not a decimal number"},
        {"no mapper", with("mapper=\"0\" ", ""), "11: <pcb> lacks its mapper attribute"},
        {"an unknown mirroring code", with("mirroring=\"H\"", "mirroring=\"h\""),
         "11: <pcb> attribute mirroring \"h\" is none of H, V, 4, 1, 0"},
        {"a game without rom", with("\t\t<rom [^\n]*\n", ""), "11: the game has no <rom>"},
        {"a game without pcb", with("\t\t<pcb [^\n]*\n", ""), "11: the game has no <pcb>"},
        {"a game without prgrom", with("\t\t<prgrom [^\n]*\n", ""), "11: the game has no <prgrom>"},
        {"a PRG ROM of size 0", with("<prgrom size=\"16384\"", "<prgrom size=\"0\""),
         "12: the game's <prgrom> has size 0"},
        {"a CHR ROM of size 0",
         with("\t\t<rom ", "\t\t<chrrom size=\"0\"" + area + "\r\n\t\t<rom "),
         "13: the game's <chrrom> has size 0"},
        {"a trainer of 256 bytes",
         with("\t\t<rom size=\"16384\"",
              "\t\t<trainer size=\"256\"" + area + "\r\n\t\t<rom size=\"16640\""),
         "13: the game's <trainer> has size 256, not 512"},
        {"ROM data longer than its parts", with("<rom size=\"16384\"", "<rom size=\"16385\""),
         "12: the game's <rom> has size 16385, not the 16384 bytes of its parts"},
        {"parts that add up past any file",
         with("\t\t<rom ", "\t\t<chrrom size=\"18446744073709551615\"" + area + "\r\n\t\t<rom "),
         "13: the sizes of the game's parts add up past any file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string path = dir.File("nes20db.xml");
        testing::WriteFileBytes(path, c.text);
        GameDatabase database = ReadGameDatabase(path);
        // Compares the full list, so a second warning about the same game would fail as well.
        EXPECT_EQ(database.warnings(),
                  std::vector<std::string>{path + ":" + c.warning +
                                           "; the game that starts on line 8 is left out"});
        ASSERT_EQ(database.entries().size(), 2u);
        EXPECT_EQ(database.entries()[0].line, 3u);
        EXPECT_GT(database.entries()[1].line, 10u);
        // SameFields leaves the line out of account, as these two equal games stand on different
        // lines.
        EXPECT_TRUE(SameFields(database.entries()[0], database.entries()[1]));
    }
}

// Games that share their data and tell other fields of it: each is named
// once, with the first game of that data, and the lookup knows it is in doubt.
TEST(ReadGameDatabase, NamesGamesWithTheSameDataAndOtherFieldsOnce) {
    std::string fixture = Fixture();
    std::size_t start = fixture.find("\t<game><!-- Homebrew\\Fixtures\\Fixture A");
    // The 9 is the length of "</game>" with its CR and LF, so the piece ends with a whole line and
    // copies can be appended one after another.
    std::string a = fixture.substr(start, fixture.find("</game>\r\n", start) + 9 - start);
    // The copies start on the line of </nes20db>, a game of 8 lines apart.
    std::string head = fixture.substr(0, fixture.find("</nes20db>"));
    auto end = static_cast<std::uint64_t>(std::count(head.begin(), head.end(), '\n') + 1);
    const std::size_t fixtureGames =
        ReadGameDatabase(testing::GameDatabaseFixturePath()).entries().size();
    struct Case {
        // One pair for each appended copy, applied to that copy alone. An edit must not add a
        // line, since the lines expected below count eight to a game; the <chrram> of the last
        // case goes on the line of <chrrom> for that reason.
        const char* name;
        // What changes in each copy of game A appended at the end, from -> to.
        std::vector<std::pair<std::string, std::string>> copies;
        // Indexes into `copies`, in ascending order, because the expected warnings are built in
        // this order and must match the order of the file.
        std::vector<std::size_t> conflicting;  // copies that differ from A
    };
    const std::vector<Case> cases{
        {"another mapper", {{"mapper=\"0\"", "mapper=\"1\""}}, {0}},
        {"another name alone", {{"NROM vertical", "NROM vertical (copy)"}}, {}},
        {"one copy the same, one with another mirroring",
         {{"NROM vertical", "NROM vertical (copy)"}, {"mirroring=\"V\"", "mirroring=\"H\""}},
         {1}},
        {"two copies with other fields",
         {{"battery=\"0\"", "battery=\"1\""}, {"<chrrom ", "<chrram size=\"8192\" /><chrrom "}},
         {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = head;
        for (std::size_t i = 0; i < c.copies.size(); ++i) {
            // The second replacement gives the copies names of their own, "Fixture A2" and
            // "Fixture A3", so a warning can be told to belong to the right copy. A different name
            // alone makes no conflict.
            text += Replaced(Replaced(a, c.copies[i].first, c.copies[i].second), "Fixture A",
                             "Fixture A" + std::to_string(i + 2));
        }
        text += "</nes20db>\r\n";
        TempDir dir;
        std::string path = dir.File("nes20db.xml");
        testing::WriteFileBytes(path, text);
        GameDatabase database = ReadGameDatabase(path);
        const std::vector<GameEntry>& games = database.entries();
        ASSERT_EQ(games.size(), fixtureGames + c.copies.size());
        std::vector<std::string> warnings;
        std::vector<const GameEntry*> rivalsOfA;
        for (std::size_t copy : c.conflicting) {
            const GameEntry& game = games[fixtureGames + copy];
            // The first copy takes the place of </nes20db> on line `end`, and the second starts
            // eight lines on.
            EXPECT_EQ(game.line, end + 8 * copy);
            warnings.push_back(path + ":" + std::to_string(game.line) + ": \"" + DisplayName(game) +
                               "\" (line " + std::to_string(game.line) +
                               ") has the same data as \"Fixture A - NROM vertical\" (line 3) and "
                               "other fields; a ROM with this data is ambiguous");
            rivalsOfA.push_back(&game);
        }
        EXPECT_EQ(database.warnings(), warnings);
        EXPECT_EQ(database.Rivals(games[0]), rivalsOfA);
        // Even in doubt the lookup returns a game, the first in the file with this data; only
        // Rivals tells that others disagree.
        EXPECT_EQ(database.FindRom(games[0].rom), &games[0]);
        for (std::size_t copy = 0; copy < c.copies.size(); ++copy) {
            bool conflicting = std::count(c.conflicting.begin(), c.conflicting.end(), copy) != 0;
            // Doubt belongs to the data, not to one game. In the third case copy 0 agrees with A,
            // yet it has a rival too, because copy 1 has another mirroring; only when no copy
            // conflicts are all the lists empty.
            EXPECT_EQ(database.Rivals(games[fixtureGames + copy]).empty(), c.conflicting.empty())
                << copy;
            if (conflicting) {
                EXPECT_EQ(database.Rivals(games[fixtureGames + copy]).front(), &games[0]) << copy;
            }
        }
        // Fixture B has data of its own, so conflicts over A's data must not touch it.
        EXPECT_TRUE(database.Rivals(games[1]).empty());
    }
}

// A file that holds thousands of conflicts says so in a bounded number of lines.
TEST(ReadGameDatabase, CountsTheConflictsItDoesNotName) {
    std::string fixture = Fixture();
    std::size_t start = fixture.find("\t<game><!-- Homebrew\\Fixtures\\Fixture A");
    std::string a = fixture.substr(start, fixture.find("</game>\r\n", start) + 9 - start);
    std::string text = fixture.substr(0, fixture.find("</nes20db>"));
    // Starts at 1 because A itself has mapper 0, so all 250 copies differ from it. The pattern
    // also matches the end of submapper="0", so copy 7 has 7 for both numbers.
    for (int mapper = 1; mapper <= 250; ++mapper) {
        text += Replaced(a, "mapper=\"0\"", "mapper=\"" + std::to_string(mapper) + "\"");
    }
    TempDir dir;
    testing::WriteFileBytes(dir.File("nes20db.xml"), text + "</nes20db>\r\n");
    GameDatabase database = ReadGameDatabase(dir.File("nes20db.xml"));
    // The first 100 conflicts are named one by one and a last line counts the other 250 - 100 =
    // 150.
    ASSERT_EQ(database.warnings().size(), 101u);
    EXPECT_EQ(database.warnings().back(),
              dir.File("nes20db.xml") + ": 150 more games are in conflict with an earlier one");
    // The bound holds for the warnings alone; the lookup still knows every rival.
    EXPECT_EQ(database.Rivals(database.entries()[0]).size(), 250u);
}

// The memory a read takes follows what it parses, not the size of the file;
// running out of it, as the system or a limit says, is an error that names
// the file, never a crash. The limits stand in for the system's: a
// sanitizer build cannot run under a small address-space limit.
TEST(ReadGameDatabase, SaysWhenItRunsOutOfMemory) {
    std::string fixture = Fixture();
    std::size_t first = fixture.find("\t<game>");
    std::string games = fixture.substr(first, fixture.find("</nes20db>") - first);
    std::string many = fixture.substr(0, first);
    for (int i = 0; i < 300; ++i) {
        many += games;
    }
    many += "</nes20db>\r\n";
    // Only the head is edited, which makes the root's start tag a single token of more than 20 MiB
    // that the parser has to hold whole.
    std::string longDate =
        Replaced(fixture.substr(0, first), "2026-12-01", std::string(20 << 20, '9')) + games +
        "</nes20db>\r\n";
    std::string attributes;
    for (int i = 0; i < 300000; ++i) {
        attributes += "x" + std::to_string(i) + "=\"\" ";
    }
    std::string manyAttributes = fixture;
    manyAttributes.insert(manyAttributes.find("<pcb ") + 5, attributes);
    // Limits in bytes, 4 MiB for the parser and 1 MiB for the games, set apart so that each case
    // runs into the one it means to.
    const DatabaseMemory small{.parser = 4 << 20, .games = 1 << 20};
    struct Case {
        const char* name;
        // Writes the file itself instead of returning its text, since the 100 GB case could not be
        // held in a string.
        std::function<void(const std::string& path)> make;
        std::string error;  // after the path and a colon; * for any line above 1
    };
    const std::vector<Case> cases{
        {"100 GB of nothing, with room for one chunk",
         [](const std::string& path) {
             testing::WriteFileBytes(path, "");
             ASSERT_EQ(::truncate(path.c_str(), std::int64_t{100} << 30), 0)
                 << "the test's file system takes no sparse file of 100 GB";
         },
         "1: not well-formed XML: not well-formed (invalid token)"},
        {"300 copies of the fixture in room for fewer",
         [&](const std::string& path) { testing::WriteFileBytes(path, many); },
         "*: not enough memory to read the database"},
        {"a date of 20 MiB in a parser's room of 4 MiB",
         [&](const std::string& path) { testing::WriteFileBytes(path, longDate); },
         "2: a tag, a comment or the names of elements and attributes need more than the 4 MiB the "
         "parser may hold"},
        {"a <pcb> of 300,000 unknown attributes in a parser's room of 4 MiB",
         [&](const std::string& path) { testing::WriteFileBytes(path, manyAttributes); },
         "7: a tag, a comment or the names of elements and attributes need more than the 4 MiB the "
         "parser may hold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string path = dir.File("nes20db.xml");
        // An ASSERT that fails inside `make` leaves only that function; the loop carries on with
        // whatever file is there.
        c.make(path);
        try {
            ReadGameDatabase(path, small);
            ADD_FAILURE() << "read without an error";
        } catch (const DatabaseError& error) {
            std::string text = error.what();
            if (c.error[0] == '*') {
                EXPECT_GT(error.line(), 1u);
                EXPECT_EQ(text, path + ":" + std::to_string(error.line()) + c.error.substr(1));
            } else {
                EXPECT_EQ(text, path + ":" + c.error);
            }
        }
    }
    // With room enough, the same files read.
    std::size_t fixtureGames =
        ReadGameDatabase(testing::GameDatabaseFixturePath()).entries().size();
    // The counterpart of the cases above: read without the small limits, the same texts give all
    // their games, so it was the limits that failed them and not the contents.
    TempDir dir;
    testing::WriteFileBytes(dir.File("many.xml"), many);
    EXPECT_EQ(ReadGameDatabase(dir.File("many.xml")).entries().size(), 300u * fixtureGames);
    testing::WriteFileBytes(dir.File("long date.xml"), longDate);
    EXPECT_EQ(ReadGameDatabase(dir.File("long date.xml")).entries().size(), fixtureGames);
    testing::WriteFileBytes(dir.File("many attributes.xml"), manyAttributes);
    EXPECT_EQ(ReadGameDatabase(dir.File("many attributes.xml")).entries().size(), fixtureGames);
}

// These failures concern the path and not a line of the database, so they come as FileError, with
// the path and the reason kept apart.
TEST(ReadGameDatabase, FailsOnAFileItCannotRead) {
    TempDir dir;
    // Opening a pipe for reading normally waits until someone opens it for writing, and nobody
    // does here. A reader that did not tell it from a regular file would hang this test rather
    // than fail it.
    ASSERT_EQ(::mkfifo(dir.File("pipe.xml").c_str(), 0600), 0);
    struct Case {
        std::string path;
        std::string error;
    };
    // The first two reasons are the system's own words for a missing file and for a directory, so
    // they depend on the platform's messages; the third is not a system error text.
    for (const Case& c :
         {Case{dir.File("missing.xml"), "No such file or directory"},
          Case{dir.path(), "Is a directory"}, Case{dir.File("pipe.xml"), "Not a regular file"}}) {
        try {
            ReadGameDatabase(c.path);
            ADD_FAILURE() << c.path;
        } catch (const FileError& error) {
            EXPECT_EQ(error.path(), c.path);
            EXPECT_EQ(error.reason(), c.error);
        }
    }
}

}  // namespace
}  // namespace ombrix
