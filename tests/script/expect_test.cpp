// EXPECT binds the entries after it to the ROM a fix was made from: a file
// that is not that ROM (renamed, deleted, changed, a case twin, swapped in
// between) halts the run before anything is written.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/dry_run.h"
#include "core/failure.h"
#include "panel/field_panel.h"
#include "script/expect_entry.h"
#include "script/run_script.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/temp_dir.h"

namespace ombrix {
namespace {

namespace fs = std::filesystem;
using testing::MessageCall;
using testing::PromptCall;
using testing::ScriptedPrompts;
using testing::TempDir;

// Data with known CRC-32s (the standard check values), so that no test
// computes what it checks.
const std::string headerA = std::string("NES\x1a\x01\x01\x01\x00", 8) + std::string(8, '\0');
// The data begins at byte 16, and the CRC-32 covers just these nine characters, not the header.
const std::string gameA = headerA + "123456789";  // data CRC-32 CBF43926
// The last two words of an EXPECT entry: 32 hexadecimal digits for the 16 header bytes, then 8 for
// the CRC-32 of the data.
const std::string expectA = "4E45531A010101000000000000000000 CBF43926";
// Differs from game A in the header as well as in the data, so a swapped file can be told by its
// bytes in the snapshots.
const std::string gameB = std::string("NES\x1a\x02\x01\x40\x00", 8) + std::string(8, '\0') +
                          "The quick brown fox jumps over the lazy dog";  // 414FA339
// A's fix: mapper 4 into byte 6.
const std::string fixedA = std::string("NES\x1a\x01\x01\x41\x00", 8) + gameA.substr(8);
// The first 16 bytes of fixedA in hexadecimal, for the HEADER entries. Their cases expect fixedA
// as the result, so the two have to be changed together.
const std::string fixedHex = "4E45531A010141000000000000000000";

// The cases count on this order. The entries are 1 EXPECT, 2 OPEN, 3 SET and 4 SAVE, and the ROM
// is opened by EXPECT first, by OPEN second and by SAVE third, while SET opens nothing. A swap at
// open 3 therefore halts the run at entry 4.
const std::string block =
    "EXPECT r/Zelda.nes " + expectA + "\nOPEN r/Zelda.nes\nSET MAP 4\nSAVE r/Zelda.nes\n";

// The one prompt a halted run shows. Entries count from 1, and the text has to match to the
// character, with its carriage return and the two blanks after "Line".
PromptCall HaltedAt(int entry) {
    return MessageCall("Script error, execution halted.\rLine  " + std::to_string(entry),
                       "Script Error", MessageIcon::critical, MessageButtons::ok);
}

// The system's files, but before the open numbered `swapAt` (counting the
// opens of every kind of `path`) `swap` runs: another file takes its place.
class SwappingFiles final : public FileSystem {
  public:
    // path is compared as plain text, so it must be spelled as the run will open it: the full path
    // with the file's real case. An open under another spelling does not count.
    SwappingFiles(std::string path, int swapAt, std::function<void()> swap)
        : path_(std::move(path)), swapAt_(swapAt), swap_(std::move(swap)) {}

