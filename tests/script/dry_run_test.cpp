// A dry run runs the real commands against the real files and writes nothing:
// it ends as the real run ends, and says what each entry would do.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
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

using testing::ScriptedPrompts;
using testing::TempDir;

// The length 8 is passed because the first part ends in a zero byte, where a plain literal would
// stop. "DiskDude" fills bytes 8 to 15, so the file is 24 bytes long: a 16-byte header and 8 bytes
// of data.
const std::string rom = std::string("NES\x1a\x02\x01\x41\x00", 8) + "DiskDude" + "ROM DATA";

// A ROM without a header.
const std::string raw = std::string(8192, '\x5A') + std::string(8192, '\xA5');

// script.crs, game.nes, a headerless raw.bin, an older sheet.txt, a folder
// roms/ and a named pipe pipe.nes.
void MakeFixture(const TempDir& dir, const std::string& script) {
    testing::WriteFileBytes(dir.File("script.crs"), script);
    testing::WriteFileBytes(dir.File("game.nes"), rom);
    testing::WriteFileBytes(dir.File("raw.bin"), raw);
    testing::WriteFileBytes(dir.File("sheet.txt"), "an older sheet");
    std::filesystem::create_directory(dir.File("roms"));
    // An ASSERT works only in a function that returns void, and a failure here leaves just this
    // helper: the calling test goes on without the pipe.
    ASSERT_EQ(::mkfifo(dir.File("pipe.nes").c_str(), 0666), 0);
}

struct ScriptRun {
    ScriptOutcome outcome;
    std::vector<testing::PromptCall> calls;
    std::vector<std::string> reasons;
    std::vector<std::string> described;
    std::string prg;
};

// A null dryRun makes this a real run. Panel and prompts are new on each call, so runs share
// nothing but the files and the DryRun that the caller passes.
ScriptRun RunScript(const TempDir& dir, DryRun* dryRun) {
    FieldPanel panel;
    ScriptedPrompts prompts;
    ScriptRun run;
    // The callbacks write into the local run by reference, so options must not be used after this
    // function returns. describe is set for a real run too, so that a test can see it stay silent
    // there.
    RunOptions options{.explain = [&](const std::string& why) { run.reasons.push_back(why); },
                       .dryRun = dryRun,
                       .describe = [&](const std::string& line) { run.described.push_back(line); }};
    run.outcome = RunScriptFile(panel, prompts, dir.File("script.crs"), options);
    run.calls = prompts.calls;
    run.prg = panel.prg();
    return run;
}

