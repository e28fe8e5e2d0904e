/*
 * Writes fix scripts into temporary folders and compares what is then on disk, byte for byte, with
 * the parts the writer returns. RomsToFix checks one fixture ROM against the shared database and
 * copies the result into as many records as a test needs; WriteFixScriptFiles takes the records
 * and answers through failure, stale, written and script. Several tests take a snapshot of the
 * folder first and want it unchanged after a refusal. Disk faults come in through the optional
 * last argument, a file system that refuses a chosen call or stops after some bytes.
 */
#include "check/fix_script_files.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "gamedb/read_game_database.h"
#include "panel/field_panel.h"
#include "script/run_script.h"
#include "tests/support/gamedb_fixture.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

namespace ombrix {
namespace {

using testing::FixtureRomData;
using testing::InesHeader;
using testing::RomFile;
using testing::TempDir;

// Read at the first call and kept for the whole run, so the tests share one database; it is handed
// out const so that no test can change it for the next.
const GameDatabase& Fixture() {
    static const GameDatabase database = ReadGameDatabase(testing::GameDatabaseFixturePath());
    return database;
}

// `count` ROMs that differ in their mapper, named rom0.nes, rom1.nes, ... in `dir`.
std::vector<CheckedRom> RomsToFix(const TempDir& dir, std::size_t count) {
    // B.nes is the one ROM put on disk here. It stays in `dir`, so a test that compares snapshots
    // has to call this before it takes the first one.
    testing::WriteFileBytes(dir.File("B.nes"),
                            RomFile(InesHeader(8, 16, 1, 1), FixtureRomData('B')));
    CheckResult result = CheckRomFile(Fixture(), dir.File("B.nes"));
    // The `true` is toFix, set by hand instead of being derived from the verdict.
    CheckedRom differs{dir.File("B.nes"), result, true, FixFor(result, HeaderTarget::keep)};
    std::vector<CheckedRom> roms(count, differs);
    // The copies share one result and one fix and differ in their path alone. No file exists under
    // these paths, so the scripts made from them can be written and compared but not run.
    for (std::size_t i = 0; i < count; ++i) {
        roms[i].path = dir.File("rom" + std::to_string(i) + ".nes");
    }
    return roms;
}

// One ROM gives a script under the very name asked for; from the second part on, the number goes
// before the extension, as in fix-2.crs.
TEST(WriteFixScriptFiles, WritesTheScriptWithCleanPathsInPartsOfWhatAScriptHolds) {
    TempDir dir;
    std::vector<CheckedRom> roms = RomsToFix(dir, 1);
    roms[0].path = dir.File("./rom0.nes");
    FixScriptFiles one = WriteFixScriptFiles(dir.File("fix.crs"), roms, Fixture());
    EXPECT_EQ(one.failure, "");
    EXPECT_EQ(one.written, std::vector<std::string>{dir.File("fix.crs")});
    EXPECT_EQ(one.script.parts.size(), 1u);
    // The line ends on both sides make this match a whole entry: a path still spelled with "./"
    // would not be found.
    EXPECT_NE(
        testing::ReadFileBytes(dir.File("fix.crs")).find("\nOPEN " + dir.File("rom0.nes") + "\n"),
        std::string::npos);

    // Seven entries a ROM (REM, EXPECT, OPEN, three SETs, SAVE): 200 ROMs need two parts.
    FixScriptFiles two = WriteFixScriptFiles(dir.File("fix.crs"), RomsToFix(dir, 200), Fixture());
    EXPECT_EQ(two.failure, "");
    // The folder still holds the script of one part from above. It has no part beyond the new two,
    // so it is written over and nothing is stale.
    ASSERT_EQ(two.written, (std::vector<std::string>{dir.File("fix.crs"), dir.File("fix-2.crs")}));
    EXPECT_EQ(two.script.fixes, 200u);
    for (std::size_t part = 0; part < 2; ++part) {
        EXPECT_EQ(testing::ReadFileBytes(two.written[part]), two.script.parts[part]);
        // Counting line ends counts entries here, as each entry of these scripts ends its own
        // line. 142 ROMs make 142 * 7 + 2 = 996 entries with the two opening remarks, so the other
        // 58 ROMs go to the second part.
        EXPECT_LE(std::count(two.script.parts[part].begin(), two.script.parts[part].end(), '\n'),
                  static_cast<std::ptrdiff_t>(maxScriptEntries));
    }
}

// A shorter script beside the parts of a longer, earlier one would leave a
// folder whose parts come from two checks; the old parts are the user's to remove.
TEST(WriteFixScriptFiles, WritesNothingBesideTheStalePartsOfAnEarlierScript) {
    TempDir dir;
    // This is no head that ReadPartHead accepts, so the parts have to be reported stale even
    // though their text does not show which script they belong to.
    const std::string earlier = "REM an earlier fix script\n";
    for (const char* name : {"fix.crs", "fix-2.crs", "fix-3.crs"}) {
        testing::WriteFileBytes(dir.File(name), earlier);
    }
    FixScriptFiles refused = WriteFixScriptFiles(dir.File("fix.crs"), RomsToFix(dir, 1), Fixture());
    // fix.crs is not listed: the new script has a first part too and would replace it. Only parts
    // numbered past the new script's last one are stale.
    EXPECT_EQ(refused.stale,
              (std::vector<std::string>{dir.File("fix-2.crs"), dir.File("fix-3.crs")}));
    EXPECT_TRUE(refused.written.empty());
    for (const char* name : {"fix.crs", "fix-2.crs", "fix-3.crs"}) {
        EXPECT_EQ(testing::ReadFileBytes(dir.File(name)), earlier) << name;
    }
    // A part of a longer script that is a dangling link is stale too.
    std::filesystem::remove(dir.File("fix-3.crs"));
    std::filesystem::remove(dir.File("fix-2.crs"));
    // The link's target is never made, so a test for existence that follows links would say that
    // nothing is there and miss the part.
    std::filesystem::create_symlink(dir.File("gone"), dir.File("fix-2.crs"));
    EXPECT_EQ(WriteFixScriptFiles(dir.File("fix.crs"), RomsToFix(dir, 1), Fixture()).stale,
              std::vector<std::string>{dir.File("fix-2.crs")});

    // This removes the link itself. With no later part left, the same call that was refused above
    // now goes through and replaces the old fix.crs.
    std::filesystem::remove(dir.File("fix-2.crs"));
    FixScriptFiles written = WriteFixScriptFiles(dir.File("fix.crs"), RomsToFix(dir, 1), Fixture());
    EXPECT_TRUE(written.stale.empty());
    EXPECT_EQ(written.written, std::vector<std::string>{dir.File("fix.crs")});
    EXPECT_EQ(testing::ReadFileBytes(dir.File("fix.crs")), written.script.parts[0]);
}

// Every stale part is found, also past a gap in the numbers: the folder is
// listed, not probed up to the first part missing.
TEST(WriteFixScriptFiles, FindsEveryStalePartPastAnyGap) {
    struct Case {
        std::string name;
        std::size_t earlier;  // ROMs of the earlier script: 142 fit into a part
        std::vector<std::string> removed;
        std::vector<std::string> others;  // files named almost as parts
        std::size_t now;                  // ROMs of the new script
        // Names in rising part order; the result is compared as a list, so the order counts as
        // well.
        std::vector<std::string> stale;
    };
    // 500 ROMs make four parts: three of 142 and one of 74. 200 ROMs make two, so after part 3 is
    // removed only fix-4.crs lies past the new script's end. Among the names that are no part,
    // fix-02.crs has a leading zero, fix-1.crs numbers the part that bears no number, and
    // 99999999999 is more than 32 bits hold.
    const std::vector<Case> cases{
        {"part 2 of 4 removed, then a script of one part",
         500,
         {"fix-2.crs"},
         {},
         1,
         {"fix-3.crs", "fix-4.crs"}},
        {"part 3 of 4 removed", 500, {"fix-3.crs"}, {}, 1, {"fix-2.crs", "fix-4.crs"}},
        {"parts 2 and 3 of 4 removed", 500, {"fix-2.crs", "fix-3.crs"}, {}, 1, {"fix-4.crs"}},
        {"part 3 of 4 removed, then a script of two parts",
         500,
         {"fix-3.crs"},
         {},
         200,
         {"fix-4.crs"}},
        {"part 2 of 4 removed, then a script of four parts", 500, {"fix-2.crs"}, {}, 500, {}},
        {"a part far beyond the others", 1, {}, {"fix-12.crs"}, 1, {"fix-12.crs"}},
        {"names that are no part",
         1,
         {},
         {"fix-02.crs", "fix-1.crs", "fix-5.txt", "fix-x.crs", "fix-5.crs.bak", "fix-5",
          "fix.crs-5", "fix-99999999999.crs", "Fix-5.crs"},
         1,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // The earlier script comes from the writer itself, so the parts left over are real ones
        // with a head of their own.
        ASSERT_EQ(
            WriteFixScriptFiles(dir.File("fix.crs"), RomsToFix(dir, c.earlier), Fixture()).failure,
            "");
        for (const std::string& name : c.removed) {
            std::filesystem::remove(dir.File(name));
        }
        for (const std::string& name : c.others) {
            testing::WriteFileBytes(dir.File(name), "REM not a part\n");
        }
        std::vector<CheckedRom> roms = RomsToFix(dir, c.now);
        // Taken after the removals, the extra files and RomsToFix, so that any difference found
        // later comes from the write under test.
        std::map<std::string, std::string> before = testing::Snapshot(dir.path());

        FixScriptFiles files = WriteFixScriptFiles(dir.File("fix.crs"), roms, Fixture());
        std::vector<std::string> stale;
        for (const std::string& name : c.stale) {
            stale.push_back(dir.File(name));
        }
        EXPECT_EQ(files.stale, stale);
        // Stale parts are not a failure: the text stays empty although nothing was written. A
        // caller has to look at `stale` as well before it takes the script as written.
        EXPECT_EQ(files.failure, "");
        if (!stale.empty()) {
            EXPECT_TRUE(files.written.empty());
            EXPECT_EQ(testing::Snapshot(dir.path()), before) << "written beside stale parts";
        } else {
            EXPECT_EQ(files.written.size(), files.script.parts.size());
            // The lock is looked for by name only here; beside stale parts the snapshot comparison
            // would already show one left behind.
            EXPECT_FALSE(testing::FileExists(dir.File("fix.crs.lock")));
        }
    }
}

// The parts of one check's script, as the folder holds them: the first
// part's check id and count, and whether every part is that check's.
struct PartSet {
    // Empty when the folder has no fix.crs or when its first line is not a head.
    std::optional<PartHead> head;
    std::vector<std::string> texts;
};

// Counts up from fix.crs and stops at the first name missing, so a part past a gap is not seen.
// That is enough for a set written without gaps, which is what the caller compares.
PartSet ReadParts(const TempDir& dir) {
    PartSet set;
    for (std::size_t part = 1;; ++part) {
        std::string name = part == 1 ? "fix.crs" : "fix-" + std::to_string(part) + ".crs";
        if (!testing::FileExists(dir.File(name))) {
            break;
        }
        set.texts.push_back(testing::ReadFileBytes(dir.File(name)));
    }
    if (!set.texts.empty()) {
        // The head is the first line without its line end. A text with no line end is passed
        // whole, as substr takes npos for "up to the end".
        set.head = ReadPartHead(set.texts[0].substr(0, set.texts[0].find('\n')));
    }
    return set;
}

// Two checks write the same script at once, one in three parts and one in
// two: whichever comes last, the folder never holds parts of both.
TEST(WriteFixScriptFiles, TwoChecksAtOnceNeverMixTheirParts) {
    // The records are made once, in a folder of their own, since the rounds only read them; each
    // round then writes into a fresh folder.
    TempDir rom;
    std::vector<CheckedRom> longer = RomsToFix(rom, 300);
    std::vector<CheckedRom> shorter = RomsToFix(rom, 200);
    // How the two threads interleave differs from run to run, so one round would prove little.
    for (int round = 0; round < 100; ++round) {
        SCOPED_TRACE(round);
        TempDir dir;
        std::atomic<int> ready = 0;
        FixScriptFiles first;
        FixScriptFiles second;
        auto write = [&](FixScriptFiles& files, const std::vector<CheckedRom>& roms) {
            // Each thread reports itself and then spins until the other has too. Without this the
            // first could be done before the second has even started, and the two would hardly
            // ever meet.
            ++ready;
            while (ready < 2) {
            }
            files = WriteFixScriptFiles(dir.File("fix.crs"), roms, Fixture());
        };
        // std::thread copies its arguments, so the result and the records are wrapped to reach the
        // lambda as references. Each thread has its own result to write to.
        std::thread a(write, std::ref(first), std::cref(longer));
        std::thread b(write, std::ref(second), std::cref(shorter));
        // Both results may be read only after the joins; before them the threads may still be
        // writing to them.
        a.join();
        b.join();
        // A check that comes after the other may find stale parts: the script of two parts does
        // when fix-3.crs of the longer one is there. That is no failure, so both texts have to be
        // empty in either order.
        EXPECT_EQ(first.failure + second.failure, "");

        PartSet set = ReadParts(dir);
        ASSERT_TRUE(set.head);
        // The first part names the winner: its head holds the part count, which is 3 for one
        // script and 2 for the other, so the two can't be equal.
        const FixScript& winner =
            set.texts[0] == first.script.parts[0] ? first.script : second.script;
        // Comparing the whole lists also catches a third part left beside a script of two.
        EXPECT_EQ(set.texts, winner.parts) << "a script made of two checks' parts";
        EXPECT_FALSE(testing::FileExists(dir.File("fix.crs.lock")));
    }
}

TEST(WriteFixScriptFiles, NeverWritesOverARomAndSaysWhyNot) {
    TempDir dir;
    std::vector<CheckedRom> roms = RomsToFix(dir, 1);
    std::string rom = testing::ReadFileBytes(dir.File("B.nes"));
    FixScriptFiles overRom = WriteFixScriptFiles(dir.File("B.nes"), roms, Fixture());
    // B.nes has both the signature and the name of a ROM, and the signature is what is told. The
    // refusal by name, tested further down, is for files whose signature does not give them away.
    EXPECT_EQ(overRom.failure,
              dir.File("B.nes") + ": Is an iNES ROM, which a fix script never replaces");
    EXPECT_TRUE(overRom.written.empty());
    EXPECT_EQ(testing::ReadFileBytes(dir.File("B.nes")), rom);

    FixScriptFiles noFolder = WriteFixScriptFiles(dir.File("none/fix.crs"), roms, Fixture());
    EXPECT_EQ(noFolder.failure, dir.File("none/fix.crs") + ": No such file or directory");
}

// The EXPECT the check writes is what the runner finds in the ROM it checked
// (also one whose trainer the database hashes last), and in no other file
// where that ROM was.
TEST(WriteFixScriptFiles, ItsEntriesFixTheRomCheckedAndNoOther) {
    for (const std::string& wrong : {RomFile(InesHeader(8, 16, 1, 1), FixtureRomData('B')),
                                     RomFile(InesHeader(1, 1, 0, 0), FixtureRomData('E'))}) {
        TempDir dir;
        // It has the same header as the first ROM of the loop, so in that round only the CRC-32 in
        // EXPECT can tell the two apart.
        const std::string other = RomFile(InesHeader(8, 16, 1, 1), FixtureRomData('A'));
        testing::WriteFileBytes(dir.File("Game.nes"), wrong);
        CheckResult result = CheckRomFile(Fixture(), dir.File("Game.nes"));
        std::vector<CheckedRom> roms{
            {dir.File("Game.nes"), result, true, FixFor(result, HeaderTarget::keep)}};
        ASSERT_EQ(roms[0].result.verdict, Verdict::differs);
        ASSERT_EQ(WriteFixScriptFiles(dir.File("fix.crs"), roms, Fixture()).failure, "");
        // Each run gets a new panel and new prompts, so nothing loaded or answered in one run can
        // help the next.
        auto run = [&] {
            FieldPanel panel;
            testing::ScriptedPrompts prompts;
            return RunScriptFile(panel, prompts, dir.File("fix.crs"));
        };

        // The checked ROM steps aside and another takes its name in capitals. Whether or not the
        // file system takes both names for one, the block has to fail and the other file has to
        // stay as it is.
        std::filesystem::rename(dir.File("Game.nes"), dir.File("Kept.nes"));
        testing::WriteFileBytes(dir.File("GAME.NES"), other);
        EXPECT_EQ(run(), ScriptOutcome::partlyFixed);
        EXPECT_EQ(testing::ReadFileBytes(dir.File("GAME.NES")), other);

        // The other file goes first, so that after the rename the checked ROM is the only one that
        // can answer to the name.
        std::filesystem::remove(dir.File("GAME.NES"));
        std::filesystem::rename(dir.File("Kept.nes"), dir.File("Game.nes"));
        EXPECT_EQ(run(), ScriptOutcome::ranThrough);
        // The file is checked afresh, so this shows that the entries written lead to the header
        // the database wants, not merely that the script ran.
        EXPECT_EQ(CheckRomFile(Fixture(), dir.File("Game.nes")).verdict, Verdict::match);
        EXPECT_EQ(run(), ScriptOutcome::partlyFixed) << "the header it expects is gone";
    }
}

// Only the ROMs a record marks to fix get entries.
TEST(WriteFixScriptFiles, FixesOnlyTheRomsToFix) {
    TempDir dir;
    std::vector<CheckedRom> roms = RomsToFix(dir, 2);
    // The verdict and the fix of this record still say that it differs; toFix alone keeps it out.
    roms[1].toFix = false;
    FixScriptFiles files = WriteFixScriptFiles(dir.File("fix.crs"), roms, Fixture());
    EXPECT_EQ(files.script.fixes, 1u);
    std::string script = testing::ReadFileBytes(dir.File("fix.crs"));
    EXPECT_NE(script.find("OPEN " + roms[0].path), std::string::npos);
    EXPECT_EQ(script.find("OPEN " + roms[1].path), std::string::npos);
}

// What the report lists as a ROM, whatever its signature, and binary data
// under any name are never replaced by a script; an older script is.
TEST(WriteFixScriptFiles, NeverReplacesAFileThatMayBeARom) {
    struct Case {
        std::string name;
        std::string file;
        std::string before;
        std::string refusal;  // after the path; "" when the file is replaced
    };
    const std::string rom = RomFile(InesHeader(8, 16, 1, 1), FixtureRomData('B'));
    // Each refusal has its own ground: broken.nes and notes.NES are kept for their name, whatever
    // they hold and in either case of the extension, and game.crs for its bytes, since neither its
    // name nor its signature is a ROM's.
    for (const Case& c : {
             Case{"a damaged signature", "broken.nes", "XES\x1a" + rom.substr(4),
                  "Has the name of a ROM (.nes), which a fix script never replaces"},
             Case{"a ROM renamed", "game.crs", "NEZ\x1a" + rom.substr(4),
                  "Holds binary data, as a ROM does, which a fix script never replaces"},
             Case{"a text named as a ROM", "notes.NES", "REM not a ROM\r\n",
                  "Has the name of a ROM (.nes), which a fix script never replaces"},
             Case{"an older script", "fix.crs", "REM an older fix script\r\n", ""},
         }) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::vector<CheckedRom> roms = RomsToFix(dir, 1);
        testing::WriteFileBytes(dir.File(c.file), c.before);
        FixScriptFiles files = WriteFixScriptFiles(dir.File(c.file), roms, Fixture());
        if (c.refusal.empty()) {
            EXPECT_EQ(files.failure, "");
            EXPECT_EQ(testing::ReadFileBytes(dir.File(c.file)), files.script.parts[0]);
        } else {
            EXPECT_EQ(files.failure, dir.File(c.file) + ": " + c.refusal);
            EXPECT_TRUE(files.written.empty());
            EXPECT_EQ(testing::ReadFileBytes(dir.File(c.file)), c.before);
        }
    }
}

// A full disk or a file size limit, at once or part way: an older script
// stays byte for byte and the failure says so; no cut script is left.
TEST(WriteFixScriptFiles, AWriteRefusedKeepsTheOlderScriptByteForByte) {
    // It is longer than the new script, so writing in place would show, be it as a tail left over
    // or as text lost.
    const std::string older = "REM an older, longer fix script\r\n" + std::string(9000, 'o');
    for (int refusal : {ENOSPC, EFBIG}) {
        // With 0 not one byte gets through. With 100 the write stops inside the opening remark, so
        // a file already begun has to be cleared away again.
        for (std::uint64_t limit : {0u, 100u}) {
            for (bool existing : {true, false}) {
                SCOPED_TRACE(std::string(existing ? "over an older script, " : "a new script, ") +
                             std::strerror(refusal) + ", after " + std::to_string(limit) +
                             " bytes");
                TempDir dir;
                std::vector<CheckedRom> roms = RomsToFix(dir, 1);
                if (existing) {
                    testing::WriteFileBytes(dir.File("fix.crs"), older);
                }
                auto before = testing::Snapshot(dir.path());
                testing::TestFiles disk;
                disk.writeLimit = limit;
                disk.refusal = refusal;
                FixScriptFiles files =
                    WriteFixScriptFiles(dir.File("fix.crs"), roms, Fixture(), disk);
                // The remark on the old file may appear only where there was one.
                EXPECT_EQ(files.failure, dir.File("fix.crs") + ": " + std::strerror(refusal) +
                                             (existing ? "; the old file is kept as it was" : ""));
                EXPECT_TRUE(files.written.empty());
                // Covers both cases: the older script is unchanged, or no script has appeared, and
                // no half-written file lies beside it.
                EXPECT_EQ(testing::Snapshot(dir.path()), before);
            }
        }
    }
}

// The system's files, but the `failAt`th call of `kind` ("CreateBeside",
// "Rename") fails with `error`.
class FailingFiles final : public FileSystem {
  public:
    // Calls are counted from 1, and only those of `kind`.
    FailingFiles(std::string kind, int failAt, int error)
        : kind_(std::move(kind)), failAt_(failAt), error_(error) {}