    // The swap has to come before the call is passed on, so that this very open already gets the
    // file that took the place.
    std::unique_ptr<OpenFile> Open(const std::string& path, FileAccess access) override {
        Opening(path);
        return SystemFiles().Open(path, access);
    }
    // Counted together with Open, since an entry may use either to reach the ROM; a swap point is
    // a number over both.
    std::unique_ptr<OpenFile> OpenIfExists(const std::string& path, FileAccess access) override {
        Opening(path);
        return SystemFiles().OpenIfExists(path, access);
    }
    // Looking at a file does not count as opening it. The swap points in the cases would shift if
    // this or the calls below moved the counter.
    bool Exists(const std::string& path) override { return SystemFiles().Exists(path); }
    std::string FinalPath(const std::string& path) override {
        return SystemFiles().FinalPath(path);
    }
    int List(const std::string& folder,
             const std::function<void(std::string_view name, bool folder)>& each) override {
        return SystemFiles().List(folder, each);
    }
    std::unique_ptr<OpenFile> CreateBeside(const std::string& path) override {
        return SystemFiles().CreateBeside(path);
    }
    void Rename(const std::string& from, const std::string& to) override {
        SystemFiles().Rename(from, to);
    }
    void Move(const std::string& from, const std::string& to) override {
        SystemFiles().Move(from, to);
    }
    bool MakeFolder(const std::string& path) override { return SystemFiles().MakeFolder(path); }
    bool RemoveEmptyFolder(const std::string& path) override {
        return SystemFiles().RemoveEmptyFolder(path);
    }
    void Remove(const std::string& path) override { SystemFiles().Remove(path); }
    void SyncFolderOf(const std::string& path) override { SystemFiles().SyncFolderOf(path); }
    NameLimits LimitsIn(const std::string& folder) override {
        return SystemFiles().LimitsIn(folder);
    }

  private:
    void Opening(const std::string& path) {
        // The counter moves only for the watched path, as && stops before the increment for
        // others. It passes swapAt_ once, so the swap runs at most once; with swapAt_ 0 it never
        // runs, because the first open already makes the count 1.
        if (path == path_ && ++opens_ == swapAt_) {
            swap_();
        }
    }