// Runs each script dry in one folder and for real in another that starts with the same files. The
// real run is the yardstick, so a script added to the list needs no expected result of its own.
TEST(DryRun, WritesNothingAndEndsAsTheRealRun) {
    // Several scripts close with SET PRG 9 as a marker: PRG can hold 9 at the end only if the
    // entry before did not halt the run. A script here must not end in a line end, or the count of
    // entries further down comes out one too high.
    for (const std::string& script : std::vector<std::string>{
             "OPEN game.nes\r\nSET MAP 4\r\nIS GAME game.txt\r\nSAVE game.nes\r\nCLEAN game.nes",
             "IS GAME sheet.txt\r\nSET PRG 7",
             // What an earlier entry would have written is what a later one reads.
             "SET PRG 3\r\nSAVE new.nes\r\nOPEN new.nes\r\nSAVE copy.nes\r\nOPEN copy.nes",
             "CLEAN new.nes\r\nIS GAME new.nes\r\nSET PRG 9",
             "IS GAME a.txt\r\nIS GAME a.txt\r\nOPEN a.txt",
             "OPEN game.nes\r\nSAVE pipe.nes\r\nSET PRG 9",
             "OPEN game.nes\r\nSAVE roms\r\nSET PRG 9",
             "SAVE missing/new.nes",
             // A file the run made is no folder, as it would not be after a real run.
             "SET PRG 1\r\nSAVE new.nes\r\nSAVE new.nes/x.nes",
             "SET PRG 1\r\nSAVE new.nes\r\nOPEN new.nes/x.nes",
             "SET PRG 1\r\nSAVE new.nes\r\nIS GAME new.nes/x.txt",
             "SET PRG 1\r\nSAVE new.nes\r\nSAVE new.nes/../game.nes",
             "SET PRG 1\r\nADDHEADER raw.bin\r\nADDHEADER raw.bin/x.bin",
             "OPEN missing.nes",
             "SET PRG 300\r\nSAVE game.nes",
             "SET PRG 1\r\nSAVE\r\nSET PRG 2",
             "SET PRG 1,,SET PRG 2",
             "FOO BAR,SET HM YES,SET XY 1",
             // EXPECT of a file the run made, and of one the run then changed.
             "SET PRG 1\r\nCLEAN new.nes\r\nSAVE new.nes\r\n"
             "EXPECT new.nes 4E45531A010000000000000000000000 00000000\r\nSAVE new.nes\r\n"
             "EXPECT new.nes 4E45531A010000000000000000000000 00000000",
             "EXPECT game.nes 4E45531A020141004469736B44756465 0847D93F\r\nSET MAP 4\r\n"
             "SAVE game.nes\r\nEXPECT game.nes 4E45531A020141004469736B44756465 0847D93F",
             // A name longer than a folder entry holds fails the real run's rename.
             "OPEN game.nes\r\nIS GAME " + std::string(300, 's') + ".txt\r\nSET PRG 9",
             // Refused as it stands, in another case than the file the SAVE made.
             std::string("SET PRG 3\r\nSAVE new.nes\r\nOPEN new.nes") + '\0' + ".bak",
             // A header given is read by the next command; a second is refused.
             "SET PRG 1\r\nSET CHR 1\r\nADDHEADER raw.bin\r\nOPEN raw.bin\r\nSAVE copy.nes",
             "SET PRG 1\r\nADDHEADER raw.bin\r\nADDHEADER raw.bin\r\nSET PRG 9",
             "EXPECT raw.bin 5A5A5A5A5A5A5A5A5A5A5A5A5A5A5A5A 1A015BBF\r\nSET PRG 1\r\n"
             "ADDHEADER raw.bin\r\nOPEN raw.bin",
             "ADDHEADER game.nes\r\nSET PRG 9",
             "SET PRG 300\r\nADDHEADER raw.bin",
             "SET NES2 TRUE\r\nSET MAP 268\r\nADDHEADER raw.bin\r\nOPEN raw.bin",
             "ADDHEADER missing.bin",
         }) {
        // A run that looks at each file once must end the same way.
        for (DryRun::Looks looks : {DryRun::Looks::everyTime, DryRun::Looks::once}) {
            SCOPED_TRACE(script + (looks == DryRun::Looks::once ? " (looking once)" : ""));
            // Two folders are needed because the real run changes its files, while the dry run
            // must start from the same state. Both are made anew for each way of looking.
            TempDir dryDir;
            TempDir realDir;
            MakeFixture(dryDir, script);
            MakeFixture(realDir, script);
            // The fixture has to be complete before this snapshot, or its own files would count as
            // written by the dry run.
            auto before = testing::Snapshot(dryDir.path());

            DryRun dryRun(looks);
            ScriptRun dry = RunScript(dryDir, &dryRun);
            ScriptRun real = RunScript(realDir, nullptr);

            EXPECT_EQ(testing::Snapshot(dryDir.path()), before) << "the dry run wrote";
            EXPECT_EQ(dry.outcome, real.outcome);
            EXPECT_EQ(dry.calls, real.calls);
            EXPECT_EQ(dry.prg, real.prg);
            // The same reasons, each naming the file in its own folder.
            auto inFolder = [](std::vector<std::string> reasons, const TempDir& dir) {
                // The list is taken by value, so the runs keep their own reasons. With the folder
                // /tmp/a, "/tmp/a/roms" becomes "DIR/roms"; the search then resumes where DIR was
                // put in and catches further paths in the same reason.
                for (std::string& reason : reasons) {
                    for (std::size_t at = reason.find(dir.path()); at != std::string::npos;
                         at = reason.find(dir.path(), at)) {
                        reason.replace(at, dir.path().size(), "DIR");
                    }
                }
                return reasons;
            };
            EXPECT_EQ(inFolder(dry.reasons, dryDir), inFolder(real.reasons, realDir));
            EXPECT_TRUE(real.described.empty());
            // A run that went through has one entry more than it has separators, and a comma
            // separates as a line end does: "FOO BAR,SET HM YES,SET XY 1" gives 0 + 2 + 1 = 3. For
            // a halted run the number of lines is taken as it is, since the script does not tell
            // where it stopped.
            std::size_t ran =
                dry.outcome == ScriptOutcome::ranThrough
                    ? static_cast<std::size_t>(std::count(script.begin(), script.end(), '\n') +
                                               std::count(script.begin(), script.end(), ',') + 1)
                    : dry.described.size();
            EXPECT_EQ(dry.described.size(), ran) << "one line for every entry that ran";
        }
    }
}

