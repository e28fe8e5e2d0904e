// The database's names and folders through the real program: the check aims
// each ROM at the name its game has, leaves out with the reason what would
// take another file's name or lead anywhere else, the dry run writes nothing,
// the run renames, a check again offers nothing, and the undo gives back
// every name and byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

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

// The files below `folder` by their names there, with their bytes.
std::map<std::string, std::string> Tree(const std::string& folder) {
    std::map<std::string, std::string> tree;
    for (const auto& [path, bytes] : testing::Snapshot(folder)) {
        tree[fs::path(path).lexically_relative(folder).string()] = bytes;
    }
    return tree;
}

const std::string kName =
    "Fixture K - \xE9\xAD\x94\xE7\x95\x8C\xE6\x9D\x91\xEA\x9E\x89 shared PRG "
    "\xEF\xBC\x9F.nes";

// A collection with a ROM to rename, one in a subfolder, one whose name
// differs in letter case alone, two copies of one game that differ in their
// header, one already named, one whose name a text file has, and an unknown.
std::map<std::string, std::string> Collection() {
    return {
        {"a.nes", RomFile(InesHeader(2, 1, 0, 1), FixtureRomData('A'))},
        {"sub/b copy.nes", RomFile(InesHeader(8, 16, 4, 2), FixtureRomData('B'))},
        {"fixture c - uxrom chr-ram pal.nes", RomFile(InesHeader(8, 0, 2, 1), FixtureRomData('C'))},
        {"f1.nes", RomFile(InesHeader(2, 0, 30, 0), FixtureRomData('F'))},
        {"f2.nes", RomFile(InesHeader(2, 0, 30, 1), FixtureRomData('F'))},
        {kName, RomFile(InesHeader(2, 1, 0, 0), FixtureRomData('K'))},
        {"g.nes", RomFile(InesHeader(2, 0, 30, 8), FixtureRomData('G'))},
        {"Fixture G - UNROM 512 four-screen.nes", "the user's notes on G\n"},
        {"unknown.nes", RomFile(InesHeader(1, 1, 0, 0), std::string(24576, 'u'))},
    };
}