    std::string path_;
    int swapAt_;
    std::function<void()> swap_;
    int opens_ = 0;
};

struct Outcome {
    ScriptOutcome outcome;
    std::vector<PromptCall> calls;
    std::vector<std::string> reasons;
    std::vector<std::string> described;
};

// Each entry in script, the last one too, must end in a line feed, since the loop steps over one
// after every entry. Names in the entries are taken relative to dir. Without dryRun the run is
// real; files may be null when a test needs no swap.
Outcome RunEntries(const TempDir& dir, const std::string& script, FileSystem* files,
                   DryRun* dryRun = nullptr) {
    FieldPanel panel;
    ScriptedPrompts prompts;
    Outcome run;
    // The callbacks hold run by reference, which is sound as the options are used only within this
    // function.
    RunOptions options{.explain = [&](const std::string& why) { run.reasons.push_back(why); },
                       .dryRun = dryRun,
                       .describe = [&](const std::string& line) { run.described.push_back(line); },
                       .files = files};
    std::vector<std::string> entries;
    for (std::size_t start = 0; start < script.size();) {
        std::size_t end = script.find('\n', start);
        entries.push_back(script.substr(start, end - start));
        start = end + 1;
    }
    run.outcome = RunScriptLines(panel, prompts, entries, dir.path(), options);
    run.calls = prompts.calls;
    return run;
}

// One way in which the ROM can change between the check that led to the script and the writes of
// the script, with the result the run must have.
struct Case {
    std::string name;
    // Runs after both files are written and before the run starts; null leaves them as they are.
    std::function<void(const TempDir&)> before;  // after the check, before the run
    int swapAt;                                  // 0: nothing is swapped in
    std::string script;
    int haltedAt;        // 0: the run goes through
    // Starts with a path relative to the temporary folder, because the test puts the folder's path
    // in front of the whole text. It may be just the beginning of the explanation, as it is
    // searched for and not compared.
    std::string reason;  // what the explanation holds
    // Every file that must be there after a real run, by relative name. A file left over or
    // missing fails the case, so temporary files of a write are caught too.
    std::map<std::string, std::string> after;
    // What happens at open `swapAt`; the twin takes the ROM's name unless given.
    std::function<void(const TempDir&)> swap = nullptr;
};

std::vector<Case> Cases() {
    // The inner lambda captures copies, since it is called long after these parameters are gone.
    // The two helpers below do the same.
    auto rename = [](std::string from, std::string to) {
        return [=](const TempDir& dir) { fs::rename(dir.File(from), dir.File(to)); };
    };
    auto remove = [](std::vector<std::string> names) {
        return [=](const TempDir& dir) {
            for (const std::string& name : names) {
                fs::remove(dir.File(name));
            }
        };
    };
    auto write = [](std::string name, std::string bytes) {
        return [=](const TempDir& dir) { testing::WriteFileBytes(dir.File(name), bytes); };
    };
    // The last data byte goes from 9 to 8: size and header stay as they were, so only the CRC-32
    // can tell the difference.
    std::string changedData = gameA;
    changedData.back() = '8';
    std::string otherDump = gameA;
    otherDump[7] = 1;  // byte 7, which OPEN and SAVE keep
    const std::string notTheRom = ": not the ROM this entry was made for: ";
    // For another file under the name. The next text is for the same file with other content, so
    // the cases also check that the run tells the two apart.
    const std::string swapped =
        ": not the file that EXPECT checked: it was replaced or renamed since";
    const std::string changedInPlace =
        ": changed since EXPECT checked it: its size or times are no "
        "longer those EXPECT saw or this block's own last write left";
    // Where neither r/Zelda.nes nor another spelling of it is left, the reasons name r/ZELDA.NES,
    // the upper-cased form that a new file would get. The cases that go on after a write of their
    // own show that such a write does not count as a change from outside.
    return {
        {"the ROM as it was checked",
         nullptr,
         0,
         block,
         0,
         "",
         {{"r/Zelda.nes", fixedA}, {"r/ZELDA.NES", gameB}}},
        {"the ROM renamed away while a case twin is there",
         rename("r/Zelda.nes", "r/Other.nes"),
         0,
         block,
         1,
         "r/ZELDA.NES" + notTheRom +
             "its header is 4E 45 53 1A 02 01 40 00 00 00 00 00 00 00 00 00, not 4E 45 53 1A "
             "01 01 01 00 00 00 00 00 00 00 00 00",
         {{"r/Other.nes", gameA}, {"r/ZELDA.NES", gameB}}},
        {"the ROM deleted while a case twin is there",
         remove({"r/Zelda.nes"}),
         0,
         block,
         1,
         "r/ZELDA.NES" + notTheRom,
         {{"r/ZELDA.NES", gameB}}},
        {"the ROM and its twin deleted",
         remove({"r/Zelda.nes", "r/ZELDA.NES"}),
         0,
         block,
         1,
         "r/ZELDA.NES: No such file or directory",
         {}},
        {"the ROM renamed in case alone: the fix follows it",
         [](const TempDir& dir) {
             // With the twin gone, zelda.NES is the one file that matches the name in any case, so
             // the entries find it and EXPECT accepts it by its content.
             fs::remove(dir.File("r/ZELDA.NES"));
             fs::rename(dir.File("r/Zelda.nes"), dir.File("r/zelda.NES"));
         },
         0,
         block,
         0,
         "",
         {{"r/zelda.NES", fixedA}}},
        {"one byte of the data changed",
         write("r/Zelda.nes", changedData),
         0,
         block,
         1,
         "r/Zelda.nes" + notTheRom + "the CRC-32 of its data is BCF309B0, not CBF43926",
         {{"r/Zelda.nes", changedData}, {"r/ZELDA.NES", gameB}}},
        {"another dump: the header differs",
         write("r/Zelda.nes", otherDump),
         0,
         block,
         1,
         "r/Zelda.nes" + notTheRom + "its header is 4E 45 53 1A 01 01 01 01",
         {{"r/Zelda.nes", otherDump}, {"r/ZELDA.NES", gameB}}},
        {"a shorter file",
         write("r/Zelda.nes", "NES\x1a"),
         0,
         block,
         1,
         "r/Zelda.nes" + notTheRom + "its header is 4E 45 53 1A, not",
         {{"r/Zelda.nes", "NES\x1a"}, {"r/ZELDA.NES", gameB}}},
        {"the twin swapped in between EXPECT and OPEN",
         nullptr,
         2,
         block,
         2,
         "r/Zelda.nes" + swapped,
         {{"r/Zelda.nes", gameB}}},
        {"the twin swapped in between OPEN and SAVE",
         nullptr,
         3,
         block,
         4,
         "r/Zelda.nes" + swapped,
         {{"r/Zelda.nes", gameB}}},
        {"the ROM and its twin deleted between OPEN and SAVE: nothing is created",
         nullptr,
         3,
         block,
         4,
         "r/ZELDA.NES" + swapped,
         {},
         remove({"r/Zelda.nes", "r/ZELDA.NES"})},
        {"truncated in place between EXPECT and SAVE: nothing is written into it",
         nullptr,
         3,
         block,
         4,
         "r/Zelda.nes" + changedInPlace,
         {{"r/Zelda.nes", ""}, {"r/ZELDA.NES", gameB}},
         [](const TempDir& dir) { fs::resize_file(dir.File("r/Zelda.nes"), 0); }},
        {"rewritten in place, the same size, between EXPECT and SAVE",
         nullptr,
         3,
         block,
         4,
         "r/Zelda.nes" + changedInPlace,
         {{"r/Zelda.nes", changedData}, {"r/ZELDA.NES", gameB}},
         [=](const TempDir& dir) {
             // Writes into the same file and keeps its size of 25 bytes, so neither a changed
             // identity nor a changed size gives it away; only the times are left to show it.
             testing::WriteFileBytes(dir.File("r/Zelda.nes"), changedData);
             // As a write a clock tick later: one within EXPECT's tick keeps
             // the times, which no stamp can tell.
             fs::last_write_time(
                 dir.File("r/Zelda.nes"),
                 fs::last_write_time(dir.File("r/Zelda.nes")) + std::chrono::seconds(1));
         }},
        {"grown in place between EXPECT and OPEN",
         nullptr,
         2,
         block,
         2,
         "r/Zelda.nes" + changedInPlace,
         {{"r/Zelda.nes", gameA + "more"}, {"r/ZELDA.NES", gameB}},
         write("r/Zelda.nes", gameA + "more")},
        {"the block's own write binds the entries after it",
         nullptr,
         0,
         block + "CLEAN r/Zelda.nes\nOPEN r/Zelda.nes\nSAVE r/Zelda.nes\n",
         0,
         "",
         {{"r/Zelda.nes", fixedA}, {"r/ZELDA.NES", gameB}}},
        {"HEADER after EXPECT writes the ROM checked",
         nullptr,
         0,
         "EXPECT r/Zelda.nes " + expectA + "\nHEADER r/Zelda.nes " + fixedHex + "\n",
         0,
         "",
         {{"r/Zelda.nes", fixedA}, {"r/ZELDA.NES", gameB}}},
        {"the twin swapped in between EXPECT and HEADER",
         nullptr,
         2,
         "EXPECT r/Zelda.nes " + expectA + "\nHEADER r/Zelda.nes " + fixedHex + "\n",
         2,
         "r/Zelda.nes" + swapped,
         {{"r/Zelda.nes", gameB}}},
        {"REMOVEHEADER after EXPECT takes the header off the ROM checked",
         nullptr,
         0,
         "EXPECT r/Zelda.nes " + expectA + "\nREMOVEHEADER r/Zelda.nes\n",
         0,
         "",
         {{"r/Zelda.nes", gameA.substr(16)}, {"r/ZELDA.NES", gameB}}},
        {"the twin swapped in between EXPECT and REMOVEHEADER",
         nullptr,
         2,
         "EXPECT r/Zelda.nes " + expectA + "\nREMOVEHEADER r/Zelda.nes\n",
         2,
         "r/Zelda.nes" + swapped,
         {{"r/Zelda.nes", gameB}}},
        {"a later entry spelled as the twin",
         nullptr,
         0,
         "EXPECT r/Zelda.nes " + expectA + "\nOPEN r/Zelda.nes\nSAVE r/ZELDA.NES\n",
         3,
         "r/ZELDA.NES" + swapped,
         {{"r/Zelda.nes", gameA}, {"r/ZELDA.NES", gameB}}},
        {"the next EXPECT binds its own file in place of the last",
         nullptr,
         0,
         "EXPECT r/Zelda.nes " + expectA +
             "\nEXPECT r/ZELDA.NES 4E45531A020140000000000000000000 414fa339\nOPEN "
             "r/ZELDA.NES\nSAVE r/ZELDA.NES\nSAVE r/Zelda.nes\n",
         5,
         "r/Zelda.nes" + swapped,
         {{"r/Zelda.nes", gameA}, {"r/ZELDA.NES", gameB}}},
    };
}

// Each case gets a folder holding the ROM and a twin whose name differs only in case, so the file
// system under the temporary folder must tell the two names apart.
TEST(Expect, HaltsTheRunBeforeAnyWriteUnlessTheFileIsTheOneChecked) {
    for (bool dry : {false, true}) {
        for (const Case& c : Cases()) {
            if (dry && c.swapAt != 0) {
                continue;  // a dry run opens the real files, not those of the seam
            }
            SCOPED_TRACE(c.name + (dry ? " (dry run)" : ""));
            TempDir dir;
            fs::create_directory(dir.File("r"));
            testing::WriteFileBytes(dir.File("r/Zelda.nes"), gameA);
            testing::WriteFileBytes(dir.File("r/ZELDA.NES"), gameB);
            if (c.before) {
                c.before(dir);
            }
            // Taken after the case's own change, as a dry run must leave the folder as it found
            // it, not as it was first set up.
            std::map<std::string, std::string> untouched = testing::Snapshot(dir.path());
            // Without a swap of its own, a case renames the twin over the ROM. The rename replaces
            // the target, so afterwards r/Zelda.nes holds game B and r/ZELDA.NES is gone, which is
            // what those cases list.
            SwappingFiles files(dir.File("r/Zelda.nes"), c.swapAt, [&] {
                if (c.swap) {
                    c.swap(dir);
                } else {
                    fs::rename(dir.File("r/ZELDA.NES"), dir.File("r/Zelda.nes"));
                }
            });
            DryRun dryRun;
            // A dry run gets the seam too, but the cases that reach this point dry have swapAt 0,
            // so it would change nothing.
            Outcome run = RunEntries(dir, c.script, &files, dry ? &dryRun : nullptr);

            if (c.haltedAt == 0) {
                EXPECT_EQ(run.outcome, ScriptOutcome::ranThrough);
                EXPECT_EQ(run.reasons, std::vector<std::string>{});
            } else {
                EXPECT_EQ(run.outcome, ScriptOutcome::halted);
                EXPECT_EQ(run.calls, std::vector<PromptCall>{HaltedAt(c.haltedAt)});
                // Must hold before the first reason is read. As an ASSERT it ends the whole test,
                // so the cases after a failing one do not run.
                ASSERT_EQ(run.reasons.size(), 1u);
                // The entry's own text comes before the path, so the search begins at the ": "
                // between the two. For the reason "r/ZELDA.NES: ..." it looks for ": ", the folder
                // and then that text.
                EXPECT_NE(run.reasons[0].find(": " + dir.File(c.reason)), std::string::npos)
                    << run.reasons[0];
            }
            std::map<std::string, std::string> after;
            // The snapshot has full paths as keys, so the relative names are completed here, and
            // the folder r is added as it appears there.
            for (const auto& [name, bytes] : c.after) {
                after[dir.File(name)] = bytes;
            }
            after[dir.File("r")] = "(folder)";
            if (dry) {
                EXPECT_EQ(testing::Snapshot(dir.path()), untouched);
            } else {
                EXPECT_EQ(testing::Snapshot(dir.path()), after);
            }
        }
    }
}

TEST(Expect, ADryRunShowsTheCheckAndWhatItFound) {
    TempDir dir;
    fs::create_directory(dir.File("r"));
    testing::WriteFileBytes(dir.File("r/Zelda.nes"), gameA);
    DryRun dryRun;
    // The name and the digits are in another case than the file and the constants. The line
    // repeats the entry as typed but names the file by its real name, r/Zelda.nes.
    Outcome run = RunEntries(dir, "expect r/zelda.NES 4e45531a010101000000000000000000 cbf43926\n",
                             nullptr, &dryRun);
    EXPECT_EQ(run.outcome, ScriptOutcome::ranThrough);
    EXPECT_EQ(run.described,
              std::vector<std::string>{
                  "entry 1, expect r/zelda.NES 4e45531a010101000000000000000000 cbf43926: checks " +
                  dir.File("r/Zelda.nes") +
                  ": header 4E 45 53 1A 01 01 01 00 00 00 00 00 00 00 00 00 and CRC-32 CBF43926 "
                  "of the data as expected"});

    // The CRC-32 ends in 7 where the file's ends in 6, and the header is right, so the reason must
    // speak of the data alone.
    Outcome differs = RunEntries(
        dir, "EXPECT r/Zelda.nes 4E45531A010101000000000000000000 CBF43927\n", nullptr, &dryRun);
    EXPECT_EQ(differs.outcome, ScriptOutcome::halted);
    // An entry that fails is explained but not described, so the list of what would be done stays
    // empty.
    EXPECT_EQ(differs.described, std::vector<std::string>{});
    EXPECT_EQ(differs.reasons,
              std::vector<std::string>{
                  "entry 1, EXPECT r/Zelda.nes 4E45531A010101000000000000000000 CBF43927: " +
                  dir.File("r/Zelda.nes") +
                  ": not the ROM this entry was made for: the CRC-32 of its data is CBF43926, not "
                  "CBF43927"});
}

TEST(ExpectEntry, TakesThePathAndTheTwoNumbersFromTheEnd) {
    // Reading from the end is what lets the path hold blanks and a comma. Both blanks before the
    // header are dropped from the path, and the zeros at the front of 0000BEEF count as digits.
    ExpectEntry entry =
        ParseExpectEntry("My Roms/A, B.nes  4e45531A0101010000000000000000ff 0000BEEF");
    EXPECT_EQ(entry.path, "My Roms/A, B.nes");
    EXPECT_EQ(entry.rom.header,
              (HeaderBytes{0x4E, 0x45, 0x53, 0x1A, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF}));
    EXPECT_EQ(entry.rom.dataCrc32, 0x0000BEEFu);

    // Each argument breaks one rule. The lengths are exact, 32 and 8 digits, with neither padding
    // nor cutting, and a 0x in front is no number here even when the word has 8 characters.
    for (const std::string argument : {
             "a.nes 4E45531A010101000000000000000000",              // no CRC-32
             "4E45531A010101000000000000000000 CBF43926",           // no path
             "a.nes 4E45531A01010100000000000000000 CBF43926",      // 31 digits
             "a.nes 4E45531A0101010000000000000000000 CBF43926",    // 33 digits
             "a.nes 4E45531A010101000000000000000000 CBF4392",      // 7 digits
             "a.nes 4E45531A010101000000000000000000 CBF439261",    // 9 digits
             "a.nes 4E45531A0101010000000000000000G0 CBF43926",     // no hexadecimal digit
             "a.nes 4E45531A010101000000000000000000 0xF43926",     // no hexadecimal digit
             "a.nes 4E45531A 01010100 00000000 00000000 CBF43926",  // blanks in the header
             "",
         }) {
        SCOPED_TRACE(argument);
        EXPECT_THROW(ParseExpectEntry(argument), InvalidArgument);
    }
}

// Entry 1 lacks the header. Were it passed over, SET and SAVE would run with no file bound, so the
// run has to halt on it and leave a.nes as it was.
TEST(ExpectEntry, AMalformedExpectHaltsTheRun) {
    TempDir dir;
    testing::WriteFileBytes(dir.File("a.nes"), gameA);
    Outcome run = RunEntries(dir, "EXPECT a.nes CBF43926\nSET MAP 4\nSAVE a.nes\n", nullptr);
    EXPECT_EQ(run.outcome, ScriptOutcome::halted);
    EXPECT_EQ(run.calls, std::vector<PromptCall>{HaltedAt(1)});
    EXPECT_EQ(testing::ReadFileBytes(dir.File("a.nes")), gameA);
}

}  // namespace
}  // namespace ombrix