// The first ADDHEADER reaches raw.bin through a link and the last one by its own name. The last
// halts only if the dry run remembers the header for the file the link leads to, not for the name
// link.bin.
TEST(DryRun, SaysWhichHeaderAnAddHeaderGivesAndTheSizes) {
    TempDir dir;
    MakeFixture(dir,
                "SET PRG 1\r\nSET MAP 4\r\nADDHEADER link.bin\r\nADDHEADER plain.bin\r\n"
                "ADDHEADER raw.bin");
    std::filesystem::create_symlink("raw.bin", dir.File("link.bin"));
    testing::WriteFileBytes(dir.File("plain.bin"), "plain");
    DryRun dryRun;
    ScriptRun dry = RunScript(dir, &dryRun);
    // The described line gives the link's target as a resolved path. The temporary folder may
    // itself lie behind a link, so dir.path() could differ from it.
    std::string d = std::filesystem::canonical(dir.path()).string();
    EXPECT_EQ(dry.outcome, ScriptOutcome::halted);
    // The fifth entry halts the run and gets no line. This is an ASSERT because the indexes below
    // would otherwise read past the end.
    ASSERT_EQ(dry.described.size(), 4u);
    // PRG 1 gives 01 in byte 4, and mapper 4 goes into the high half of byte 6, giving 40. The 16
    // bytes of header turn 16384 into 16400.
    EXPECT_EQ(dry.described[2],
              "entry 3, ADDHEADER link.bin: adds the header 4E 45 53 1A 01 00 40 00 00 00 00 00 "
              "00 00 00 00 to " +
                  dir.path() + "/link.bin, which leads to " + d +
                  "/raw.bin: 16384 bytes -> 16400 bytes, the old content after the header");
    // The header is all zero after the signature because the ADDHEADER before it cleared the
    // panel. The size is 5 + 16 = 21.
    EXPECT_EQ(dry.described[3],
              "entry 4, ADDHEADER plain.bin: adds the header 4E 45 53 1A 00 00 00 00 00 00 00 00 "
              "00 00 00 00 to " +
                  dir.path() + "/plain.bin: 5 bytes -> 21 bytes, the old content after the header");
    ASSERT_EQ(dry.reasons.size(), 1u);
    EXPECT_NE(dry.reasons[0].find("Already starts with the iNES signature"), std::string::npos)
        << dry.reasons[0];
    EXPECT_EQ(testing::ReadFileBytes(dir.File("raw.bin")), raw) << "the dry run wrote";
}

// After an EXPECT the header is given to the file it checked, and the later
// commands on the path reach the file that took its place, and only that.
TEST(DryRun, AfterAnAddHeaderTheExpectedFileIsTheNewOne) {
    // raw.bin has no header, so EXPECT gets its first 16 bytes, all 5A, in the place of one. OPEN
    // and SAVE would halt here if they were still bound to the file that ADDHEADER replaced.
    const std::string script =
        "EXPECT raw.bin 5A5A5A5A5A5A5A5A5A5A5A5A5A5A5A5A 1A015BBF\r\nSET PRG 1\r\n"
        "ADDHEADER raw.bin\r\nOPEN raw.bin\r\nSET MAP 4\r\nSAVE raw.bin";
    for (bool dry : {true, false}) {
        SCOPED_TRACE(dry ? "dry run" : "run");
        TempDir dir;
        MakeFixture(dir, script);
        DryRun dryRun;
        ScriptRun run = RunScript(dir, dry ? &dryRun : nullptr);
        EXPECT_EQ(run.outcome, ScriptOutcome::ranThrough) << ::testing::PrintToString(run.reasons);
        if (!dry) {
            // The 01 in byte 4 comes from ADDHEADER and survives OPEN and SAVE; the 40 in byte 6
            // comes from the later SET MAP 4. All of raw follows, so the header was put before the
            // content and not over it.
            EXPECT_EQ(testing::ReadFileBytes(dir.File("raw.bin")),
                      std::string("NES\x1a\x01\0\x40\0\0\0\0\0\0\0\0\0", 16) + raw);
        }
    }
}

