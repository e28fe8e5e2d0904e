// Trimming through the real program: the check's --trim cuts a ROM whose data
// is a game's followed by more bytes to the game's length, under every
// target, and leaves out with the reason a ROM it must not cut; the dry run
// writes nothing, the run cuts, a second check offers no trim, and the undo
// gives back every file byte for byte.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/header_bytes.h"
#include "tests/cli/ombrix_run_program.h"
#include "tests/support/gamedb_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text_pieces.h"

namespace ombrix {
namespace {

using testing::Count;

namespace fs = std::filesystem;
using testing::FixtureRomData;
using testing::InesHeader;
using testing::OmbrixRun;
using testing::RomFile;
using testing::RunOutput;
using testing::TempDir;

// Game A's data behind an NES 2.0 header that counts one misc ROM, whatever
// follows it: the check cannot tell junk from a misc ROM there.
std::string Nes20WithMiscRom(const std::string& data, const std::string& trailing) {
    testing::Header header = InesHeader(2, 1, 0, 1);
    header[7] = 0x08;  // NES 2.0
    header[14] = 1;    // one misc ROM
    header[15] = 1;
    return RomFile(header, data, trailing);
}

const std::string junk = testing::PatternBytes(0x7E57, 1000);
// An overdump: game B's PRG ROM once more behind its CHR ROM.
const std::string overdump = FixtureRomData('B').substr(0, 128 * 1024);

// The collection: the ROMs to trim, one to leave as it is, and those a trim
// must not touch, each with the words its left-out line gives.
struct Rom {
    std::string name;
    std::string bytes;
    std::size_t gameLength = 0;  // what a trim leaves; 0 for a ROM not cut
    std::string notTrimmed = "";
};
std::vector<Rom> Collection() {
    return {
        {"A junk.nes", RomFile(InesHeader(2, 1, 0, 1), FixtureRomData('A'), junk), 16 + 40960},
        {"B overdump, wrong mapper.nes",
         RomFile(InesHeader(8, 16, 1, 2), FixtureRomData('B'), overdump), 16 + 262144},
        {"A as it is.nes", RomFile(InesHeader(2, 1, 0, 1), FixtureRomData('A'))},
        {"M misc ROM.nes", RomFile(InesHeader(2, 1, 0, 0), FixtureRomData('M')), 0,
         "not trimmed: its game has misc ROMs"},
        {"A misc ROM declared.nes", Nes20WithMiscRom(FixtureRomData('A'), junk), 0,
         "not trimmed: its NES 2.0 header declares misc ROMs"},
        {"unknown.nes", RomFile(InesHeader(2, 1, 0, 1), testing::PatternBytes(0x1234, 40960), junk),
         0, "not trimmed: the database does not know it"},
        {"A linked.nes", RomFile(InesHeader(2, 1, 0, 1), FixtureRomData('A'), junk), 0,
         "not trimmed: it has 2 hard links"},
    };
}

TEST(Trim, CheckDryRunRunCheckAgainUndo) {
    struct Case {
        const char* name;
        std::vector<std::string> options;  // after --check, the database and --trim
        bool headerless = false;           // the ROMs trimmed end without their header
    };
    const Case cases[] = {
        {"keep", {}},
        {"nes2", {"--target", "nes2"}},
        {"ines", {"--target", "ines"}},
        {"ntmini", {"--target", "ntmini"}},
        {"headerless", {"--target", "headerless"}, true},
        {"with headers given", {"--add-headers"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string roms = dir.File("roms");
        fs::create_directories(roms);
        for (const Rom& rom : Collection()) {
            testing::WriteFileBytes(roms + "/" + rom.name, rom.bytes);
        }
        fs::create_hard_link(roms + "/A linked.nes", dir.File("A linked twin.nes"));
        // A headerless game, which --add-headers gives a header in the same run.
        testing::WriteFileBytes(roms + "/C headerless.nes", FixtureRomData('C'));
        auto original = testing::Snapshot(roms);

        auto check = [&](const std::string& fixScript) {
            std::vector<std::string> words{
                "--check", "--db",         testing::GameDatabaseFixturePath(),
                "--trim",  "--fix-script", fixScript};
            words.insert(words.end(), c.options.begin(), c.options.end());
            words.push_back(roms);
            return OmbrixRun(dir, words);
        };
        RunOutput first = check(dir.File("fix.crs"));
        EXPECT_EQ(first.status & 2, 0) << first.out << first.err;
        // The report says it too, ROM by ROM.
        EXPECT_NE(first.out.find(roms +
                                 "/A junk.nes: Fixture A - NROM vertical: 1000 bytes follow "
                                 "the data the header declares; to fix: 1000 bytes cut off" +
                                 std::string(c.headerless ? ", no header" : "")),
                  std::string::npos)
            << first.out;
        EXPECT_NE(first.out.find("not trimmed: the database does not know it"), std::string::npos)
            << first.out;
        std::string script = testing::ReadFileBytes(dir.File("fix.crs"));
        for (const Rom& rom : Collection()) {
            SCOPED_TRACE(rom.name);
            std::string path = roms + "/" + rom.name;
            // A path with a comma comes in double quotes.
            EXPECT_EQ(Count(script, "TRIM " + path + " "), rom.gameLength != 0 ? 1u : 0u) << script;
            if (rom.gameLength != 0) {
                EXPECT_EQ(Count(script, "TRIM " + path + " " + std::to_string(rom.gameLength)), 1u)
                    << script;
            }
            if (!rom.notTrimmed.empty()) {
                EXPECT_EQ(Count(script, "left out: " + path + " ("), 1u) << script;
                if (!c.headerless) {
                    // Under headerless the header's removal may be left out first, for its reason.
                    EXPECT_NE(script.find(rom.notTrimmed), std::string::npos) << script;
                }
            }
        }
        EXPECT_NE(script.find("(needs ombrix-run 1.2.0 or later)"), std::string::npos) << script;

        RunOutput dryRun = OmbrixRun(dir, {"--dry-run", dir.File("fix.crs")});
        EXPECT_EQ(dryRun.status, 0) << dryRun.out << dryRun.err;
        EXPECT_EQ(Count(dryRun.out, ": cuts " + roms + "/"), 2u) << dryRun.out;
        EXPECT_NE(dryRun.out.find("fix.undo.cut-2.bin, which keep the bytes its trims cut off"),
                  std::string::npos)
            << dryRun.out;
        EXPECT_EQ(testing::Snapshot(roms), original) << "the dry run wrote";
        EXPECT_FALSE(testing::FileExists(dir.File("fix.undo.cut-1.bin")));

        RunOutput run = OmbrixRun(dir, {dir.File("fix.crs")});
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        for (const Rom& rom : Collection()) {
            SCOPED_TRACE(rom.name);
            std::string now = testing::ReadFileBytes(roms + "/" + rom.name);
            if (rom.gameLength == 0) {
                // Its header may be fixed, or under headerless taken off; its data stays.
                std::size_t header = c.headerless && now.size() < rom.bytes.size() ? 0 : headerSize;
                EXPECT_EQ(now.substr(header), rom.bytes.substr(headerSize)) << "not cut";
                continue;
            }
            std::size_t header = c.headerless ? 0 : headerSize;
            ASSERT_EQ(now.size(), rom.gameLength - headerSize + header);
            EXPECT_EQ(now.substr(header), rom.bytes.substr(headerSize, rom.gameLength - headerSize))
                << "the game's data, and nothing after it";
        }
        EXPECT_EQ(testing::ReadFileBytes(dir.File("fix.undo.cut-1.bin")).size() +
                      testing::ReadFileBytes(dir.File("fix.undo.cut-2.bin")).size(),
                  junk.size() + overdump.size());

        RunOutput again = check(dir.File("again.crs"));
        EXPECT_EQ(again.status & 2, 0) << again.out << again.err;
        // The header fix took the misc ROM count off the one header that had it
        // (the game has none), so its bytes are now the game's junk too;
        // headerless left that ROM out whole.
        std::string second = testing::ReadFileBytes(dir.File("again.crs"));
        std::size_t offered = c.headerless ? 0 : 1;
        EXPECT_EQ(Count(second, "TRIM "), offered) << second;
        EXPECT_EQ(Count(second, "TRIM " + roms + "/A misc ROM declared.nes "), offered) << second;

        RunOutput undo = OmbrixRun(dir, {dir.File("fix.undo.crs")});
        EXPECT_EQ(undo.status, 0) << undo.out << undo.err;
        EXPECT_EQ(testing::Snapshot(roms), original) << "the undo did not give every file back";
    }
}

// Without --trim nothing is cut and the script says nothing of trims; --trim
// asks for a fix script to write into.
TEST(Trim, OnlyWhenAskedForAndOnlyIntoAFixScript) {
    TempDir dir;
    std::string roms = dir.File("roms");
    fs::create_directories(roms);
    for (const Rom& rom : Collection()) {
        testing::WriteFileBytes(roms + "/" + rom.name, rom.bytes);
    }
    RunOutput plain = OmbrixRun(dir, {"--check", "--db", testing::GameDatabaseFixturePath(),
                                      "--fix-script", dir.File("fix.crs"), roms});
    std::string script = testing::ReadFileBytes(dir.File("fix.crs"));
    EXPECT_EQ(Count(script, "TRIM "), 0u) << script;
    EXPECT_EQ(Count(script, "not trimmed"), 0u) << script;
    EXPECT_EQ(Count(plain.out, "cut off"), 0u) << plain.out;
    EXPECT_EQ(Count(plain.out, "not trimmed"), 0u) << plain.out;

    RunOutput alone =
        OmbrixRun(dir, {"--check", "--db", testing::GameDatabaseFixturePath(), "--trim", roms});
    EXPECT_EQ(alone.status, 2);
    EXPECT_NE(alone.err.find("--trim needs --fix-script"), std::string::npos) << alone.err;
}

}  // namespace
}  // namespace ombrix