    std::unique_ptr<OpenFile> Open(const std::string& path, FileAccess access) override {
        return SystemFiles().Open(path, access);
    }
    std::unique_ptr<OpenFile> OpenIfExists(const std::string& path, FileAccess access) override {
        return SystemFiles().OpenIfExists(path, access);
    }
    bool Exists(const std::string& path) override { return SystemFiles().Exists(path); }
    std::string FinalPath(const std::string& path) override {
        return SystemFiles().FinalPath(path);
    }
    int List(const std::string& folder,
             const std::function<void(std::string_view name, bool folder)>& each) override {
        return SystemFiles().List(folder, each);
    }
    std::unique_ptr<OpenFile> CreateBeside(const std::string& path) override {
        // The count comes before the system's call, so a refused call has created nothing on disk.
        Call("CreateBeside", path);
        return SystemFiles().CreateBeside(path);
    }
    void Rename(const std::string& from, const std::string& to) override {
        // The error names the target, as the failure text is to tell the part and not the new file
        // made beside it.
        Call("Rename", to);
        SystemFiles().Rename(from, to);
    }
    void Move(const std::string& from, const std::string& to) override {
        Call("Move", to);
        SystemFiles().Move(from, to);
    }
    bool MakeFolder(const std::string& path) override { return SystemFiles().MakeFolder(path); }
    bool RemoveEmptyFolder(const std::string& path) override {
        return SystemFiles().RemoveEmptyFolder(path);
    }
    // Removing never fails here, so the writer can clear away its new files after a refusal.
    void Remove(const std::string& path) override { SystemFiles().Remove(path); }
    void SyncFolderOf(const std::string& path) override { SystemFiles().SyncFolderOf(path); }
    NameLimits LimitsIn(const std::string& folder) override {
        return SystemFiles().LimitsIn(folder);
    }