TEST(RenameRoms, CheckDryRunRunCheckAgainUndo) {
    struct Case {
        const char* name;
        bool organise;
        // Where the ROMs end up: from the collection's name to the new one, in
        // roms/ or, for --organise, in dest/ ("dest/..."); the others stay.
        std::map<std::string, std::string> moved;
    };
    const Case cases[] = {
        {"--rename",
         false,
         {{"a.nes", "Fixture A - NROM vertical.nes"},
          {"sub/b copy.nes", "sub/Fixture B - MMC3 battery.nes"},
          {"fixture c - uxrom chr-ram pal.nes", "Fixture C - UxROM CHR-RAM PAL.nes"}}},
        {"--organise",
         true,
         {{"a.nes", "dest/Homebrew/Fixtures/Fixture A - NROM vertical.nes"},
          {"sub/b copy.nes", "dest/Homebrew/Fixtures/Fixture B - MMC3 battery.nes"},
          {"fixture c - uxrom chr-ram pal.nes",
           "dest/Homebrew/Fixtures/Fixture C - UxROM CHR-RAM PAL.nes"},
          {kName, "dest/Unlicensed Taiwan&Hong Kong/" + kName},
          {"g.nes", "dest/Homebrew/Fixtures/Fixture G - UNROM 512 four-screen.nes"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string roms = dir.File("roms");
        const std::string dest = dir.File("dest");
        fs::create_directories(roms + "/sub");
        fs::create_directories(dest);
        for (const auto& [name, bytes] : Collection()) {
            testing::WriteFileBytes(roms + "/" + name, bytes);
        }
        const std::map<std::string, std::string> romsBefore = Tree(roms);
        std::vector<std::string> check{"--check", "--db", testing::GameDatabaseFixturePath(),
                                       "--fix-script", dir.File("fix.crs")};
        if (c.organise) {
            check.insert(check.end(), {"--organise", dest});
        } else {
            check.push_back("--rename");
        }
        check.push_back(roms);

        RunOutput first = OmbrixRun(dir, check);
        EXPECT_EQ(first.status & 2, 0) << first.out << first.err;
        EXPECT_NE(first.out.find("f2.nes: Fixture F - UNROM 512 one-screen: "), std::string::npos)
            << first.out;
        EXPECT_NE(first.out.find("same game as " + roms + "/f1.nes, differs only in its header"),
                  std::string::npos)
            << first.out;
        EXPECT_EQ(Count(first.out, "2 ROMs of this check want its name from the database"), 2u)
            << first.out;
        if (!c.organise) {
            EXPECT_NE(first.out.find("not renamed: another file has its name from the database, " +
                                     roms + "/Fixture G - UNROM 512 four-screen.nes"),
                      std::string::npos)
                << first.out;
        }
        std::string script = testing::ReadFileBytes(dir.File("fix.crs"));
        EXPECT_EQ(Count(script, "\nRENAME "), c.moved.size()) << script;
        // An older runner would pass over RENAME as a word it does not know.
        EXPECT_NE(script.find("(needs ombrix-run 1.2.0 or later)"), std::string::npos) << script;

        RunOutput dryRun = OmbrixRun(dir, {"--dry-run", dir.File("fix.crs")});
        EXPECT_EQ(dryRun.status, 0) << dryRun.out << dryRun.err;
        EXPECT_EQ(Tree(roms), romsBefore) << "the dry run wrote";
        EXPECT_TRUE(Tree(dest).empty()) << "the dry run made a folder";

        RunOutput run = OmbrixRun(dir, {dir.File("fix.crs")});
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        std::set<std::string> names;
        for (const auto& [name, bytes] : Tree(dir.path())) {
            if (name.starts_with("roms/") || name.starts_with("dest/")) {
                names.insert(name);
            }
        }
        std::set<std::string> expected;
        for (const auto& [name, bytes] : romsBefore) {
            if (fs::is_directory(roms + "/" + name)) {
                continue;
            }
            auto moved = c.moved.find(name);
            std::string now = moved == c.moved.end() ? "roms/" + name
                              : c.organise           ? moved->second
                                                     : "roms/" + moved->second;
            expected.insert(now);
            // A header fix may come first; the data after the header stays.
            if (names.count(now) != 0) {
                EXPECT_EQ(testing::ReadFileBytes(dir.File(now)).substr(16), bytes.substr(16))
                    << now;
            }
        }
        if (c.organise) {
            for (const char* folder : {"dest/Homebrew", "dest/Homebrew/Fixtures",
                                       "dest/Unlicensed Taiwan&Hong Kong", "roms/sub"}) {
                expected.insert(folder);
            }
        } else {
            expected.insert("roms/sub");
        }
        EXPECT_EQ(names, expected);

        std::vector<std::string> again = check;
        again[4] = dir.File("again.crs");
        if (c.organise) {
            again.push_back(dest);
        }
        RunOutput second = OmbrixRun(dir, again);
        EXPECT_NE(second.out.find("Fix script: " + dir.File("again.crs") + ": 0 ROMs to fix"),
                  std::string::npos)
            << second.out;

        RunOutput undo = OmbrixRun(dir, {dir.File("fix.undo.crs")});
        EXPECT_EQ(undo.status, 0) << undo.out << undo.err;
        EXPECT_EQ(Tree(roms), romsBefore) << "the undo left a name or a byte";
        EXPECT_TRUE(Tree(dest).empty()) << "the undo left a folder it made";
    }
}

// Names from the database are outside input: each hostile one is left out with
// its reason, and the run renames nothing and makes no folder.
TEST(RenameRoms, ANameThatCouldLeadElsewhereIsLeftOut) {
    const std::string label = "Homebrew\\Fixtures\\Fixture A - NROM vertical.nes";
    struct Case {
        const char* name;
        std::string label;  // in place of game A's
        bool organise;
        std::string reason;
        // The database's name as the report and the script show it, when they name it.
        std::string shown = "";
    };
    const Case cases[] = {
        {"a parent folder", "..\\..\\Fixture A.nes", false, "the part \"..\"",
         "..\\..\\Fixture A.nes"},
        {"a parent folder below DEST", "Homebrew\\..\\..\\Fixture A.nes", true, "the part \"..\"",
         "Homebrew\\..\\..\\Fixture A.nes"},
        {"the folder itself", "Homebrew\\.\\Fixture A.nes", true, "the part \".\""},
        {"an absolute name", "\\etc\\Fixture A.nes", true, "it is absolute"},
        {"a drive", "C:\\Fixture A.nes", false, "it is absolute"},
        {"a slash", "Homebrew/../../Fixture A.nes", true, "a \"/\" in"},
        {"a slash in the name", "Homebrew\\Fix/ture A.nes", false, "a \"/\" in"},
        {"a control character", "Homebrew\\Fixture\tA.nes", false, "a control character",
         "Homebrew\\Fixture\\x09A.nes"},
        {"an empty part", "Homebrew\\\\Fixture A.nes", true, "an empty part"},
        {"no .nes", "Homebrew\\Fixture A.sh", false, "does not end in \".nes\""},
        {"a name too long", "Homebrew\\" + std::string(260, 'n') + ".nes", false, "longer than"},
        {"a link below DEST", label, true, "is a symbolic link: nothing is moved through a link"},
        {"a file where a folder goes", "Unlicensed\\Fixture A.nes", true,
         "is there and is no folder"},
        {"the arrow", "Homebrew\\A -> B.nes", false, "a script cannot spell the rename"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string database = testing::ReadFileBytes(testing::GameDatabaseFixturePath());
        std::size_t at = database.find(label);
        ASSERT_NE(at, std::string::npos);
        database.replace(at, label.size(), c.label);
        testing::WriteFileBytes(dir.File("db.xml"), database);
        fs::create_directories(dir.File("roms"));
        fs::create_directories(dir.File("dest"));
        fs::create_directories(dir.File("elsewhere"));
        fs::create_directory_symlink(dir.File("elsewhere"), dir.File("dest/Homebrew"));
        testing::WriteFileBytes(dir.File("dest/Unlicensed"), "a file, no folder");
        const std::string rom = RomFile(InesHeader(2, 1, 0, 1), FixtureRomData('A'));
        testing::WriteFileBytes(dir.File("roms/a.nes"), rom);
        std::vector<std::string> check{"--check", "--db", dir.File("db.xml"), "--fix-script",
                                       dir.File("fix.crs")};
        if (c.organise) {
            check.insert(check.end(), {"--organise", dir.File("dest")});
        } else {
            check.push_back("--rename");
        }
        check.push_back(dir.File("roms"));
        // Every name and byte but the database's, the scripts' and the ROM's own.
        auto others = [&] {
            auto files = testing::Snapshot(dir.path());
            for (const char* name :
                 {"db.xml", "fix.crs", "fix.undo.crs", "roms/a.nes", "stdout", "stderr"}) {
                files.erase(dir.File(name));
            }
            return files;
        };
        const auto before = others();

        RunOutput first = OmbrixRun(dir, check);
        EXPECT_EQ(first.status & 2, 0) << first.out << first.err;
        EXPECT_NE(first.out.find("not renamed: "), std::string::npos) << first.out;
        EXPECT_NE(first.out.find(c.reason), std::string::npos) << first.out;
        std::string script = testing::ReadFileBytes(dir.File("fix.crs"));
        EXPECT_EQ(Count(script, "RENAME "), 0u) << script;
        EXPECT_EQ(Count(script, "FOLDER "), 0u) << script;
        // The ROM matches: its refused rename alone is what the script leaves out.
        EXPECT_EQ(Count(script, "\"REM left out: " + dir.File("roms/a.nes") + " ("), 1u) << script;
        EXPECT_NE(script.find("): not renamed: "), std::string::npos) << script;
        EXPECT_NE(first.out.find(": 0 ROMs to fix, 1 left out"), std::string::npos) << first.out;
        if (!c.shown.empty()) {
            // The script's remark has single quotes where the report has double ones.
            EXPECT_NE(first.out.find("the database's name \"" + c.shown + "\" is no file name"),
                      std::string::npos)
                << first.out;
            EXPECT_NE(script.find("the database's name '" + c.shown + "' is no file name"),
                      std::string::npos)
                << script;
        }
        RunOutput run = OmbrixRun(dir, {dir.File("fix.crs")});
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_EQ(others(), before) << "a file or folder was made, moved or changed";
        EXPECT_TRUE(testing::FileExists(dir.File("roms/a.nes")));
        EXPECT_EQ(testing::ReadFileBytes(dir.File("roms/a.nes")).substr(16), rom.substr(16));
    }
}

// A new name the system would refuse for its length is left out at the
// check, where its block would fail in the run: the ROM's own path fits, the
// path of its name from the database does not.
TEST(RenameRoms, ANewNameTooLongForTheSystemIsLeftOut) {
    for (bool organise : {false, true}) {
        SCOPED_TRACE(organise ? "--organise" : "--rename");
        TempDir dir;
        // Room below it for "/a.nes", none for "/Fixture A - NROM vertical.nes".
        constexpr std::size_t length = 4080;
        std::string deep = dir.File("d");
        while (deep.size() + 1 < length) {
            deep += "/" + std::string(std::min<std::size_t>(200, length - deep.size() - 1), 'd');
        }
        fs::create_directories(deep);
        const std::string roms = organise ? dir.File("roms") : deep;
        fs::create_directories(roms);
        const std::string rom = RomFile(InesHeader(2, 1, 0, 1), FixtureRomData('A'));
        testing::WriteFileBytes(roms + "/a.nes", rom);
        std::vector<std::string> check{"--check", "--db", testing::GameDatabaseFixturePath(),
                                       "--fix-script", dir.File("fix.crs")};
        if (organise) {
            check.insert(check.end(), {"--organise", deep});
        } else {
            check.push_back("--rename");
        }
        check.push_back(roms);
        RunOutput first = OmbrixRun(dir, check);
        EXPECT_EQ(first.status & 2, 0) << first.out << first.err;
        EXPECT_NE(first.out.find("not renamed: the system would refuse its new name " + deep +
                                 (organise ? "/Homebrew/Fixtures/" : "/")),
                  std::string::npos)
            << first.out;
        EXPECT_NE(first.out.find("longer than the system takes"), std::string::npos) << first.out;
        EXPECT_NE(first.out.find(": 0 ROMs to fix, 1 left out"), std::string::npos) << first.out;
        std::string script = testing::ReadFileBytes(dir.File("fix.crs"));
        EXPECT_EQ(Count(script, "RENAME "), 0u) << script;
        EXPECT_EQ(Count(script, "FOLDER "), 0u) << script;
        RunOutput run = OmbrixRun(dir, {dir.File("fix.crs")});
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_EQ(testing::ReadFileBytes(roms + "/a.nes"), rom);
    }
}

// "&amp;" in the database's name is an ampersand in the new name, and a name
// that differs in letter case alone is given as the database writes it.
TEST(RenameRoms, TheNewNameIsTheDatabasesExactly) {
    TempDir dir;
    fs::create_directories(dir.File("roms"));
    const std::string rom = RomFile(InesHeader(2, 1, 0, 0), FixtureRomData('K'));
    testing::WriteFileBytes(dir.File("roms/FIXTURE K.nes"), rom);
    fs::create_directories(dir.File("dest"));
    RunOutput check =
        OmbrixRun(dir, {"--check", "--db", testing::GameDatabaseFixturePath(), "--fix-script",
                        dir.File("fix.crs"), "--organise", dir.File("dest"), dir.File("roms")});
    EXPECT_EQ(check.status & 2, 0) << check.out << check.err;
    RunOutput run = OmbrixRun(dir, {dir.File("fix.crs")});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(testing::FileExists(dir.File("dest/Unlicensed Taiwan&Hong Kong/" + kName)))
        << testing::ReadFileBytes(dir.File("fix.crs"));
}

// A ROM without a header after its fix ends in .unh with --unh: one whose
// header --target headerless takes off (after --trim cut what follows its
// game), and one that has none; with --rename the database's name ends so.
TEST(RenameRoms, ARomWithoutAHeaderEndsInUnh) {
    struct Case {
        const char* name;
        std::vector<std::string> options;
        std::map<std::string, std::string> after;  // by name: the bytes
        // What the block that only renames b.nes says it does; "" where b.nes
        // has a header block that the rename ends.
        std::string renameOnly = "";
    };
    const std::string a = RomFile(InesHeader(2, 1, 0, 1), FixtureRomData('A'));
    const std::string b = FixtureRomData('B');
    // Junk after the game: its header comes off only once --trim has cut it.
    const testing::Header cNes20Pal{0x4E, 0x45, 0x53, 0x1A, 8, 0, 0x21, 0x08,
                                    0,    0,    0,    0x07, 1, 0, 0,    1};
    const std::string junked = RomFile(cNes20Pal, FixtureRomData('C'), "junk");
    const std::string cData = FixtureRomData('C');
    const Case cases[] = {
        {"--target headerless --unh",
         {"--target", "headerless", "--unh"},
         {{"a.unh", a.substr(16)}, {"b.unh", b}, {"c.nes", junked}}},
        {"--unh keeps a header it does not take off",
         {"--unh"},
         {{"a.nes", a}, {"b.unh", b}, {"c.nes", junked}},
         "REM Fixture B - MMC3 battery: a .unh name for a ROM without a header\n"},
        {"--target headerless --rename --unh",
         {"--target", "headerless", "--rename", "--unh"},
         {{"Fixture A - NROM vertical.unh", a.substr(16)},
          {"Fixture B - MMC3 battery.unh", b},
          {"Fixture C - UxROM CHR-RAM PAL.nes", junked}}},
        {"--target headerless --trim --unh",
         {"--target", "headerless", "--trim", "--unh"},
         {{"a.unh", a.substr(16)}, {"b.unh", b}, {"c.unh", cData}}},
        {"--target headerless --trim --rename --unh",
         {"--target", "headerless", "--trim", "--rename", "--unh"},
         {{"Fixture A - NROM vertical.unh", a.substr(16)},
          {"Fixture B - MMC3 battery.unh", b},
          {"Fixture C - UxROM CHR-RAM PAL.unh", cData}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string roms = dir.File("roms");
        fs::create_directories(roms);
        testing::WriteFileBytes(roms + "/a.nes", a);
        testing::WriteFileBytes(roms + "/b.nes", b);
        testing::WriteFileBytes(roms + "/c.nes", junked);
        const auto before = Tree(roms);
        std::vector<std::string> check{"--check", "--db", testing::GameDatabaseFixturePath(),
                                       "--fix-script", dir.File("fix.crs")};
        check.insert(check.end(), c.options.begin(), c.options.end());
        check.push_back(roms);
        RunOutput first = OmbrixRun(dir, check);
        EXPECT_EQ(first.status & 2, 0) << first.out << first.err;
        // A rename to .unh alone says so, not that the database gave the name.
        std::string script = testing::ReadFileBytes(dir.File("fix.crs"));
        if (!c.renameOnly.empty()) {
            EXPECT_NE(script.find(c.renameOnly + "EXPECT " + roms + "/b.nes"), std::string::npos)
                << script;
        }
        RunOutput run = OmbrixRun(dir, {dir.File("fix.crs")});
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_EQ(Tree(roms), c.after) << script;
        check[4] = dir.File("again.crs");
        RunOutput again = OmbrixRun(dir, check);
        EXPECT_NE(again.out.find("Fix script: " + dir.File("again.crs") + ": 0 ROMs to fix"),
                  std::string::npos)
            << again.out;
        RunOutput undo = OmbrixRun(dir, {dir.File("fix.undo.crs")});
        EXPECT_EQ(undo.status, 0) << undo.out << undo.err;
        EXPECT_EQ(Tree(roms), before);
    }
}

TEST(RenameRoms, RenamingIsAskedForWithAFixScriptAndOneWay) {
    TempDir dir;
    fs::create_directories(dir.File("roms"));
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"--rename"}, std::vector<std::string>{"--organise", dir.path()},
          std::vector<std::string>{"--rename", "--organise", dir.path(), "--fix-script",
                                   "f.crs"}}) {
        std::vector<std::string> check{"--check", "--db", testing::GameDatabaseFixturePath()};
        check.insert(check.end(), options.begin(), options.end());
        check.push_back(dir.File("roms"));
        RunOutput out = OmbrixRun(dir, check);
        EXPECT_EQ(out.status, 2) << out.err;
        EXPECT_NE(out.err.find("Try 'ombrix-run --check --help'"), std::string::npos) << out.err;
    }
    RunOutput missing =
        OmbrixRun(dir, {"--check", "--db", testing::GameDatabaseFixturePath(), "--fix-script",
                        "f.crs", "--organise", dir.File("none"), dir.File("roms")});
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("--organise needs a folder that is there"), std::string::npos)
        << missing.err;
}

}  // namespace
}  // namespace ombrix