TEST(DryRun, SaysWhatEachEntryWouldDo) {
    const std::string script =
        "OPEN game.nes\r\nSET MAP 4\r\nSET HM TRUE\r\nSET HM YES\r\nSET XY 1\r\n"
        "IS GAME sheet.txt\r\nIS GAME new.txt\r\nSAVE game.nes\r\nREM a remark\r\n"
        "SAVE new.nes\r\nCLEAN new.nes\r\nSET PRG 2\r\nSAVE game.nes\r\nrem this, or "
        "that\r\nREMARK it\r\n";
    TempDir dir;
    MakeFixture(dir, script);
    DryRun dryRun;
    ScriptRun dry = RunScript(dir, &dryRun);
    std::string d = dir.path();
    // The size the real run's sheet has.
    TempDir realDir;
    MakeFixture(realDir, script);
    RunScript(realDir, nullptr);
    // A new file gets an upper-cased name, hence NEW.TXT. Its size serves for sheet.txt as well,
    // as both entries write the same title from the same panel.
    std::string sheet = std::to_string(testing::ReadFileBytes(realDir.File("NEW.TXT")).size());
    EXPECT_EQ(dry.outcome, ScriptOutcome::ranThrough);
    // In entry 8 byte 6 goes from 41 to 40: SET HM TRUE unchecked vm, its lowest bit, and mapper 4
    // stays in the high half. That SAVE clears the panel but leaves vm checked, so entry 10 writes
    // zeros and a 01. It creates 8 bytes only; "--" stands for a byte the file does not have, and
    // CLEAN fills it up to 16. In entry 13 just PRG is set, so CHR and mapper fall to 0 while
    // bytes 8 to 15 stay.
    EXPECT_EQ(
        dry.described,
        (std::vector<std::string>{
            "entry 1, OPEN game.nes: reads " + d + "/game.nes",
            "entry 2, SET MAP 4: sets MAP to \"4\"",
            "entry 3, SET HM TRUE: sets HM to TRUE",
            "entry 4, SET HM YES: a value that is neither TRUE nor FALSE, does nothing",
            "entry 5, SET XY 1: unknown key, does nothing",
            "entry 6, IS GAME sheet.txt: writes the infosheet " + d + "/sheet.txt (" + sheet +
                " bytes, replacing 14 bytes)",
            "entry 7, IS GAME new.txt: writes the infosheet " + d + "/NEW.TXT (" + sheet +
                " bytes, a new file)",
            "entry 8, SAVE game.nes: writes " + d +
                "/game.nes: header 4E 45 53 1A 02 01 41 00 44 69 73 6B 44 75 64 65 -> "
                "4E 45 53 1A 02 01 40 00 44 69 73 6B 44 75 64 65",
            "entry 9, REM a remark: remark",
            "entry 10, SAVE new.nes: creates " + d +
                "/NEW.NES: header -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- -> "
                "00 00 00 00 00 00 01 00 -- -- -- -- -- -- -- --; writes an empty panel: PRG, CHR "
                "and mapper become 0",
            "entry 11, CLEAN new.nes: writes " + d +
                "/NEW.NES: header 00 00 00 00 00 00 01 00 -- -- -- -- -- -- -- -- -> "
                "4E 45 53 1A 00 00 01 00 00 00 00 00 00 00 00 00",
            "entry 12, SET PRG 2: sets PRG to \"2\"",
            "entry 13, SAVE game.nes: writes " + d +
                "/game.nes: header 4E 45 53 1A 02 01 40 00 44 69 73 6B 44 75 64 65 -> "
                "4E 45 53 1A 02 00 01 00 44 69 73 6B 44 75 64 65; the empty CHR and mapper "
                "become 0",
            // A comma ends a remark too, as it ends every entry.
            "entry 14, rem this: remark",
            "entry 15, or that: unknown command, does nothing",
            "entry 16, REMARK it: unknown command, does nothing",
        }));
}

}  // namespace
}  // namespace ombrix
