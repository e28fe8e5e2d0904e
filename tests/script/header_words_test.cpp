// HEADER puts 16 given bytes back in place, REMOVEHEADER takes a header off,
// TRIM cuts a file short and APPEND puts cut bytes back:
// whole files compared after each, the bytes that must not change included,
// and a dry run ends as the real run and sees the files the real run leaves.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/dry_run.h"
#include "core/header_bytes.h"
#include "panel/field_panel.h"
#include "script/run_script.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/temp_dir.h"

namespace ombrix {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// The length 16 has to be given: built from the literal alone, the string would end at the first
// zero byte and hold 7 characters.
const std::string inesHeader("NES\x1a\x02\x01\x41\x00\0\0\0\0\0\0\0\0", 16);
const std::string inesHex = "4E45531A020141000000000000000000";
// A ripper's name and a damaged signature, as 32 digits in both cases.
const std::string junkHeader("NES\x00\x02\x01\x41\x44isk\x44ude!\x01", 16);
// Two digits for each of junkHeader's 16 bytes. The count given to junkHeader leaves the literal's
// closing \x01 out, so the digits end at 21, the "!". Byte 3 is 00 where the signature has 1A.
const std::string junkHex = "4e4553000201414469736b4475646521";
// 24576 bytes, so a header and this data make a file of 24592 bytes, the length the TRIM cases
// count from. The two fill values differ, so a shift of their border shows in the comparison.
const std::string data = std::string(16384, '\x5A') + std::string(8192, '\xA5');
// Byte 6 bit 2: 512 bytes of trainer follow the header.
const std::string trainerHeader("NES\x1a\x01\x01\x04\x00\0\0\0\0\0\0\0\0", 16);
const std::string trainer(512, '\x77');
// Bytes behind a game's data, and the file a trim kept them in.
const std::string extra = "overdump!";
// It begins with a blank so that it can follow the file name directly: "cut.bin" + extraCheck
// reads "cut.bin 9 8382BDBC".
const std::string extraCheck = " 9 8382BDBC";  // its length and CRC-32, as APPEND takes them

// Each call builds a new map, so a caller may overwrite entries in its copy and still get the
// starting bytes from another call. over.nes is 24592 + 9 = 24601 bytes long.
std::map<std::string, std::string> Fixture() {
    return {
        {"game.nes", inesHeader + data},
        {"my game.nes", inesHeader + data},
        {"trainer.nes", trainerHeader + trainer + data},
        {"raw.bin", data},
        {"bare.nes", inesHeader},
        {"short.nes", inesHeader.substr(0, 10)},
        {"over.nes", inesHeader + data + extra},
        {"cut.bin", extra},
    };
}

// What a run leaves behind besides its files. The two lists grow through the callbacks set in
// RunIn, in the order the lines are reported.
struct WordsRun {
    ScriptOutcome outcome;
    std::vector<std::string> reasons;
    std::vector<std::string> described;
};

// Lays out the fixture in dir and runs the script there, for real when dryRun is null. It needs a
// folder of its own for each call, since creating link.nes throws if the link is already there.
WordsRun RunIn(const TempDir& dir, const std::string& script, DryRun* dryRun) {
    for (const auto& [name, bytes] : Fixture()) {
        testing::WriteFileBytes(dir.File(name), bytes);
    }
    // The target is relative, so it is looked up in the folder that holds the link and leads to
    // this folder's own game.nes.
    fs::create_symlink("game.nes", dir.File("link.nes"));
    // The script lies beside the fixture, so the bare file names in it mean the files just
    // written.
    testing::WriteFileBytes(dir.File("script.crs"), script);
    FieldPanel panel;
    testing::ScriptedPrompts prompts;
    WordsRun run;
    // Both callbacks write into the local run by reference, which holds because run outlives the
    // call to RunScriptFile below.
    RunOptions options{.explain = [&](const std::string& why) { run.reasons.push_back(why); },
                       .dryRun = dryRun,
                       .describe = [&](const std::string& line) { run.described.push_back(line); }};
    run.outcome = RunScriptFile(panel, prompts, dir.File("script.crs"), options);
    return run;
}

// Reads a whole file as the dry run sees it, with the changes its script would have made. It has
// to be given the same DryRun the script ran with, because the file on disk still has its old
// bytes.
std::string ThroughDryRun(DryRun& dryRun, const std::string& path) {
    std::unique_ptr<OpenFile> file = dryRun.Open(path, FileAccess::read);
    std::string bytes(file->size(), '\0');
    file->ReadAt(0, {reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size()});
    return bytes;
}

// Each case runs twice from the same starting files, once for real and once dry. The real folder,
// the dry folder and the dry run's own view of it are then checked against the same table entry.
TEST(HeaderWords, WriteWhatTheySayAndLeaveEveryOtherByte) {
    struct Case {
        const char* name;
        std::string script;
        std::string reason;                          // "" when the run goes through
        std::map<std::string, std::string> changed;  // the fixture's files that change
    };
    // Worked numbers: digits 14 and 15 are byte 7, so replacing them with "FF" changes that byte
    // alone. A TRIM through link.nes is listed under game.nes, the file whose bytes change. A
    // halted script can still have changes listed: when REMOVEHEADER runs twice, the first has
    // already taken the header off. TRIM followed by APPEND lists none, as 24601 goes to 24592 and
    // back.
    const Case cases[] = {
        {"HEADER writes junk back, in either case of digits",
         "HEADER game.nes " + junkHex,
         "",
         {{"game.nes", junkHeader + data}}},
        {"HEADER takes a path with blanks",
         "header my game.nes " + inesHex.substr(0, 14) + "FF" + inesHex.substr(16),
         "",
         {{"my game.nes", inesHeader.substr(0, 7) + "\xFF" + inesHeader.substr(8) + data}}},
        {"HEADER on a file of a header alone",
         "HEADER bare.nes " + junkHex,
         "",
         {{"bare.nes", junkHeader}}},
        {"HEADER with a digit that is none",
         "HEADER game.nes " + junkHex.substr(0, 31) + "G",
         "HEADER takes a path and the 16 header bytes as 32 hexadecimal digits",
         {}},
        {"HEADER with 30 digits",
         "HEADER game.nes " + junkHex.substr(2),
         "HEADER takes a path and the 16 header bytes",
         {}},
        {"HEADER without a path", "HEADER " + junkHex, "HEADER takes a path", {}},
        {"HEADER on a file shorter than a header",
         "HEADER short.nes " + junkHex,
         "Is 10 bytes long, shorter than a header",
         {}},
        {"HEADER on a missing file creates none",
         "HEADER missing.nes " + junkHex,
         "No such file or directory",
         {}},
        {"REMOVEHEADER keeps the trainer",
         "REMOVEHEADER trainer.nes",
         "",
         {{"trainer.nes", trainer + data}}},
        {"REMOVEHEADER of a headerless file",
         "REMOVEHEADER raw.bin",
         "Does not start with the iNES signature",
         {}},
        {"REMOVEHEADER of a header alone",
         "REMOVEHEADER bare.nes",
         "Holds nothing after its header",
         {}},
        {"REMOVEHEADER twice: the second finds no header",
         "REMOVEHEADER game.nes\nREMOVEHEADER game.nes",
         "Does not start with the iNES signature",
         {{"game.nes", data}}},
        // The way back from a header taken off: any header given, then the old bytes.
        {"REMOVEHEADER, ADDHEADER and HEADER give the file back",
         "REMOVEHEADER game.nes\nADDHEADER game.nes\nHEADER game.nes " + junkHex,
         "",
         {{"game.nes", junkHeader + data}}},
        {"TRIM cuts what follows the data",
         "TRIM over.nes 24592",
         "",
         {{"over.nes", inesHeader + data}}},
        {"TRIM takes a path with blanks, and a file through a link",
         "TRIM my game.nes 16400\nTRIM link.nes 20000",
         "",
         {{"my game.nes", (inesHeader + data).substr(0, 16400)},
          {"game.nes", (inesHeader + data).substr(0, 20000)}}},
        {"TRIM to the file's own length",
         "TRIM game.nes 24592",
         "not longer than the 24592 to keep",
         {}},
        {"TRIM shorter than a header", "TRIM game.nes 15", "TRIM keeps at least 16 bytes", {}},
        {"TRIM with a length that is no number",
         "TRIM game.nes 24k",
         "TRIM takes a path and the length to keep in decimal digits",
         {}},
        {"TRIM without a path", "TRIM 24592", "TRIM takes a path", {}},
        {"APPEND puts cut bytes back",
         "APPEND game.nes cut.bin" + extraCheck,
         "",
         {{"game.nes", inesHeader + data + extra}}},
        {"TRIM, then APPEND, give the file back",
         "TRIM over.nes 24592\nAPPEND over.nes cut.bin" + extraCheck,
         "",
         {}},
        {"APPEND of a cut file of another length",
         "APPEND game.nes cut.bin 10 8382BDBC",
         "not the 10 that were cut",
         {}},
        {"APPEND of a cut file with other bytes",
         "APPEND game.nes cut.bin 9 8382BDBD",
         "it is not the bytes that were cut",
         {}},
        {"APPEND of no bytes", "APPEND game.nes cut.bin 0 00000000", "at least one byte", {}},
        {"APPEND of a missing cut file",
         "APPEND game.nes gone.bin" + extraCheck,
         "No such file or directory",
         {}},
        {"APPEND without the CRC-32", "APPEND game.nes cut.bin 9", "APPEND takes a path", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Two folders, because the real run changes its files and the dry run has to start from
        // unchanged ones.
        TempDir realDir;
        TempDir dryDir;
        WordsRun real = RunIn(realDir, c.script, nullptr);
        auto untouched = testing::Snapshot(dryDir.path());
        DryRun dryRun;
        WordsRun dry = RunIn(dryDir, c.script, &dryRun);
        // Taken before the dry run's view is read below, so it shows the folder just as the script
        // left it.
        auto afterDry = testing::Snapshot(dryDir.path());

        EXPECT_EQ(real.outcome,
                  c.reason.empty() ? ScriptOutcome::ranThrough : ScriptOutcome::halted);
        // An assertion that ends the test, because reasons[0] is read next and must exist. A run
        // that goes through gives no reason, a halted one exactly one.
        ASSERT_EQ(real.reasons.size(), c.reason.empty() ? 0u : 1u);
        if (!c.reason.empty()) {
            // The table holds only a part of the message, so the rest of it is free to differ.
            EXPECT_NE(real.reasons[0].find(c.reason), std::string::npos) << real.reasons[0];
        }
        // Starting from the full fixture means that files a case does not list are compared as
        // well, and must have kept their bytes.
        std::map<std::string, std::string> expected = Fixture();
        for (const auto& [name, bytes] : c.changed) {
            expected[name] = bytes;
        }
        for (const auto& [name, bytes] : expected) {
            EXPECT_EQ(testing::ReadFileBytes(realDir.File(name)), bytes) << name;
            // The dry folder is held against the fixture, not against expected: whatever the
            // script says, nothing on disk may change.
            EXPECT_EQ(testing::ReadFileBytes(dryDir.File(name)), Fixture()[name])
                << name << ": the dry run wrote";
            EXPECT_EQ(ThroughDryRun(dryRun, dryDir.File(name)), bytes)
                << name << ": the dry run sees another file than the run leaves";
        }
        // TRIM through the link has to cut the file it leads to. Replacing link.nes with a regular
        // file would pass the byte checks on game.nes but fail here.
        EXPECT_TRUE(fs::is_symlink(realDir.File("link.nes")));
        // A name that matches no file resolves to upper case, so a file created by mistake could
        // appear under either spelling.
        EXPECT_FALSE(fs::exists(realDir.File("missing.nes")));
        EXPECT_FALSE(fs::exists(realDir.File("MISSING.NES")));
        EXPECT_EQ(dry.outcome, real.outcome);
        EXPECT_EQ(dry.reasons.size(), real.reasons.size());
        // The dry folder still holds just the fixture, the link and the script, so an equal count
        // means the real run left no extra file, such as a temporary one, and removed none.
        EXPECT_EQ(testing::Snapshot(realDir.path()).size(), afterDry.size())
            << "no file more or fewer";
    }
}

// The entries build on each other without writing: entry 4 finds over.nes at the 24592 bytes entry
// 3 would leave, and 9 more bytes give 24601.
TEST(HeaderWords, ADryRunSaysWhatTheyWouldWrite) {
    TempDir dir;
    DryRun dryRun;
    WordsRun dry = RunIn(
        dir,
        "HEADER my game.nes " + junkHex +
            "\nREMOVEHEADER link.nes\nTRIM over.nes 24592\nAPPEND over.nes cut.bin" + extraCheck,
        &dryRun);
    std::string d = dir.path();
    // The line for link.nes names the link by the path it was given and its target by the resolved
    // one. The two prefixes differ when the temporary folder is itself reached through a link.
    std::string real = fs::canonical(dir.path()).string();
    EXPECT_EQ(dry.outcome, ScriptOutcome::ranThrough);
    // The whole list is compared, so order, entry numbers and wording all count. The script's
    // digits are echoed as typed, while header bytes appear as spaced capitals. Entry 2 goes from
    // 24592 to 24576 bytes, the 16 of the header.
    EXPECT_EQ(dry.described,
              (std::vector<std::string>{
                  "entry 1, HEADER my game.nes " + junkHex + ": writes " + d +
                      "/my game.nes: header 4E 45 53 1A 02 01 41 00 00 00 00 00 00 00 00 00 -> "
                      "4E 45 53 00 02 01 41 44 69 73 6B 44 75 64 65 21",
                  "entry 2, REMOVEHEADER link.nes: removes the header 4E 45 53 1A 02 01 41 00 00 "
                  "00 00 00 00 00 00 00 from " +
                      d + "/link.nes, which leads to " + real +
                      "/game.nes: 24592 bytes -> 24576 bytes, the content after the header kept",
                  "entry 3, TRIM over.nes 24592: cuts " + d +
                      "/over.nes to its first 24592 bytes: 24601 bytes -> 24592 bytes, 9 bytes cut "
                      "off",
                  "entry 4, APPEND over.nes cut.bin" + extraCheck + ": puts the 9 bytes of " + d +
                      "/cut.bin back behind " + d + "/over.nes: 24592 bytes -> 24601 bytes",
              }));
}

}  // namespace
}  // namespace ombrix