  private:
    void Call(const std::string& kind, const std::string& path) {
        // The kind is compared first, so other calls do not raise the count. With "Rename" and 2,
        // the first rename passes, the second throws, and later ones pass again.
        if (kind == kind_ && ++calls_ == failAt_) {
            throw FileError::FromErrno(path, error_);
        }
    }

    std::string kind_;
    int failAt_;
    int error_;
    // Never set back, so each write under test needs an object of its own.
    int calls_ = 0;
};

// A script of several parts is one set: a part refused leaves every part of
// the older script byte for byte, and no new part beside them.
TEST(WriteFixScriptFiles, APartRefusedKeepsEveryOlderPart) {
    struct Case {
        std::string kind;
        int failAt;
        int error;
        std::string said;  // after the part's path and the reason
    };
    const std::string kept = "; the older script is kept as it was";
    // 300 ROMs make three parts, of 142, 142 and 16. A refusal at the third new file can leave
    // parts 1 and 2 old only if no part is renamed into place before all the new files are made.
    for (const Case& c : {
             Case{"CreateBeside", 1, ENOSPC, kept},
             Case{"CreateBeside", 2, ENOSPC, kept},
             Case{"CreateBeside", 3, EFBIG, kept},
             Case{"Rename", 1, EIO, kept},
         }) {
        SCOPED_TRACE(c.kind + " #" + std::to_string(c.failAt));
        TempDir dir;
        ASSERT_EQ(WriteFixScriptFiles(dir.File("fix.crs"), RomsToFix(dir, 300), Fixture()).failure,
                  "");
        std::vector<CheckedRom> roms = RomsToFix(dir, 300);
        std::map<std::string, std::string> before = testing::Snapshot(dir.path());

        FailingFiles files(c.kind, c.failAt, c.error);
        FixScriptFiles refused = WriteFixScriptFiles(dir.File("fix.crs"), roms, Fixture(), files);
        ASSERT_EQ(refused.script.parts.size(), 3u);
        // The nth call of either kind belongs to the nth part, so failAt also gives the path the
        // failure has to name.
        std::string part = c.failAt == 1 ? "fix.crs" : "fix-" + std::to_string(c.failAt) + ".crs";
        EXPECT_EQ(refused.failure, dir.File(part) + ": " + std::strerror(c.error) + c.said);
        EXPECT_TRUE(refused.written.empty());
        EXPECT_EQ(testing::Snapshot(dir.path()), before) << "a part replaced, or a file left";
    }

    // A rename refused after the first (the system's own fault) cannot be
    // undone: the failure says so, and no new file is left beside the parts.
    TempDir dir;
    ASSERT_EQ(WriteFixScriptFiles(dir.File("fix.crs"), RomsToFix(dir, 300), Fixture()).failure, "");
    std::vector<CheckedRom> roms = RomsToFix(dir, 300);
    std::map<std::string, std::string> before = testing::Snapshot(dir.path());
    // The first rename has already replaced fix.crs when the second is refused, so the folder now
    // holds parts of two scripts.
    FailingFiles files("Rename", 2, EIO);
    FixScriptFiles mixed = WriteFixScriptFiles(dir.File("fix.crs"), roms, Fixture(), files);
    EXPECT_EQ(mixed.failure, dir.File("fix-2.crs") + ": " + std::strerror(EIO) +
                                 "; only the parts before it are new: check again before "
                                 "running any");
    std::map<std::string, std::string> after = testing::Snapshot(dir.path());
    // As many files as before means that the new files for parts 2 and 3 were removed and no lock
    // stayed.
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after.at(dir.File("fix.crs")), mixed.script.parts[0]);
    EXPECT_EQ(after.at(dir.File("fix-2.crs")), before.at(dir.File("fix-2.crs")));
}

// The folder cannot be synced after the renames: every part is in place
// whole, and the failure says that a crash may yet lose it.
TEST(WriteFixScriptFiles, AFolderNotSyncedLeavesTheScriptInPlaceAndSaysSo) {
    struct Case {
        std::size_t roms;
        std::size_t parts;
        std::string said;
    };
    for (const Case& c : {
             Case{1, 1, "; the new file is in place whole"},
             Case{300, 3, "; the new script is in place whole"},
         }) {
        SCOPED_TRACE(std::to_string(c.parts) + " parts");
        TempDir dir;
        std::vector<CheckedRom> roms = RomsToFix(dir, c.roms);
        testing::TestFiles disk;
        disk.refusal = EIO;
        disk.refused = {"SyncFolderOf"};
        FixScriptFiles files = WriteFixScriptFiles(dir.File("fix.crs"), roms, Fixture(), disk);
        // The first part's path is named even for a script of three parts, since the fault
        // concerns the folder and not one of them.
        EXPECT_EQ(files.failure, dir.File("fix.crs") + ": " + std::strerror(EIO) + c.said);
        // A failure text does not mean that nothing was written: `inPlace` tells this case from
        // those where the old script was kept.
        EXPECT_TRUE(files.inPlace);
        ASSERT_EQ(files.script.parts.size(), c.parts);
        for (std::size_t part = 0; part < c.parts; ++part) {
            std::string name = part == 0 ? "fix.crs" : "fix-" + std::to_string(part + 1) + ".crs";
            EXPECT_EQ(testing::ReadFileBytes(dir.File(name)), files.script.parts[part]);
        }
    }
}

// Root writing a fix script where someone planted a link, also a dangling
// one: the link is replaced, and what it leads to is never written or made.
TEST(WriteFixScriptFiles, ReplacesAPlantedLinkAndNeverWhatItLeadsTo) {
    for (bool targetExists : {true, false}) {
        SCOPED_TRACE(targetExists ? "a link to a file" : "a dangling link");
        // The link's target lies in a second folder, so a snapshot of that folder shows anything
        // written through the link.
        TempDir dir, elsewhere;
        std::vector<CheckedRom> roms = RomsToFix(dir, 1);
        std::map<std::string, std::string> untouched;
        if (targetExists) {
            testing::WriteFileBytes(elsewhere.File("precious"), "someone else's file");
            untouched[elsewhere.File("precious")] = "someone else's file";
        }
        std::filesystem::create_symlink(elsewhere.File("precious"), dir.File("fix.crs"));
        FixScriptFiles files = WriteFixScriptFiles(dir.File("fix.crs"), roms, Fixture());
        EXPECT_EQ(files.failure, "");
        // is_symlink looks at the name itself and does not follow it, so this tells a replaced
        // link from one written through.
        EXPECT_FALSE(std::filesystem::is_symlink(dir.File("fix.crs")));
        EXPECT_EQ(testing::ReadFileBytes(dir.File("fix.crs")), files.script.parts[0]);
        // For the dangling link `untouched` is empty, so this also fails if the target was
        // created.
        EXPECT_EQ(testing::Snapshot(elsewhere.path()), untouched);
    }
}

}  // namespace
}  // namespace ombrix
