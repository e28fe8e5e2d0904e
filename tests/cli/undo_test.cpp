// A run's undo script, written before its first write, puts every ROM back
// byte for byte; an undo run leaves its own undo, which does the change again;
// a ROM changed since the run is left as it is while the others are put back.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/cli/ombrix_run_program.h"
#include "tests/support/temp_dir.h"

namespace ombrix {
namespace {

namespace fs = std::filesystem;
using testing::OmbrixRun;
using testing::RunOutput;
using testing::TempDir;

// 24 KiB of data in which a byte moved shows.
const std::string data = [] {
    std::string bytes;
    for (int i = 0; i < 24 * 1024; ++i) {
        bytes += static_cast<char>((i * 7 + i / 251) % 256);
    }
    return bytes;
}();
const std::string game = std::string("NES\x1a\x01\x01\x01\x00\0\0\0\0\0\0\0\0", 16) + data;
// A ripper's name in bytes 7 to 15, which CLEAN clears and no field holds.
const std::string junk = std::string("NES\x1a\x01\x01\x10\x44iskDude!", 16) + data;
// Byte 6 bit 2: a trainer of 512 bytes between the header and the data.
const std::string trainer =
    std::string("NES\x1a\x01\x01\x04\x00\0\0\0\0\0\0\0\0", 16) + std::string(512, 'T') + data;
const std::string raw = data;
// An overdump: the game's data, then 8 KiB of it again.
const std::string over = game + data.substr(0, 8192);

// The ROMs of a collection, beside the scripts.
std::map<std::string, std::string> Roms(const TempDir& dir) {
    std::map<std::string, std::string> roms;
    for (const auto& entry : fs::recursive_directory_iterator(dir.File("roms"))) {
        roms[entry.path().lexically_relative(dir.File("roms")).string()] =
            entry.is_symlink()     ? "-> " + fs::read_symlink(entry.path()).string()
            : entry.is_directory() ? "(folder)"
                                   : testing::ReadFileBytes(entry.path().string());
    }
    return roms;
}

void MakeRoms(const TempDir& dir) {
    fs::create_directory(dir.File("roms"));
    for (const auto& [name, bytes] : std::map<std::string, std::string>{{"game.nes", game},
                                                                        {"junk.nes", junk},
                                                                        {"trainer.nes", trainer},
                                                                        {"raw.bin", raw},
                                                                        {"over.nes", over}}) {
        testing::WriteFileBytes(dir.File("roms/" + name), bytes);
    }
    fs::create_symlink("game.nes", dir.File("roms/link.nes"));
    fs::create_directory(dir.File("roms/sub"));
}

TEST(Undo, PutsBackEveryRomAndItsOwnUndoDoesTheChangeAgain) {
    struct Case {
        const char* name;
        std::string script;
    };
    const Case cases[] = {
        {"SAVE", "OPEN roms/game.nes\nSET MAP 4\nSET B TRUE\nSAVE roms/game.nes"},
        {"SAVE through a link", "OPEN roms/link.nes\nSET MAP 7\nSAVE roms/link.nes"},
        {"CLEAN of junk no field holds", "CLEAN roms/junk.nes"},
        {"CLEAN, then SAVE, of one ROM",
         "CLEAN roms/junk.nes\nOPEN roms/junk.nes\nSET MAP 2\nSAVE roms/junk.nes"},
        {"SAVE as NES 2.0", "OPEN roms/game.nes\nSET NES2 TRUE\nSET SUB 3\nSAVE roms/game.nes"},
        {"HEADER", "HEADER roms/trainer.nes 4E45531A0202040099887766554433FF"},
        {"ADDHEADER", "SET PRG 1\nSET CHR 1\nADDHEADER roms/raw.bin"},
        {"REMOVEHEADER of a ROM with a trainer", "REMOVEHEADER roms/trainer.nes"},
        {"ADDHEADER, then SAVE, of one ROM",
         "SET PRG 1\nADDHEADER roms/raw.bin\nOPEN roms/raw.bin\nSET MAP 3\nSAVE roms/raw.bin"},
        {"RENAME within the folder", "RENAME roms/game.nes -> roms/Game (Rev 1).nes"},
        {"RENAME in letter case alone", "RENAME roms/junk.nes -> roms/JUNK.nes"},
        {"RENAME into a folder", "RENAME roms/game.nes -> roms/sub/game.nes"},
        {"SAVE, then RENAME, then SAVE under the new name",
         "OPEN roms/game.nes\nSET MAP 4\nSAVE roms/game.nes\nRENAME roms/game.nes -> "
         "roms/Game.nes\nOPEN roms/Game.nes\nSET B TRUE\nSAVE roms/Game.nes"},
        {"TRIM of an overdump", "TRIM roms/over.nes 24592"},
        {"TRIM through a link", "TRIM roms/link.nes 16400"},
        {"TRIM, then SAVE, of one ROM",
         "TRIM roms/over.nes 24592\nOPEN roms/over.nes\nSET MAP 1\nSAVE roms/over.nes"},
        {"ADDHEADER, then TRIM, of one ROM",
         "SET PRG 1\nADDHEADER roms/raw.bin\nTRIM roms/raw.bin 16400"},
        {"two TRIMs of one ROM", "TRIM roms/over.nes 30000\nTRIM roms/over.nes 20000"},
        {"several ROMs, an infosheet and a ROM written twice",
         "OPEN roms/game.nes\nSET MAP 1\nIS GAME roms/sheet.txt\nSAVE roms/game.nes\n"
         "CLEAN roms/junk.nes\nREMOVEHEADER roms/trainer.nes\nOPEN roms/game.nes\nSET PRG 2\n"
         "SAVE roms/game.nes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        MakeRoms(dir);
        testing::WriteFileBytes(dir.File("change.crs"), c.script + "\n");
        std::map<std::string, std::string> before = Roms(dir);

        // A dry run writes no ROM, no undo and no file of cut bytes.
        RunOutput dry =
            OmbrixRun(dir, {"--dry-run", "--undo", dir.File("undo.crs"), dir.File("change.crs")});
        ASSERT_EQ(dry.status, 0) << dry.err;
        EXPECT_EQ(Roms(dir), before);
        for (const auto& entry : fs::directory_iterator(dir.path())) {
            std::string name = entry.path().filename().string();
            EXPECT_TRUE(name == "roms" || name == "change.crs" || name == "stdout" ||
                        name == "stderr")
                << name << ": written by a dry run";
        }

        RunOutput change = OmbrixRun(dir, {"--undo", dir.File("undo.crs"), dir.File("change.crs")});
        ASSERT_EQ(change.status, 0) << change.err;
        EXPECT_EQ(change.err,
                  "Undo it: " + std::string(OMBRIX_RUN_PATH) + " " + dir.File("undo.crs") + "\n");
        std::map<std::string, std::string> changed = Roms(dir);
        changed.erase("SHEET.TXT");  // no ROM: no undo takes it back
        ASSERT_NE(changed, before) << "the change changed nothing";

        // A dry run of the undo writes nothing; the undo itself puts every byte back.
        RunOutput tried = OmbrixRun(dir, {"--dry-run", dir.File("undo.crs")});
        EXPECT_EQ(tried.status, 0) << tried.out << tried.err;
        RunOutput undo = OmbrixRun(dir, {dir.File("undo.crs")});
        EXPECT_EQ(undo.status, 0) << undo.err;
        std::map<std::string, std::string> undone = Roms(dir);
        undone.erase("SHEET.TXT");
        EXPECT_EQ(undone, before);
        EXPECT_EQ(undo.err, "Undo it: " + std::string(OMBRIX_RUN_PATH) + " " +
                                dir.File("undo.undo.crs") + "\n");

        RunOutput redo = OmbrixRun(dir, {dir.File("undo.undo.crs")});
        EXPECT_EQ(redo.status, 0) << redo.err;
        std::map<std::string, std::string> redone = Roms(dir);
        redone.erase("SHEET.TXT");
        EXPECT_EQ(redone, changed);
    }
}

// The undo's blocks are bound to the ROMs as the run left them: one changed
// since is reported and left, the others are put back; and where a run
// stopped between two writes to a ROM, the earlier write's block puts it back.
TEST(Undo, LeavesARomThatChangedSinceAndPutsBackTheOthers) {
    TempDir dir;
    MakeRoms(dir);
    std::map<std::string, std::string> before = Roms(dir);
    testing::WriteFileBytes(
        dir.File("change.crs"),
        "OPEN roms/game.nes\nSET MAP 4\nSAVE roms/game.nes\n"
        "CLEAN roms/junk.nes\nOPEN roms/junk.nes\nSET MAP 2\nSAVE roms/junk.nes\n"
        "REMOVEHEADER roms/trainer.nes\n");
    RunOutput change = OmbrixRun(dir, {"--undo", dir.File("undo.crs"), dir.File("change.crs")});
    ASSERT_EQ(change.status, 0) << change.err;
    // game.nes changes again; junk.nes is as if the run had stopped after its CLEAN.
    testing::WriteFileBytes(dir.File("again.crs"),
                            "OPEN roms/game.nes\nSET MAP 9\nSAVE roms/game.nes\n");
    ASSERT_EQ(OmbrixRun(dir, {dir.File("again.crs")}).status, 0);
    std::string gameAgain = testing::ReadFileBytes(dir.File("roms/game.nes"));
    testing::WriteFileBytes(dir.File("roms/junk.nes"), junk);
    testing::WriteFileBytes(dir.File("clean.crs"), "CLEAN roms/junk.nes\n");
    ASSERT_EQ(OmbrixRun(dir, {dir.File("clean.crs")}).status, 0);

    RunOutput undo = OmbrixRun(dir, {dir.File("undo.crs")});
    EXPECT_EQ(undo.status, 1) << undo.err;
    EXPECT_NE(undo.err.find("roms/game.nes: not the ROM this entry was made for"),
              std::string::npos)
        << undo.err;
    EXPECT_NE(undo.err.find("2 fixed, 2 not fixed"), std::string::npos) << undo.err;
    std::map<std::string, std::string> after = Roms(dir);
    EXPECT_EQ(after["game.nes"], gameAgain) << "changed since: left as it is";
    after["game.nes"] = before["game.nes"];
    EXPECT_EQ(after, before) << "every other ROM put back";
}

TEST(Undo, ARunDoesNotStartWhereItsUndoCannotBeWritten) {
    struct Case {
        const char* name;
        std::vector<std::string> names;  // files there before the run
        std::string undo;                // --undo FILE
        std::string reason;
    };
    const Case cases[] = {
        {"an earlier undo", {"undo.crs"}, "undo.crs", "undo.crs is there already"},
        {"a part of an earlier undo", {"undo-3.crs"}, "undo.crs", "undo-3.crs is there already"},
        {"the cut bytes of an earlier undo",
         {"undo.cut-2.bin"},
         "undo.crs",
         "undo.cut-2.bin is there already"},
        {"a folder that is not there", {}, "gone/undo.crs", "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        MakeRoms(dir);
        for (const std::string& name : c.names) {
            testing::WriteFileBytes(dir.File(name), "REM mine\n");
        }
        testing::WriteFileBytes(dir.File("change.crs"), "CLEAN roms/junk.nes\n");
        std::map<std::string, std::string> before = testing::Snapshot(dir.File("roms"));
        RunOutput run = OmbrixRun(dir, {"--undo=" + dir.File(c.undo), dir.File("change.crs")});
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("Script error, commands aborted."), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
        EXPECT_EQ(testing::Snapshot(dir.File("roms")), before) << "no ROM written";
        for (const std::string& name : c.names) {
            EXPECT_EQ(testing::ReadFileBytes(dir.File(name)), "REM mine\n") << "kept";
        }
        EXPECT_EQ(testing::FileExists(dir.File("undo.crs")),
                  c.names == std::vector<std::string>{"undo.crs"});
    }
}

}  // namespace
}  // namespace ombrix
