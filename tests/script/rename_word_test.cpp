// RENAME gives a file a new name and never takes one another file has: the
// whole folder compared after each run, names and bytes, and a dry run ends
// as the real run and sees the names the real run leaves.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/dry_run.h"
#include "panel/field_panel.h"
#include "script/run_script.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/temp_dir.h"

namespace ombrix {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// The length is passed because the bytes contain zeros; without it the string would end at the
// first one, after seven bytes. The layout is PRG 2, CHR 1 and vertical mirroring in byte 6.
const std::string header("NES\x1a\x02\x01\x01\x00\0\0\0\0\0\0\0\0", 16);
const std::string data = "0123456789abcdefghijklmnopqrstuvwxyz";
// Built from the two constants above, which must stay ahead of it: namespace-scope objects in one
// file are initialised from top to bottom.
const std::string game = header + data;
// EXPECT of game.nes: its header and the CRC-32 of `data`.
const std::string expectGame = "EXPECT game.nes 4E45531A020101000000000000000000 FDB5537D";

// Names are relative to the folder of a run, since the same files are laid out in a real and a dry
// folder. Callers add the folder themselves where they compare with a snapshot.
std::map<std::string, std::string> Fixture() {
    return {
        {"game.nes", game},
        {"other.nes", "another ROM"},
        {"sub/kept.txt", "a file in a folder"},
    };
}

// What one run gave back: its outcome, and the lines its explain and describe callbacks received,
// in order.
struct RenameRun {
    ScriptOutcome outcome;
    std::vector<std::string> reasons;
    std::vector<std::string> described;
};

// Names and bytes as the dry run sees them, for the names the real run left.
std::map<std::string, std::string> ThroughDryRun(DryRun& dryRun, const TempDir& dir,
                                                 const std::map<std::string, std::string>& names) {
    std::map<std::string, std::string> seen;
    for (const auto& [name, bytes] : names) {
        // A name may be absolute or relative to the folder; one that already begins with the
        // folder's path is used as it is.
        std::string path = name.substr(0, dir.path().size()) == dir.path() ? name : dir.File(name);
        // Folders and links are left out of the result, because only file contents are read
        // through the dry run. This looks at the disk, which a dry run leaves alone.
        if (fs::is_directory(path) || fs::is_symlink(path)) {
            continue;
        }
        // Asks the dry run and not the disk, so a file renamed earlier in the script is found
        // under its new name. A missing one gets the same "(gone)" mark the case tables use, which
        // lets the caller compare whole maps.
        std::unique_ptr<OpenFile> file = dryRun.OpenIfExists(path, FileAccess::read);
        if (!file) {
            seen[name] = "(gone)";
            continue;
        }
        std::string read(file->size(), '\0');
        file->ReadAt(0, {reinterpret_cast<std::uint8_t*>(read.data()), read.size()});
        seen[name] = read;
    }
    return seen;
}

// Each case runs twice, for real and dry, in folders of their own. The real folder is compared
// with the expected files, the dry run must end the same way and see the same names, and its
// folder must be unchanged.
TEST(RenameWord, RenamesOnlyToAFreeName) {
    struct Case {
        const char* name;
        std::vector<std::string> entries;
        // Matched as a part of the message, because the full text can contain the path of a
        // temporary folder.
        std::string reason;  // "" when the run goes through
        // The fixture's files afterwards by name; "(gone)" for one no longer there.
        std::map<std::string, std::string> after;
    };
    const std::string& expect = expectGame;
    // Byte 6 shows what the later entries did. SET MAP 4 turns its 01 into 41, keeping the
    // mirroring bit. After REMOVEHEADER and ADDHEADER it is 0, since the script sets no mirroring;
    // that zero is written as std::string(1, '\0') because adding "\0" would append nothing. An
    // empty `after` means the fixture is left exactly as it was.
    const Case cases[] = {
        {"to a name with blanks, its letter case kept",
         {"RENAME game.nes -> Super Game (Rev 1) [!].nes"},
         "",
         {{"game.nes", "(gone)"}, {"Super Game (Rev 1) [!].nes", game}}},
        {"into another folder",
         {"RENAME game.nes -> sub/game.nes"},
         "",
         {{"game.nes", "(gone)"}, {"sub/game.nes", game}}},
        {"in letter case alone, which is no other file",
         {"RENAME game.nes -> GAME.nes"},
         "",
         {{"game.nes", "(gone)"}, {"GAME.nes", game}}},
        {"never over another file",
         {"RENAME game.nes -> other.nes"},
         "other.nes: Another file has this name, and a rename never replaces a file",
         {}},
        {"never over a folder", {"RENAME game.nes -> sub"}, "Another file has this name", {}},
        {"never a symbolic link", {"RENAME link.nes -> moved.nes"}, "Is a symbolic link", {}},
        {"no folder is made", {"RENAME game.nes -> new/game.nes"}, "No such file or directory", {}},
        {"a missing file", {"RENAME missing.nes -> found.nes"}, "No such file or directory", {}},
        {"a folder is not renamed", {"RENAME sub -> folder"}, "Is a directory", {}},
        {"without the arrow", {"RENAME game.nes other name.nes"}, "the arrow once", {}},
        {"with the arrow twice", {"RENAME game.nes -> a -> b.nes"}, "the arrow once", {}},
        {"without a new name", {"RENAME game.nes -> "}, "the arrow once", {}},
        // A block's later entries name the file by its new name; the old one is gone.
        {"bound by EXPECT, then written under the new name",
         {expect, "RENAME game.nes -> Game (Rev 1).nes", "OPEN Game (Rev 1).nes", "SET MAP 4",
          "SAVE Game (Rev 1).nes"},
         "",
         {{"game.nes", "(gone)"},
          {"Game (Rev 1).nes", header.substr(0, 6) + "\x41" + header.substr(7) + data}}},
        {"bound by EXPECT, the old name is gone",
         {expect, "RENAME game.nes -> new.nes", "OPEN game.nes"},
         "GAME.NES: No such file or directory",
         {{"game.nes", "(gone)"}, {"new.nes", game}}},
        {"bound by EXPECT of another ROM",
         {"EXPECT game.nes 4E45531A020101000000000000000000 00000000",
          "RENAME game.nes -> new.nes"},
         "the CRC-32 of its data is FDB5537D",
         {}},
        // The file a header was taken off or given is a new one, which the rename must find.
        {"after REMOVEHEADER",
         {expect, "REMOVEHEADER game.nes", "RENAME game.nes -> game.unh"},
         "",
         {{"game.nes", "(gone)"}, {"game.unh", data}}},
        {"after ADDHEADER",
         {"REMOVEHEADER game.nes", "SET PRG 2", "SET CHR 1", "ADDHEADER game.nes",
          "RENAME game.nes -> Game.nes"},
         "",
         {{"game.nes", "(gone)"},
          {"Game.nes", header.substr(0, 6) + std::string(1, '\0') + header.substr(7) + data}}},
        {"a file renamed back and forth",
         {"RENAME game.nes -> a.nes", "RENAME a.nes -> game.nes"},
         "",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir realDir;
        TempDir dryDir;
        FieldPanel panel;
        testing::ScriptedPrompts prompts;
        // Lays out the folder and runs the entries in it. A null `dryRun` makes the run real; both
        // kinds go through the same setup and options, so a difference in the result comes from
        // the mode.
        auto run = [&](const TempDir& dir, DryRun* dryRun) {
            // The folder must exist before the fixture is written, since one of its files lies
            // inside it.
            fs::create_directories(dir.File("sub"));
            for (const auto& [name, bytes] : Fixture()) {
                testing::WriteFileBytes(dir.File(name), bytes);
            }
            // The link's target is relative, so in either folder it points at that folder's own
            // game.nes.
            fs::create_symlink("game.nes", dir.File("link.nes"));
            RenameRun result;
            RunOptions options{
                .explain = [&](const std::string& why) { result.reasons.push_back(why); },
                .dryRun = dryRun,
                .describe = [&](const std::string& line) { result.described.push_back(line); }};
            result.outcome = RunScriptLines(panel, prompts, c.entries, dir.path(), options);
            return result;
        };
        RenameRun real = run(realDir, nullptr);
        // Declared out here and not inside the lambda because it is queried after the run, when
        // ThroughDryRun asks it which names exist.
        DryRun dryRun;
        RenameRun dry = run(dryDir, &dryRun);

        EXPECT_EQ(real.outcome,
                  c.reason.empty() ? ScriptOutcome::ranThrough : ScriptOutcome::halted);
        // A halted run explains itself exactly once and a finished one not at all. This must be an
        // ASSERT, as reasons[0] is read below.
        ASSERT_EQ(real.reasons.size(), c.reason.empty() ? 0u : 1u);
        if (!c.reason.empty()) {
            EXPECT_NE(real.reasons[0].find(c.reason), std::string::npos) << real.reasons[0];
        }
        // Starts from the full fixture with absolute names, as Snapshot gives them, and then
        // applies the case: for a rename to GAME.nes the old key is erased and the new one added.
        // Files a case does not mention are therefore checked to be unchanged.
        std::map<std::string, std::string> expected;
        for (const auto& [name, bytes] : Fixture()) {
            expected[realDir.File(name)] = bytes;
        }
        expected[realDir.File("sub")] = "(folder)";
        // Whatever Snapshot holds for the link is replaced by the same empty text below, so it
        // does not matter that its target may have moved away.
        expected[realDir.File("link.nes")] = "";
        for (const auto& [name, bytes] : c.after) {
            if (bytes == "(gone)") {
                expected.erase(realDir.File(name));
            } else {
                expected[realDir.File(name)] = bytes;
            }
        }
        std::map<std::string, std::string> left = testing::Snapshot(realDir.path());
        left[realDir.File("link.nes")] = "";  // a link is compared by its name alone
        EXPECT_EQ(left, expected);

        EXPECT_EQ(dry.outcome, real.outcome);
        EXPECT_EQ(dry.reasons.size(), real.reasons.size());
        if (!dry.reasons.empty() && !real.reasons.empty()) {
            // Only the part from the last ": " on is compared, because what stands before it can
            // name the run's own folder. A reason without ": " would make substr throw, so
            // messages have to keep that form.
            EXPECT_EQ(dry.reasons[0].substr(dry.reasons[0].rfind(": ")),
                      real.reasons[0].substr(real.reasons[0].rfind(": ")));
        }
        std::map<std::string, std::string> dryExpected;
        for (const auto& [name, bytes] : Fixture()) {
            dryExpected[name] = bytes;
        }
        // Unlike in `expected`, "(gone)" stays here as a value: ThroughDryRun is given these keys
        // and must report the old name as gone, not merely leave it out.
        for (const auto& [name, bytes] : c.after) {
            dryExpected[name] = bytes;
        }
        EXPECT_EQ(ThroughDryRun(dryRun, dryDir, dryExpected), dryExpected)
            << "the dry run sees other names than the run leaves";
        // No case is applied here: whatever the entries asked for, the dry folder must still hold
        // the plain fixture.
        std::map<std::string, std::string> untouched;
        for (const auto& [name, bytes] : Fixture()) {
            untouched[dryDir.File(name)] = bytes;
        }
        untouched[dryDir.File("sub")] = "(folder)";
        untouched[dryDir.File("link.nes")] = "";
        std::map<std::string, std::string> dryLeft = testing::Snapshot(dryDir.path());
        dryLeft[dryDir.File("link.nes")] = "";
        EXPECT_EQ(dryLeft, untouched) << "the dry run renamed";
    }
}

TEST(RenameWord, ADryRunSaysWhatItWouldRename) {
    TempDir dir;
    // A rename makes no folder, so the one the second entry moves into has to be there.
    fs::create_directories(dir.File("sub"));
    testing::WriteFileBytes(dir.File("game.nes"), game);
    FieldPanel panel;
    testing::ScriptedPrompts prompts;
    DryRun dryRun;
    std::vector<std::string> described;
    RunOptions options{.dryRun = &dryRun,
                       .describe = [&](const std::string& line) { described.push_back(line); }};
    // The second entry uses the name the first one gives. Game.nes exists only inside the dry run,
    // so this goes through only if the dry run remembers its own renames.
    EXPECT_EQ(RunScriptLines(panel, prompts,
                             {"RENAME game.nes -> Game.nes", "RENAME Game.nes -> sub/Game.nes"},
                             dir.path(), options),
              ScriptOutcome::ranThrough);
    std::string d = dir.path();
    // A new name in the same folder is described as "renames", one in another folder as "moves".
    // Entries are counted from 1, and both paths are given in full.
    EXPECT_EQ(described, (std::vector<std::string>{
                             "entry 1, RENAME game.nes -> Game.nes: renames " + d +
                                 "/game.nes to " + d + "/Game.nes",
                             "entry 2, RENAME Game.nes -> sub/Game.nes: moves " + d +
                                 "/Game.nes to " + d + "/sub/Game.nes",
                         }));
}

// A copy is not a rename: a file system is never crossed, where the machine has two.
TEST(RenameWord, NeverCrossesAFileSystem) {
    TempDir dir;
    struct stat here {};
    struct stat shm {};
    // Two paths lie on one file system when their device numbers are equal. The test needs two
    // different ones, so it is skipped where /dev/shm is absent or shares the device.
    if (::stat(dir.path().c_str(), &here) != 0 || ::stat("/dev/shm", &shm) != 0 ||
        here.st_dev == shm.st_dev) {
        GTEST_SKIP() << "no second file system at /dev/shm";
    }
    // Made only after the check above, when /dev/shm is known to exist.
    TempDir other("/dev/shm");
    testing::WriteFileBytes(dir.File("game.nes"), game);
    // Both modes can use the same two folders in turn because the rename is refused in each, which
    // leaves nothing to set up again.
    for (bool dry : {false, true}) {
        SCOPED_TRACE(dry ? "dry run" : "run");
        FieldPanel panel;
        testing::ScriptedPrompts prompts;
        DryRun dryRun;
        std::vector<std::string> reasons;
        RunOptions options{.explain = [&](const std::string& why) { reasons.push_back(why); },
                           .dryRun = dry ? &dryRun : nullptr};
        // The new name is an absolute path, since the other file system cannot be reached by a
        // name inside the script's folder.
        EXPECT_EQ(RunScriptLines(panel, prompts, {"RENAME game.nes -> " + other.File("game.nes")},
                                 dir.path(), options),
                  ScriptOutcome::halted);
        ASSERT_EQ(reasons.size(), 1u);
        EXPECT_NE(reasons[0].find("on another file system than " + dir.File("game.nes") +
                                  ": a copy is not a rename"),
                  std::string::npos)
            << reasons[0];
        // The source is still whole and the target absent, so the refusal came without a copy or a
        // removal half done.
        EXPECT_EQ(testing::ReadFileBytes(dir.File("game.nes")), game);
        EXPECT_FALSE(fs::exists(other.File("game.nes")));
    }
}

}  // namespace
}  // namespace ombrix
