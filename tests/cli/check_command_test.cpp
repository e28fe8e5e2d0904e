// ombrix-run --check: the report, the fix script and a run of that script,
// through the real program, on ROM files made from the fixture's games; the
// rest of the command line in-process.
#include "cli/check_command.h"

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "check/fix_script.h"
#include "core/header_bytes.h"
#include "core/hex_bytes.h"
#include "gamedb/data_hash.h"
#include "rom/expect_rom.h"
#include "tests/cli/ombrix_run_program.h"
#include "tests/support/gamedb_fixture.h"
#include "tests/support/temp_dir.h"

namespace ombrix {
namespace {

using testing::FixtureRomData;
using testing::InesHeader;
using testing::PatternBytes;
using testing::RomFile;
using testing::TempDir;

using testing::OmbrixRun;
using testing::Quoted;
using testing::RunOutput;

// A stream whose text the test reads back.
class TextStream {
  public:
    // open_memstream keeps the addresses of text_ and size_ and fills them as the stream is
    // flushed or closed, so both must outlive the stream and stay where they are.
    TextStream() : file_(::open_memstream(&text_, &size_)) {}
    // Text() closes the stream if no one has read it yet. Only then is the buffer complete and the
    // test's own to release, so free() has to come second; the other order would let fclose()
    // write to freed memory.
    ~TextStream() {
        Text();
        std::free(text_);
    }
    // A copy would hold the same buffer and stream, and both objects would close and free them.
    // The stream also writes to the members of the object that opened it, which a copy could not
    // take over.
    TextStream(const TextStream&) = delete;
    TextStream& operator=(const TextStream&) = delete;

    std::FILE* file() const { return file_; }
    // Reading ends the writing: the first call closes the stream, which brings text_ and size_ up
    // to date, and from then on file() is null. Later calls return the same text again. The string
    // is built from size_, not from a terminator, so a NUL byte in the output would be kept.
    std::string Text() {
        if (file_ != nullptr) {
            std::fclose(file_);
            file_ = nullptr;
        }
        return std::string(text_, size_);
    }

  private:
    // These two stand before file_ on purpose. Members are initialized in the order of their
    // declaration, so the null and the zero are set before open_memstream gets their addresses;
    // declared after file_, they would wipe what it had stored.
    char* text_ = nullptr;
    std::size_t size_ = 0;
    std::FILE* file_;
};

// The check in-process; `arguments` are those after --check.
RunOutput Check(const std::vector<std::string>& arguments) {
    // Two streams, so that a test can tell what went to standard output from what went to standard
    // error, as it could with the real program.
    TextStream out;
    TextStream err;
    // The command has to return before either Text() is called, since that closes the stream it
    // writes to. Both streams are closed by the time the result is handed back.
    int status = Code(RunCheckCommand(arguments, out.file(), err.file()));
    return {status, out.Text(), err.Text()};
}

// 28 bytes with the line end, which is the number the report gives for A.nes as following the data
// its header declares.
const std::string junk = "Downloaded from a ROM site\r\n";

// A collection as users have them: right headers, wrong ones, some that no
// script can fix, and files that are no ROM. Relative to the folder "roms".
const std::map<std::string, std::string>& Collection() {
    // InesHeader takes the PRG ROM in 16 KiB units, the CHR ROM in 8 KiB units, the mapper and the
    // low four bits of byte 6: 1 vertical mirroring, 2 battery, 4 trainer, 8 four-screen. So (8,
    // 16, 1, 1) gives 08 10 11 00 from byte 4 on. The unknown ROM has 40960 bytes, exactly the 2 *
    // 16 KiB + 8 KiB its header declares, so only its content makes it unknown. Twelve files, but
    // eleven ROMs: notes.txt is not counted.
    static const std::map<std::string, std::string> files{
        {"A.nes", RomFile(InesHeader(2, 1, 0, 1), FixtureRomData('A'), junk)},
        {"B wrong mapper.NES", RomFile(InesHeader(8, 16, 1, 1), FixtureRomData('B'))},
        {"B wrong size.nes", RomFile(InesHeader(4, 16, 4, 2), FixtureRomData('B'))},
        {"Mario, Luigi.nes", RomFile(InesHeader(2, 1, 3, 1), FixtureRomData('L'))},
        {"notes.txt", "not a ROM, and not named like one"},
        {"Hacks/E no trainer flag.nes", RomFile(InesHeader(1, 1, 0, 0), FixtureRomData('E'))},
        {"Hacks/G one-screen.nes", RomFile(InesHeader(4, 0, 30, 8), FixtureRomData('G'))},
        {"Hacks/I vertical.nes", RomFile(InesHeader(1, 0, 218, 1), FixtureRomData('I'))},
        {"Hacks/J.nes", RomFile(InesHeader(128, 0, 12, 1), FixtureRomData('J'))},
        {"Hacks/text.nes", "This is no ROM.\n"},
        {"Vs/D.nes", RomFile(InesHeader(2, 1, 99, 0, 1), FixtureRomData('D'))},
        {"Vs/unknown.nes", RomFile(InesHeader(2, 1, 0, 1), PatternBytes(0x1234, 40960))},
    };
    return files;
}

void WriteCollection(const TempDir& dir) {
    for (const auto& [name, bytes] : Collection()) {
        // Some names hold a folder, such as "Hacks/J.nes", and the file cannot be created before
        // its folder exists. A folder that is already there is no error, so this can run for each
        // file.
        std::filesystem::create_directories(
            std::filesystem::path(dir.File("roms/" + name)).parent_path());
        testing::WriteFileBytes(dir.File("roms/" + name), bytes);
    }
}

std::string Fixture() {
    return testing::GameDatabaseFixturePath();
}

// The whole path from check to fixed collection: a user reads the report and
// the script, runs the script, and checks again.
TEST(OmbrixRunCheck, ChecksWritesAFixScriptAndTheScriptFixesWhatDiffers) {
    TempDir dir;
    WriteCollection(dir);
    std::string roms = dir.File("roms");
    // The scripts are written to the temporary folder itself, not to "roms", so they are neither
    // checked as part of the collection nor seen in the snapshots of it taken below.
    RunOutput check = OmbrixRun(dir, {"--check", "--db", Fixture(), "--target", "ines",
                                      "--fix-script", dir.File("fix.crs"), roms});
    EXPECT_EQ(check.status, 1 + 4);  // some differ; some are unknown or no ROM
    EXPECT_EQ(check.err, "");
    const std::string lb = "Fixture L - CNROM protected (mapper 185)";
    // The report is compared whole, so the order of its lines counts too: the files of a folder
    // come before those of its subfolders, which is why "Mario, Luigi.nes" precedes "Hacks/". That
    // is not the order of Collection(), a map sorted by name. The verdict is padded to seven
    // characters and followed by a space. The summary has to add up: 1 + 8 + 1 + 1 = 11 ROMs, and
    // of the 8 that differ 5 are fixed and 3 left out.
    EXPECT_EQ(
        check.out,
        "Database: " + Fixture() +
            " (2026-12-01, 20 games)\n"
            "match   " +
            roms +
            "/A.nes: Fixture A - NROM vertical: 28 bytes follow the data the header declares\n"
            "differs " +
            roms +
            "/B wrong mapper.NES: Fixture B - MMC3 battery: mapper 1->4, mirroring V->H, battery "
            "no->yes\n"
            "differs " +
            roms + "/B wrong size.nes: Fixture B - MMC3 battery: PRG 4->8: same game as " + roms +
            "/B wrong mapper.NES, differs only in its header\n"
            "differs " +
            roms + "/Mario, Luigi.nes: " + lb +
            ": mapper 3->185: NES 2.0 would add: submapper 4; no fix script entry: an iNES header "
            "cannot say submapper 4\n"
            "differs " +
            roms +
            "/Hacks/E no trainer flag.nes: Fixture E - trainer: trainer no->yes\n"
            "differs " +
            roms +
            "/Hacks/G one-screen.nes: Fixture G - UNROM 512 four-screen: mirroring H->V: NES 2.0 "
            "would add: CHR-RAM 32 KiB\n"
            "differs " +
            roms +
            "/Hacks/I vertical.nes: Fixture I - mapper 218 screen B: four-screen no->yes\n"
            "differs " +
            roms +
            "/Hacks/J.nes: Fixture J - mapper 268 2 MiB: mapper 12->268, mirroring V->H: NES 2.0 "
            "would add: mapper 268, submapper 1, CHR-RAM 256 KiB; no fix script entry: an iNES "
            "header cannot say mapper 268, submapper 1\n"
            "error   " +
            roms +
            "/Hacks/text.nes: not an iNES file: it does not start with \"NES\" and 1A\n"
            "differs " +
            roms +
            "/Vs/D.nes: Fixture D - Vs four-screen: four-screen no->yes: NES 2.0 would add: Vs. "
            "System (PPU RP2C04-0002, hardware Unisystem), PRG-RAM 2 KiB, expansion device Vs. "
            "System, 1P via $4016; no fix script entry: an iNES header cannot say Vs. System "
            "(PPU RP2C04-0002, hardware Unisystem)\n"
            "unknown " +
            roms +
            "/Vs/unknown.nes\n"
            "11 ROMs: 1 match, 8 differ, 1 unknown, 1 error\n"
            "Fix script: " +
            dir.File("fix.crs") +
            ": 5 ROMs to fix, 3 left out\n"
            "Try it: " +
            OMBRIX_RUN_PATH + " --dry-run " + dir.File("fix.crs") + "\nRun it: " + OMBRIX_RUN_PATH +
            " " + dir.File("fix.crs") + "\nUndo it: " + OMBRIX_RUN_PATH + " " +
            dir.File("fix.undo.crs") + "\n");
    std::string script = testing::ReadFileBytes(dir.File("fix.crs"));
    // ReadPartHead gets the first line without its line end. The check's id cannot be known
    // beforehand, so it is read from the script and put into the expected text below.
    std::optional<PartHead> head = ReadPartHead(script.substr(0, script.find('\n')));
    // An assertion that stops the test, because head is dereferenced from here on.
    ASSERT_TRUE(head) << script;
    EXPECT_EQ(head->parts, 1u);
    // Each block starts with what the check saw: the header and the data's CRC-32.
    auto expect = [&](const std::string& name, bool quoted = false) {
        // The expected line is worked out from the bytes the test wrote, not from the script: the
        // path, the 16 header bytes in hex, and the CRC-32 of everything after them. A trainer or
        // trailing bytes would therefore count as data here. at() throws for a name that is not in
        // the collection.
        const std::string& bytes = Collection().at(name);
        DataHash data;
        data.Update(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())
                        .subspan(headerSize));
        std::string entry =
            "EXPECT " + roms + "/" + name + " " +
            HexBytes(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), headerSize)) +
            " " + Crc32Text(data.Digest().crc32);
        return (quoted ? "\"" + entry + "\"" : entry) + "\n";
    };
    // A block sets only the fields that differ. For "B wrong size.nes" that is the single line SET
    // PRG 8, while "B wrong mapper.NES" needs three: MAP, HM and B. ROMs that match, are unknown
    // or are no ROM do not appear at all, and a ROM that is left out gets a remark in place of a
    // block.
    EXPECT_EQ(
        script,
        "REM Corvalen Ombrix fix script: check " + head->checkId +
            " part 1 of 1 (needs ombrix-run 1.1.0 or later): the header fields of "
            "nes20db-fixture.xml (2026-12-01)\n"
            "REM for the ROMs that differ. Read it; run it with --dry-run; then run it.\n"
            "REM Fixture B - MMC3 battery\n" +
            expect("B wrong mapper.NES") + "OPEN " + roms +
            "/B wrong mapper.NES\n"
            "SET MAP 4\n"
            "SET HM TRUE\n"
            "SET B TRUE\n"
            "SAVE " +
            roms +
            "/B wrong mapper.NES\n"
            "REM Fixture B - MMC3 battery\n" +
            expect("B wrong size.nes") + "OPEN " + roms +
            "/B wrong size.nes\n"
            "SET PRG 8\n"
            "SAVE " +
            roms +
            "/B wrong size.nes\n"
            "\"REM left out: " +
            roms + "/Mario, Luigi.nes (" + lb +
            "): an iNES header cannot say submapper 4\"\n"
            "REM Fixture E - trainer\n" +
            expect("Hacks/E no trainer flag.nes") + "OPEN " + roms +
            "/Hacks/E no trainer flag.nes\n"
            "SET T TRUE\n"
            "SAVE " +
            roms +
            "/Hacks/E no trainer flag.nes\n"
            "REM Fixture G - UNROM 512 four-screen\n" +
            expect("Hacks/G one-screen.nes") + "OPEN " + roms +
            "/Hacks/G one-screen.nes\n"
            "SET VM TRUE\n"
            "SAVE " +
            roms +
            "/Hacks/G one-screen.nes\n"
            "REM Fixture I - mapper 218 screen B\n" +
            expect("Hacks/I vertical.nes") + "OPEN " + roms +
            "/Hacks/I vertical.nes\n"
            "SET 4S TRUE\n"
            "SAVE " +
            roms +
            "/Hacks/I vertical.nes\n"
            "\"REM left out: " +
            roms +
            "/Hacks/J.nes (Fixture J - mapper 268 2 MiB): an iNES header cannot say mapper 268, "
            "submapper 1\"\n"
            "\"REM left out: " +
            roms +
            "/Vs/D.nes (Fixture D - Vs four-screen): an iNES header cannot say Vs. System (PPU "
            "RP2C04-0002, hardware Unisystem)\"\n");

    // The dry run shows every header write and changes nothing.
    std::map<std::string, std::string> checked = testing::Snapshot(roms);
    // The snapshot was taken just before, so that any file the dry run created, removed or altered
    // below "roms" would show up in the comparison.
    RunOutput dryRun = OmbrixRun(dir, {"--dry-run", dir.File("fix.crs")});
    EXPECT_EQ(dryRun.status, 0) << dryRun.err;
    EXPECT_EQ(testing::Snapshot(roms), checked);
    std::vector<std::string> writes;
    // Collects each header write from its ": writes " to the end of the line. The first line of
    // the output, "undo: the run first writes ...", is not caught, because there the colon is not
    // directly followed by " writes ". The ++at steps past the start of the last hit, without
    // which find() would return it forever.
    for (std::size_t at = 0; (at = dryRun.out.find(": writes ", at)) != std::string::npos; ++at) {
        writes.push_back(dryRun.out.substr(at, dryRun.out.find('\n', at) - at));
    }
    // Five writes for the five blocks. It stops the test on another number, since writes[0] is
    // read below.
    ASSERT_EQ(writes.size(), 5u) << dryRun.out;
    std::size_t checks = 0;
    for (std::size_t at = 0; (at = dryRun.out.find(": checks " + roms, at)) != std::string::npos;
         ++at) {
        ++checks;
    }
    EXPECT_EQ(checks, 5u) << "each block's EXPECT, found as expected";
    EXPECT_TRUE(dryRun.out.starts_with("undo: the run first writes " + dir.File("fix.undo.crs") +
                                       ", 5 blocks that take back its writes\n"))
        << dryRun.out;
    // Only byte 6 changes, from 11 to 42. Its high nibble is the low part of the mapper, 1 -> 4;
    // its low nibble goes from 1, vertical mirroring, to 2, which is horizontal mirroring with a
    // battery. The other fifteen bytes are the same on both sides of the arrow.
    EXPECT_EQ(writes[0],
              ": writes " + roms +
                  "/B wrong mapper.NES: header 4E 45 53 1A 08 10 11 00 00 00 00 00 00 00 "
                  "00 00 -> 4E 45 53 1A 08 10 42 00 00 00 00 00 00 00 00 00");

    // The run that really writes. Both outputs together must be the one line about the undo
    // script, so a warning on either stream would fail the test.
    RunOutput fix = OmbrixRun(dir, {dir.File("fix.crs")});
    EXPECT_EQ(fix.status, 0) << fix.err;
    EXPECT_EQ(fix.out + fix.err,
              "Undo it: " + std::string(OMBRIX_RUN_PATH) + " " + dir.File("fix.undo.crs") + "\n");

    RunOutput again =
        OmbrixRun(dir, {"--check", "--db", Fixture(), "--target", "ines", "--tsv", roms});
    // Still 1 + 4, although the script did all it could: three ROMs stay different because an iNES
    // header cannot hold their fields, and the unknown ROM and the text file are as they were.
    EXPECT_EQ(again.status, 1 + 4);
    // The five fixed ROMs now match, with an empty column of differences. The two dumps of game B
    // have become the same file, so the note on the second changes from "differs only in its
    // header" to "the same bytes".
    EXPECT_EQ(
        again.out,
        "path\tverdict\tname\tdifferences\tnotes\n" + roms +
            "/A.nes\tmatch\tFixture A - NROM vertical\t\t28 bytes follow the data the header "
            "declares\n" +
            roms + "/B wrong mapper.NES\tmatch\tFixture B - MMC3 battery\t\t\n" + roms +
            "/B wrong size.nes\tmatch\tFixture B - MMC3 battery\t\tsame game as " + roms +
            "/B wrong mapper.NES, the same bytes\n" + roms + "/Mario, Luigi.nes\tdiffers\t" + lb +
            "\tmapper 3->185\tNES 2.0 would add: submapper 4; no fix script entry: an iNES header "
            "cannot say submapper 4\n" +
            roms + "/Hacks/E no trainer flag.nes\tmatch\tFixture E - trainer\t\t\n" + roms +
            "/Hacks/G one-screen.nes\tmatch\tFixture G - UNROM 512 four-screen\t\tNES 2.0 would "
            "add: CHR-RAM 32 KiB\n" +
            roms + "/Hacks/I vertical.nes\tmatch\tFixture I - mapper 218 screen B\t\t\n" + roms +
            "/Hacks/J.nes\tdiffers\tFixture J - mapper 268 2 MiB\tmapper 12->268,mirroring "
            "V->H\tNES 2.0 would add: mapper 268, submapper 1, CHR-RAM 256 KiB; no fix script "
            "entry: an iNES header cannot say mapper 268, submapper 1\n" +
            roms +
            "/Hacks/text.nes\terror\t\t\tnot an iNES file: it does not start with \"NES\" and "
            "1A\n" +
            roms +
            "/Vs/D.nes\tdiffers\tFixture D - Vs four-screen\tfour-screen no->yes\tNES 2.0 would "
            "add: Vs. System (PPU RP2C04-0002, hardware Unisystem), PRG-RAM 2 KiB, expansion "
            "device Vs. System, 1P via $4016; no fix script entry: an iNES header cannot say Vs. "
            "System (PPU RP2C04-0002, hardware Unisystem)\n" +
            roms + "/Vs/unknown.nes\tunknown\t\t\t\n");
    // With --tsv the database line and the summary go to standard error, which leaves standard
    // output a pure table. The counts follow from the first check: 1 match + 5 fixed = 6, and 8 -
    // 5 = 3 that still differ.
    EXPECT_EQ(again.err, "Database: " + Fixture() +
                             " (2026-12-01, 20 games)\n"
                             "11 ROMs: 6 match, 3 differ, 1 unknown, 1 error\n");

    // The script wrote header bytes 4 to 7 and nothing else, in no other file.
    std::map<std::string, std::string> after = testing::Snapshot(roms);
    // Snapshot counts folders as entries, hence 12 files + 2 folders = 14. Any more would mean
    // that the run left a file of its own among the ROMs.
    ASSERT_EQ(after.size(), Collection().size() + 2);  // and the two folders
    for (const auto& [name, before] : Collection()) {
        SCOPED_TRACE(name);
        const std::string& now = after.at(roms + "/" + name);
        // Equal sizes are a condition for the loop below, which uses one index for both strings.
        ASSERT_EQ(now.size(), before.size());
        for (std::size_t i = 0; i < now.size(); ++i) {
            if (now[i] != before[i]) {
                EXPECT_TRUE(i >= 4 && i < 8) << "byte " << i << " changed";
            }
        }
    }
}

// Lines of `text` that start with `start`, without it.
std::vector<std::string> LinesAfter(const std::string& text, const std::string& start) {
    // Only lines closed by a line end are seen; text after the last one is ignored. `start` must
    // hold no line end itself, so that a match lies within one line and the length left over
    // cannot go below zero. With the start "OPEN ", the text "OPEN a\nSAVE a\n" gives one entry,
    // "a".
    std::vector<std::string> found;
    for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
        if (text.compare(at, start.size(), start) == 0) {
            found.push_back(text.substr(at + start.size(), end - at - start.size()));
        }
    }
    return found;
}

// Every target, from check to fixed collection: the script fixes each ROM it
// has a block for to the database's every field in the target's format, by
// writing header bytes alone, and leaves out only what the format cannot say.
TEST(OmbrixRunCheck, FixesEveryFieldInTheFormatOfEachTarget) {
    using Header = testing::Header;
    // The 8 in byte 7 is what marks the header as NES 2.0: bits 2 and 3 of that byte read 10.
    // Apart from it and byte 15, the default expansion device, these are the bytes of
    // InesHeader(2, 1, 0, 1).
    const Header aNes20{0x4E, 0x45, 0x53, 0x1A, 2, 1, 0x01, 0x08, 0, 0, 0, 0, 0, 0, 0, 1};
    Header aNes20Pal = aNes20;
    aNes20Pal[8] = 0x20;  // and submapper 2
    // Byte 12 holds the timing in NES 2.0: 0 is NTSC, 1 is PAL. Game A is found by its data, so
    // this header is wrong in two fields, the submapper and the timing.
    aNes20Pal[12] = 1;
    // Byte 11 gives the CHR-RAM as a shift count: 64 << 7 = 8192 bytes, in place of the CHR ROM
    // that byte 5 says is absent. The timing in byte 12 is left at NTSC, which is wrong for this
    // game.
    const Header oNes20Ntsc{0x4E, 0x45, 0x53, 0x1A, 8, 0, 0x12, 0x08, 0, 0, 0, 0x07, 0, 0, 0, 1};
    // The mapper is spread over two bytes: E from byte 6 and C from byte 7 make 0xCE = 206. The
    // low nibble of byte 7 is 9, the NES 2.0 mark 8 and the Vs. System bit 1. Byte 13, which holds
    // the types of a Vs. System, is left at 0. Byte 10 stands for 64 << 5 = 2048 bytes of PRG-RAM.
    const Header qNes20NoVsTypes{0x4E, 0x45, 0x53, 0x1A, 4, 4, 0xE1, 0xC9, 0, 0, 5, 0, 0, 0, 0, 5};
    // Mapper 7 with the submapper in byte 8 left at 0.
    const Header sNes20NoSubmapper{0x4E, 0x45, 0x53, 0x1A, 8, 0, 0x70, 0x08,
                                   0,    0,    0,    0x07, 0, 0, 0,    1};
    // The database knows each of these games, so no unknown ROM or error adds a 4 to the exit
    // status and the checks below can expect exactly 1.
    const std::map<std::string, std::string> collection{
        {"A.nes", RomFile(InesHeader(2, 1, 0, 1), FixtureRomData('A'))},
        {"A nes20 PAL.nes", RomFile(aNes20Pal, FixtureRomData('A'))},
        {"B.nes", RomFile(InesHeader(8, 16, 1, 1), FixtureRomData('B'))},
        {"C.nes", RomFile(InesHeader(8, 0, 2, 1), FixtureRomData('C'))},
        {"D.nes", RomFile(InesHeader(2, 1, 99, 0, 1), FixtureRomData('D'))},
        {"G.nes", RomFile(InesHeader(4, 0, 30, 8), FixtureRomData('G'))},
        {"J.nes", RomFile(InesHeader(128, 0, 12, 1), FixtureRomData('J'))},
        {"L.nes", RomFile(InesHeader(2, 1, 3, 1), FixtureRomData('L'))},
        {"N.nes", RomFile(InesHeader(2, 1, 0, 0), FixtureRomData('N'))},
        {"O.nes", RomFile(oNes20Ntsc, FixtureRomData('O'))},
        {"P.nes", RomFile(InesHeader(4, 8, 4, 0), FixtureRomData('P'))},
        {"Q.nes", RomFile(qNes20NoVsTypes, FixtureRomData('Q'))},
        {"R.nes", RomFile(InesHeader(8, 16, 4, 0), FixtureRomData('R'))},
        {"S.nes", RomFile(sNes20NoSubmapper, FixtureRomData('S'))},
    };
    struct Case {
        const char* target;
        std::vector<std::string> fixed;    // the ROMs the script has a block for
        // Has to be listed in sorted order: it is compared as it stands with a sorted list,
        // whereas `fixed` is sorted first.
        std::vector<std::string> leftOut;  // and those it names as left out
        // The format of the fixed headers: NES 2.0 for these, iNES for the others.
        std::vector<std::string> nes20;
    };
    // "A.nes" already agrees as iNES, so only "nes2" has a block for it. Under "keep" a ROM stays
    // iNES where that format can say everything, as B, G and P do, and becomes NES 2.0 where it
    // cannot, as C does for its timing. Under "ines" the 6 fixed and the 7 left out make 13 of the
    // 14 ROMs, and A.nes is the one with nothing to do.
    const std::vector<Case> cases{
        {"keep",
         {"A nes20 PAL.nes", "B.nes", "C.nes", "D.nes", "G.nes", "J.nes", "L.nes", "N.nes", "O.nes",
          "P.nes", "Q.nes", "R.nes", "S.nes"},
         {},
         {"A nes20 PAL.nes", "C.nes", "D.nes", "J.nes", "L.nes", "N.nes", "O.nes", "Q.nes", "R.nes",
          "S.nes"}},
        {"nes2",
         {"A.nes", "A nes20 PAL.nes", "B.nes", "C.nes", "D.nes", "G.nes", "J.nes", "L.nes", "N.nes",
          "O.nes", "P.nes", "Q.nes", "R.nes", "S.nes"},
         {},
         {"A.nes", "A nes20 PAL.nes", "B.nes", "C.nes", "D.nes", "G.nes", "J.nes", "L.nes", "N.nes",
          "O.nes", "P.nes", "Q.nes", "R.nes", "S.nes"}},
        {"ines",
         {"A nes20 PAL.nes", "B.nes", "C.nes", "G.nes", "O.nes", "P.nes"},
         {"D.nes", "J.nes", "L.nes", "N.nes", "Q.nes", "R.nes", "S.nes"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        // A fresh folder for each target, because a run rewrites the ROMs and leaves its scripts
        // behind; a second target would otherwise start from fixed files.
        TempDir dir;
        std::string roms = dir.File("roms");
        std::filesystem::create_directory(roms);
        for (const auto& [name, bytes] : collection) {
            testing::WriteFileBytes(roms + "/" + name, bytes);
        }
        RunOutput check = OmbrixRun(dir, {"--check", "--db", Fixture(), "--target", c.target,
                                          "--fix-script", dir.File("fix.crs"), roms});
        EXPECT_EQ(check.status, 1) << check.out << check.err;
        std::string script = testing::ReadFileBytes(dir.File("fix.crs"));
        std::vector<std::string> fixed;
        // The OPEN line of a block ends with the path, so what follows the folder is the file's
        // name. Each ROM has one block, so the lists can be compared without removing doubles.
        for (const std::string& path : LinesAfter(script, "OPEN " + roms + "/")) {
            fixed.push_back(path);
        }
        std::sort(fixed.begin(), fixed.end());
        std::vector<std::string> wantFixed = c.fixed;
        std::sort(wantFixed.begin(), wantFixed.end());
        EXPECT_EQ(fixed, wantFixed) << script;
        std::vector<std::string> leftOut;
        // Such a line goes on with the game's name in brackets and the reason. The name of the
        // file is cut off at the first " (", which works because no file of this collection has
        // that in its name. The leading quotation mark belongs to the line in the script.
        for (const std::string& line : LinesAfter(script, "\"REM left out: " + roms + "/")) {
            leftOut.push_back(line.substr(0, line.find(" (")));
        }
        std::sort(leftOut.begin(), leftOut.end());
        EXPECT_EQ(leftOut, c.leftOut) << script;
        // At least one ROM is turned into NES 2.0, or kept in it, under "keep" and "nes2", and
        // none under "ines". The target is a plain char pointer, so it is made a string to compare
        // the text and not the address.
        EXPECT_EQ(LinesAfter(script, "SET NES2 TRUE").size() != 0, std::string(c.target) != "ines");

        RunOutput dryRun = OmbrixRun(dir, {"--dry-run", dir.File("fix.crs")});
        EXPECT_EQ(dryRun.status, 0) << dryRun.out << dryRun.err;
        for (const auto& [name, bytes] : collection) {
            EXPECT_EQ(testing::ReadFileBytes(roms + "/" + name), bytes) << name;
        }
        RunOutput fix = OmbrixRun(dir, {dir.File("fix.crs")});
        EXPECT_EQ(fix.status, 0) << fix.out << fix.err;
        EXPECT_EQ(fix.out + fix.err, "Undo it: " + std::string(OMBRIX_RUN_PATH) + " " +
                                         dir.File("fix.undo.crs") + "\n");
        // Kept to compare with the state after the undo has itself been undone.
        std::map<std::string, std::string> fixedRoms = testing::Snapshot(roms);

        // Checked again for the same format, every fixed ROM matches with nothing left to fix.
        RunOutput again = OmbrixRun(dir, {"--check", "--db", Fixture(), "--target", c.target,
                                          "--tsv", "--fix-script", dir.File("again.crs"), roms});
        for (const std::string& name : c.fixed) {
            SCOPED_TRACE(name);
            // The tab closes the path, so a longer name that begins alike cannot be taken for this
            // one. Exactly one line is expected for each ROM, and the next checks read it.
            std::vector<std::string> line = LinesAfter(again.out, roms + "/" + name + "\t");
            ASSERT_EQ(line.size(), 1u) << again.out;
            EXPECT_TRUE(line[0].starts_with("match\t")) << line[0];
            // A verdict of "match" is not enough: a header may agree in its fields and still be
            // due for a change of format, which the report marks with "to fix".
            EXPECT_EQ(line[0].find("to fix"), std::string::npos) << line[0];
        }
        // The second script has nothing to do, yet it still names the ROMs it leaves out. The line
        // is looked for in standard error because --tsv sends the messages there.
        EXPECT_NE(
            again.err.find(": 0 ROMs to fix, " + std::to_string(c.leftOut.size()) + " left out\n"),
            std::string::npos)
            << again.err;
        EXPECT_EQ(again.status, c.leftOut.empty() ? 0 : 1) << again.out << again.err;

        // Only header bytes changed, and each fixed header is in the target's format.
        for (const auto& [name, before] : collection) {
            SCOPED_TRACE(name);
            std::string now = testing::ReadFileBytes(roms + "/" + name);
            ASSERT_EQ(now.size(), before.size());
            // The signature and everything after the 16 header bytes must be as before; the fields
            // in between may change for a ROM with a block. For the others the whole file is
            // compared.
            EXPECT_EQ(now.substr(0, 4), before.substr(0, 4));
            EXPECT_EQ(now.substr(headerSize), before.substr(headerSize));
            bool isFixed = std::find(c.fixed.begin(), c.fixed.end(), name) != c.fixed.end();
            if (!isFixed) {
                EXPECT_EQ(now, before);
                continue;
            }
            bool nes20 = std::find(c.nes20.begin(), c.nes20.end(), name) != c.nes20.end();
            // Bits 2 and 3 of byte 7 tell the formats apart: 0x08 is NES 2.0 and 0 is plain iNES.
            // For a byte 7 of 0xC9, for instance, 0xC9 & 0x0C = 0x08.
            EXPECT_EQ(now[7] & 0x0C, nes20 ? 0x08 : 0x00);
        }

        // The undo puts every ROM back byte for byte; its own undo fixes them again.
        RunOutput undo = OmbrixRun(dir, {dir.File("fix.undo.crs")});
        EXPECT_EQ(undo.status, 0) << undo.out << undo.err;
        for (const auto& [name, before] : collection) {
            EXPECT_EQ(testing::ReadFileBytes(roms + "/" + name), before) << name << " undone";
        }
        // The run of fix.undo.crs wrote an undo script for itself, named by the same rule from its
        // own name. This step therefore needs the undo to have run first.
        RunOutput redo = OmbrixRun(dir, {dir.File("fix.undo.undo.crs")});
        EXPECT_EQ(redo.status, 0) << redo.out << redo.err;
        EXPECT_EQ(testing::Snapshot(roms), fixedRoms) << "done again";
    }
}

// Works on its own copy, so the constant headers of the tests stay as they are and calls can be
// nested, as in With(With(h, 7, 0x0A), 14, 3). `offset` must be below the 16 bytes of a header.
testing::Header With(testing::Header header, std::size_t offset, std::uint8_t value) {
    header[offset] = value;
    return header;
}

// Dumps with misc ROMs share their PRG and CHR ROM with a plain release or a
// bad dump: each is checked as its own game, fixed to its own fields, and a
// header that already has them is left as it is.
TEST(OmbrixRunCheck, FixesADumpWithMiscRomsToItsOwnGame) {
    using Header = testing::Header;
    const Header uNes20{0x4E, 0x45, 0x53, 0x1A, 2, 1, 0x01, 0x08, 0, 0, 0, 0, 0, 0, 0, 1};
    // 0x0A in byte 7 is the NES 2.0 mark 8 together with console type 2, the PlayChoice-10; byte
    // 14 counts the misc ROMs, here 3. The rest is the header of game U, with which V shares its
    // PRG and CHR ROM.
    const Header vNes20 = With(With(uNes20, 7, 0x0A), 14, 3);
    // The same two marks on an MMC3 game: 0x40 in byte 6 is mapper 4, byte 7 is 0x0A and byte 14
    // is 3.
    const Header xNes20{0x4E, 0x45, 0x53, 0x1A, 8, 16, 0x40, 0x0A, 0, 0, 0, 0, 0, 0, 3, 1};
    struct Rom {
        std::string name;
        std::string bytes;
        std::string game;                   // its display name
        // Empty for a ROM whose header is right already; such a file must come out of both runs
        // byte for byte the same.
        std::vector<std::string> fixedFor;  // the targets whose script has a block for it
    };
    // "V as U.nes" is the telling case: its header would be right for U, but the data is V's, so
    // it has to be fixed to V's fields. U, Y and Z agree as iNES and get a block only when the
    // target asks for NES 2.0, while the iNES headers of V and X are rewritten under "keep" as
    // well.
    const std::vector<Rom> collection{
        {"U.nes",
         RomFile(InesHeader(2, 1, 0, 1), FixtureRomData('U')),
         "Fixture U - NROM",
         {"nes2"}},
        {"V.nes",
         RomFile(InesHeader(2, 1, 0, 1), FixtureRomData('V')),
         "Fixture V - NROM (PlayChoice-10)",
         {"keep", "nes2"}},
        {"V right.nes",
         RomFile(vNes20, FixtureRomData('V')),
         "Fixture V - NROM (PlayChoice-10)",
         {}},
        {"V as U.nes",
         RomFile(uNes20, FixtureRomData('V')),
         "Fixture V - NROM (PlayChoice-10)",
         {"keep", "nes2"}},
        {"W right.nes",
         RomFile(vNes20, FixtureRomData('W')),
         "Fixture W - NROM (PlayChoice-10) [bad INST ROM]",
         {}},
        {"X.nes",
         RomFile(InesHeader(8, 16, 4, 0), FixtureRomData('X')),
         "Fixture X - MMC3 (PlayChoice-10)",
         {"keep", "nes2"}},
        {"X right.nes",
         RomFile(xNes20, FixtureRomData('X')),
         "Fixture X - MMC3 (PlayChoice-10)",
         {}},
        {"Y.nes",
         RomFile(InesHeader(8, 16, 4, 0), FixtureRomData('Y')),
         "Fixture Y - MMC3 (PlayChoice-10) [no INST ROM]",
         {"nes2"}},
        {"Z.nes",
         RomFile(InesHeader(2, 1, 0, 1), FixtureRomData('Z')),
         "Fixture Z - NROM with a misc ROM",
         {"nes2"}},
        {"Z right.nes",
         RomFile(With(uNes20, 14, 1), FixtureRomData('Z')),
         "Fixture Z - NROM with a misc ROM",
         {}},
    };
    const std::string db = testing::MiscRomFixturePath();
    for (const char* target : {"keep", "nes2"}) {
        SCOPED_TRACE(target);
        TempDir dir;
        std::string roms = dir.File("roms");
        std::filesystem::create_directory(roms);
        for (const Rom& rom : collection) {
            testing::WriteFileBytes(roms + "/" + rom.name, rom.bytes);
        }
        // The first check is taken as a table so that the name of the game can be read from its
        // own column below.
        RunOutput check = OmbrixRun(dir, {"--check", "--db", db, "--target", target, "--tsv",
                                          "--fix-script", dir.File("fix.crs"), roms});
        std::string script = testing::ReadFileBytes(dir.File("fix.crs"));
        RunOutput fix = OmbrixRun(dir, {dir.File("fix.crs")});
        EXPECT_EQ(fix.status, 0) << fix.out << fix.err << script;
        RunOutput again =
            OmbrixRun(dir, {"--check", "--db", db, "--target", target, "--tsv", roms});
        // Zero means that nothing is left to fix in the whole folder, including the files that
        // were right from the start.
        EXPECT_EQ(again.status, 0) << again.out << again.err;
        for (const Rom& rom : collection) {
            SCOPED_TRACE(rom.name);
            std::vector<std::string> first = LinesAfter(check.out, roms + "/" + rom.name + "\t");
            ASSERT_EQ(first.size(), 1u) << check.out;
            // The name is the second column, after the verdict and a tab. The comparison includes
            // the tab behind it, so that "Fixture Y - MMC3 (PlayChoice-10) [no INST ROM]" could
            // not pass for a name that ends before the bracket.
            EXPECT_EQ(first[0].substr(first[0].find('\t') + 1).substr(0, rom.game.size() + 1),
                      rom.game + "\t");
            bool fixed = std::find(rom.fixedFor.begin(), rom.fixedFor.end(), std::string(target)) !=
                         rom.fixedFor.end();
            EXPECT_EQ(LinesAfter(script, "OPEN " + roms + "/" + rom.name).size(), fixed ? 1u : 0u)
                << script;
            std::string now = testing::ReadFileBytes(roms + "/" + rom.name);
            EXPECT_EQ(now.substr(headerSize), rom.bytes.substr(headerSize));
            // No block means no write, so here the header is compared too and not just the data
            // after it.
            if (!fixed) {
                EXPECT_EQ(now, rom.bytes);
            }
            std::vector<std::string> after = LinesAfter(again.out, roms + "/" + rom.name + "\t");
            ASSERT_EQ(after.size(), 1u) << again.out;
            // "match" and its tab are 6 characters, then come the name and one more tab.
            EXPECT_EQ(after[0].substr(0, 6 + rom.game.size() + 1), "match\t" + rom.game + "\t");
        }
    }
}

// Under --target ines the TV-system bit of byte 9 is the iNES header's timing:
// a PAL game keeps it or gets it (after CLEAN too), an NTSC game loses it,
// and a timing the bit cannot say leaves the ROM out.
TEST(OmbrixRunCheck, GivesAnInesHeaderTheTimingOfItsTvSystemBit) {
    using Header = testing::Header;
    const Header c = InesHeader(8, 0, 2, 1);
    // Bit 0 of byte 9 is the TV system in an iNES header, 1 for PAL. Game C is a PAL game, so this
    // is its right header for the target "ines", while plain c lacks the timing.
    const Header cPal = With(c, 9, 1);
    const Header oNes20Ntsc{0x4E, 0x45, 0x53, 0x1A, 8, 0, 0x12, 0x08, 0, 0, 0, 0x07, 0, 0, 0, 1};
    // Byte 12 is 3 here, neither the 0 of NTSC nor the 1 of PAL. One bit in an iNES header has no
    // value for it.
    const Header tNes20{0x4E, 0x45, 0x53, 0x1A, 2, 1, 0x01, 0x0B, 0, 0, 0, 0, 3, 3, 0, 1};
    struct Rom {
        std::string name;
        std::string bytes;
        std::string verdict;          // of the first check
        std::optional<Header> fixed;  // the header after the run; nothing: left as it was
    };
    // The verdict and the rewrite are separate matters. "C with it and junk.nes" matches, yet its
    // header is rewritten to lose the FF in byte 13 and must keep the bit in byte 9. T matches as
    // well but is not touched, because the target cannot say its timing. O goes from NES 2.0 to
    // iNES: its CHR-RAM in byte 11 is dropped, and its timing moves to byte 9.
    const std::vector<Rom> collection{
        {"C with its bit.nes", RomFile(cPal, FixtureRomData('C')), "match", std::nullopt},
        {"C without it.nes", RomFile(c, FixtureRomData('C')), "differs", cPal},
        {"C with it and junk.nes", RomFile(With(cPal, 13, 0xFF), FixtureRomData('C')), "match",
         cPal},
        {"A with the bit.nes", RomFile(With(InesHeader(2, 1, 0, 1), 9, 1), FixtureRomData('A')),
         "differs", InesHeader(2, 1, 0, 1)},
        {"O in NES 2.0.nes", RomFile(oNes20Ntsc, FixtureRomData('O')), "differs",
         With(InesHeader(8, 0, 1, 2), 9, 1)},
        {"T in NES 2.0.nes", RomFile(tNes20, FixtureRomData('T')), "match", std::nullopt},
    };
    TempDir dir;
    std::string roms = dir.File("roms");
    std::filesystem::create_directory(roms);
    for (const Rom& rom : collection) {
        testing::WriteFileBytes(roms + "/" + rom.name, rom.bytes);
    }
    RunOutput check = OmbrixRun(dir, {"--check", "--db", Fixture(), "--target", "ines", "--tsv",
                                      "--fix-script", dir.File("fix.crs"), roms});
    std::string script = testing::ReadFileBytes(dir.File("fix.crs"));
    // T's header agrees with the database, but it cannot be turned into iNES without losing its
    // timing, so it is named as left out instead of fixed.
    EXPECT_EQ(LinesAfter(script, "\"REM left out: " + roms + "/T in NES 2.0.nes (").size(), 1u)
        << script;
    RunOutput fix = OmbrixRun(dir, {dir.File("fix.crs")});
    EXPECT_EQ(fix.status, 0) << fix.out << fix.err << script;
    RunOutput again = OmbrixRun(dir, {"--check", "--db", Fixture(), "--target", "ines", "--tsv",
                                      "--fix-script", dir.File("again.crs"), roms});
    EXPECT_NE(again.err.find(": 0 ROMs to fix, 1 left out\n"), std::string::npos) << again.err;
    for (const Rom& rom : collection) {
        SCOPED_TRACE(rom.name);
        std::vector<std::string> first = LinesAfter(check.out, roms + "/" + rom.name + "\t");
        ASSERT_EQ(first.size(), 1u) << check.out;
        EXPECT_EQ(first[0].substr(0, first[0].find('\t')), rom.verdict) << first[0];
        // The TV-system bit carries a meaning, so the report must not call byte 9 junk, not even
        // for game A, where the bit is wrong.
        EXPECT_EQ(first[0].find("junk in byte 9"), std::string::npos) << first[0];
        std::string now = testing::ReadFileBytes(roms + "/" + rom.name);
        // Where no fixed header is given, the expected one is the first 16 bytes the test wrote.
        std::string header = rom.fixed ? std::string(rom.fixed->begin(), rom.fixed->end())
                                       : rom.bytes.substr(0, headerSize);
        // Compared as hex text, so that a failure prints readable bytes.
        EXPECT_EQ(
            HexBytes(std::span(reinterpret_cast<const std::uint8_t*>(now.data()), headerSize)),
            HexBytes(std::span(reinterpret_cast<const std::uint8_t*>(header.data()), headerSize)));
        EXPECT_EQ(now.substr(headerSize), rom.bytes.substr(headerSize));
        std::vector<std::string> after = LinesAfter(again.out, roms + "/" + rom.name + "\t");
        ASSERT_EQ(after.size(), 1u) << again.out;
        EXPECT_TRUE(after[0].starts_with("match\t")) << after[0];
    }
}

// `text` from `offset` on in the header.
testing::Header Written(testing::Header header, std::size_t offset, const std::string& text) {
    // The text must end within the 16 header bytes, as nothing here checks it. "DiskDude!" has 9
    // characters and starts at byte 7, so it just fills the header up to byte 15.
    for (std::size_t i = 0; i < text.size(); ++i) {
        header[offset + i] = static_cast<std::uint8_t>(text[i]);
    }
    return header;
}

// Each kind of ROM a collection holds, from check to fixed collection on its
// own: what the check says and its exit status, what the script makes of the
// file, and what the second check says.
TEST(OmbrixRunCheck, FixesEachKindOfRomToACleanHeaderAndNothingElse) {
    using Header = testing::Header;
    const Header a = InesHeader(2, 1, 0, 1);
    const Header aNes20{0x4E, 0x45, 0x53, 0x1A, 2, 1, 0x01, 0x08, 0, 0, 0, 0, 0, 0, 0, 1};
    const Header oNes20Ntsc{0x4E, 0x45, 0x53, 0x1A, 8, 0, 0x12, 0x08, 0, 0, 0, 0x07, 0, 0, 0, 1};
    // The right header for O. Against the one above, byte 10 is 0x90, whose high nibble 9 gives 64
    // << 9 = 32768 bytes of PRG-NVRAM, and byte 12 is 1 for PAL. These are the two differences the
    // report names.
    const Header oNes20{0x4E, 0x45, 0x53, 0x1A, 8, 0, 0x12, 0x08, 0, 0, 0x90, 0x07, 1, 0, 0, 1};
    // 40960 bytes: 32 KiB of PRG ROM and 8 KiB of CHR ROM, which is what header a declares.
    std::string aData = FixtureRomData('A');
    struct Case {
        const char* name;
        std::string file;
        // Starts with the verdict and a colon; the test splits it there to put the path in
        // between.
        std::string line;  // what the first check says after the path
        int status;
        // The header after the run, the rest of the file as it was; nothing
        // for a file the script leaves as it is.
        std::optional<Header> fixed;
        // Differs from 0 where the script cannot help: an unknown ROM stays at 4 and a headerless
        // one at 1.
        int statusAfter;
    };
    const std::string nameA = "Fixture A - NROM vertical";
    // Junk from byte 8 on leaves the fields readable, so the ROM matches and only the status 1
    // says that there is something to clean. "DiskDude!" starts one byte earlier: its 'D' is 0x44,
    // and the high nibble 4 would read as mapper 0x40 = 64. For the sizes, the truncated file has
    // 40000 of 40960 bytes, 960 too few, and the unknown overdump has 49152, 8192 too many.
    const std::vector<Case> cases{
        {"junk alone", RomFile(Written(a, 8, "iskDude!"), aData),
         "match: " + nameA + ": junk in bytes 8 to 15: 69 73 6B 44 75 64 65 21 (\"iskDude!\")", 1,
         a, 0},
        {"DiskDude!", RomFile(Written(a, 7, "DiskDude!"), aData),
         "differs: " + nameA +
             ": mapper 64->0: byte 7 holds text (\"DiskDude!\"), so its high nibble is not a "
             "mapper",
         1, a, 0},
        {"damaged signature", RomFile(With(a, 0, 'X'), aData),
         "differs: " + nameA + ": signature 58 45 53 1A->4E 45 53 1A", 1, a, 0},
        {"damaged signature, wrong fields and junk",
         RomFile(With(With(InesHeader(8, 16, 1, 1), 1, 'e'), 10, 0x40), FixtureRomData('B')),
         "differs: Fixture B - MMC3 battery: signature 4E 65 53 1A->4E 45 53 1A, mapper 1->4, "
         "mirroring V->H, battery no->yes: junk in byte 10: 40 (\"@\")",
         1, InesHeader(8, 16, 4, 2), 0},
        {"damaged signature of an NES 2.0 header", RomFile(With(aNes20, 3, 0), aData),
         "differs: " + nameA + ": signature 4E 45 53 00->4E 45 53 1A", 1, aNes20, 0},
        {"NES 2.0 fields", RomFile(oNes20Ntsc, FixtureRomData('O')),
         "differs: Fixture O - MMC1 PAL battery: PRG-NVRAM none->32 KiB, timing NTSC->PAL", 1,
         oNes20, 0},
        {"trainer and junk", RomFile(With(InesHeader(1, 1, 0, 0), 12, 0xFF), FixtureRomData('E')),
         "differs: Fixture E - trainer: trainer no->yes: junk in byte 12: FF", 1,
         InesHeader(1, 1, 0, 4), 0},
        {"a match", RomFile(a, aData), "match: " + nameA, 0, std::nullopt, 0},
        {"overdumped", RomFile(a, aData, PatternBytes(0x99, 8192)),
         "match: " + nameA + ": 8192 bytes follow the data the header declares", 0, std::nullopt,
         0},
        {"overdumped, of no game", RomFile(a, PatternBytes(0x1234, 49152)),
         "unknown: 8192 bytes longer than its header says", 4, std::nullopt, 4},
        {"truncated", RomFile(a, aData.substr(0, 40000)),
         "unknown: 960 bytes shorter than its header says; data is not whole 8 KiB units", 4,
         std::nullopt, 4},
        {"headerless", aData, "headerless: " + nameA, 1, std::nullopt, 1},
        {"no header, no game", PatternBytes(0x1234, 40960),
         "error: not an iNES file: it does not start with \"NES\" and 1A", 4, std::nullopt, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // A name with a comma and a space, so that each case also takes such a path through the
        // report, the script and both runs.
        std::string rom = dir.File("roms/x, y.nes");
        std::filesystem::create_directories(dir.File("roms"));
        testing::WriteFileBytes(rom, c.file);
        // No --target is given. The expected headers show the effect: an iNES header is cleaned as
        // iNES, and one in NES 2.0 stays in NES 2.0.
        RunOutput check = OmbrixRun(
            dir, {"--check", "--db", Fixture(), "--fix-script", dir.File("fix.crs"), rom});
        EXPECT_EQ(check.status, c.status) << check.out << check.err;
        std::string verdict = c.line.substr(0, c.line.find(':'));
        // Rebuilds the padding of the report: "match" is filled up to 7 characters, "differs" fits
        // exactly, and "headerless" with its 10 is not cut.
        verdict.resize(std::max<std::size_t>(verdict.size(), 7), ' ');
        // The line is sought between two line ends, so extra text before the verdict or after the
        // last remark would fail the test.
        EXPECT_NE(
            check.out.find("\n" + verdict + " " + rom + c.line.substr(c.line.find(':')) + "\n"),
            std::string::npos)
            << check.out;
        std::string script = testing::ReadFileBytes(dir.File("fix.crs"));

        RunOutput dryRun = OmbrixRun(dir, {"--dry-run", dir.File("fix.crs")});
        EXPECT_EQ(dryRun.status, 0) << dryRun.out << dryRun.err;
        EXPECT_EQ(testing::ReadFileBytes(rom), c.file);
        RunOutput fix = OmbrixRun(dir, {dir.File("fix.crs")});
        // A script without any block is a valid script too: for the files that are left alone the
        // run must succeed and write nothing to them.
        EXPECT_EQ(fix.status, 0) << fix.out << fix.err << script;
        std::string now = testing::ReadFileBytes(rom);
        if (c.fixed) {
            EXPECT_EQ(now,
                      std::string(c.fixed->begin(), c.fixed->end()) + c.file.substr(headerSize))
                << script;
        } else {
            EXPECT_EQ(now, c.file) << script;
        }

        RunOutput again = OmbrixRun(dir, {"--check", "--db", Fixture(), rom});
        EXPECT_EQ(again.status, c.statusAfter) << again.out;
        if (c.fixed) {
            // The first 8 characters of the name are "Fixture ", which fits each game of the
            // database, so this one check serves the cases of A, B, E and O alike.
            EXPECT_NE(again.out.find("\nmatch   " + rom + ": " + nameA.substr(0, 8)),
                      std::string::npos)
                << again.out;
            EXPECT_EQ(again.out.find("junk"), std::string::npos) << again.out;
        }
    }
}

TEST(CheckCommand, ExitsZeroOnlyWhenEveryRomMatches) {
    TempDir dir;
    // An empty folder inside "roms" must not disturb the check of "roms" itself; named alone
    // further down, it is an error.
    std::filesystem::create_directories(dir.File("roms/empty"));
    // The ending in capitals is deliberate: a folder is searched for ROM files without regard to
    // case.
    testing::WriteFileBytes(dir.File("roms/A.NES"),
                            RomFile(InesHeader(2, 1, 0, 1), FixtureRomData('A')));
    testing::WriteFileBytes(dir.File("roms/P.nes"),
                            RomFile(InesHeader(4, 8, 4, 8), FixtureRomData('P')));
    RunOutput good = Check({"--db", Fixture(), dir.File("roms")});
    EXPECT_EQ(good.status, 0) << good.out;
    EXPECT_EQ(good.err, "");
    EXPECT_NE(good.out.find("\n2 ROMs: 2 match, 0 differ, 0 unknown, 0 errors\n"),
              std::string::npos)
        << good.out;
    // A file named on the command line is checked whatever its name.
    testing::WriteFileBytes(dir.File("plain.bin"),
                            RomFile(InesHeader(2, 1, 0, 1), FixtureRomData('A')));
    // Inside a folder this file would be passed over for its ending.
    EXPECT_EQ(Check({"--db", Fixture(), dir.File("plain.bin")}).status, 0);
    // An iNES header that agrees has something to fix when every header is to be NES 2.0,
    // and a game iNES cannot run as it is has something to fix to NES 2.0 as well.
    RunOutput nes2 = Check({"--db", Fixture(), "--target", "nes2", dir.File("plain.bin")});
    // The verdict stays "match", since the fields agree. The status 1 comes from the wish for
    // another format alone.
    EXPECT_EQ(nes2.status, 1);
    EXPECT_NE(nes2.out.find("match   " + dir.File("plain.bin") +
                            ": Fixture A - NROM vertical: to fix: NES 2.0\n"),
              std::string::npos)
        << nes2.out;
    testing::WriteFileBytes(dir.File("C.nes"),
                            RomFile(InesHeader(8, 0, 2, 1), FixtureRomData('C')));
    EXPECT_EQ(Check({"--db", Fixture(), dir.File("C.nes")}).status, 1);
    // A PAL game's iNES header says so in its TV-system bit.
    EXPECT_EQ(Check({"--db", Fixture(), "--target", "ines", dir.File("C.nes")}).status, 1);
    testing::Header cPal = InesHeader(8, 0, 2, 1);
    cPal[9] = 1;
    testing::WriteFileBytes(dir.File("C PAL.nes"), RomFile(cPal, FixtureRomData('C')));
    // The same ROM with bit 0 of byte 9 set has nothing left to fix for this target, whereas
    // without the bit the line above gives 1.
    EXPECT_EQ(Check({"--db", Fixture(), "--target", "ines", dir.File("C PAL.nes")}).status, 0);

    // 8 stands for no ROM found, and it is not mixed with the 1 and 4 that describe ROMs.
    RunOutput empty = Check({"--db", Fixture(), dir.File("roms/empty")});
    EXPECT_EQ(empty.status, 8);
    EXPECT_EQ(empty.err,
              "ombrix-run: no ROM files (.nes, .unh) in " + dir.File("roms/empty") + "\n");
}

// A PATH that is not there is no ROM: it is named on a line of its own and
// left out of the counts, and adds 4 to the exit status, 8 too when that
// leaves no ROM at all.
TEST(CheckCommand, APathThatIsNotThereIsAnErrorOfItsOwn) {
    TempDir dir;
    std::filesystem::create_directories(dir.File("empty"));
    testing::WriteFileBytes(dir.File("A.nes"),
                            RomFile(InesHeader(2, 1, 0, 1), FixtureRomData('A')));
    // The link itself exists, but the file it points to does not. It has to be reported like any
    // other path that is not there.
    std::filesystem::create_symlink(dir.File("nowhere.nes"), dir.File("dangling.nes"));
    const std::string gone =
        "ombrix-run: cannot check " + dir.File("gone.nes") + ": No such file or directory\n";
    struct Case {
        std::vector<std::string> paths;
        int status;
        // The whole of standard error. A missing path is reported there and never in the report,
        // which the test checks separately.
        std::string err;
        std::string summary;  // "" when there is none
    };
    for (const Case& c : {
             // 12 is 4 for the missing path plus 8 for no ROM at all. As soon as A.nes is found
             // the 8 falls away, and so does the message about the empty folder, which is given
             // only when no path leads to a ROM.
             Case{{"gone.nes"}, 12, gone, ""},
             Case{
                 {"gone.nes", "A.nes"}, 4, gone, "1 ROM: 1 match, 0 differ, 0 unknown, 0 errors\n"},
             Case{{"A.nes", "gone.nes", "empty"},
                  4,
                  gone,
                  "1 ROM: 1 match, 0 differ, 0 unknown, 0 errors\n"},
             Case{{"gone.nes", "empty"},
                  12,
                  gone + "ombrix-run: no ROM files (.nes, .unh) in " + dir.File("empty") + "\n",
                  ""},
             Case{{"dangling.nes"},
                  12,
                  "ombrix-run: cannot check " + dir.File("dangling.nes") +
                      ": No such file or directory\n",
                  ""},
         }) {
        SCOPED_TRACE(::testing::PrintToString(c.paths));
        std::vector<std::string> arguments{"--db", Fixture()};
        for (const std::string& path : c.paths) {
            arguments.push_back(dir.File(path));
        }
        RunOutput run = Check(arguments);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out.find("gone"), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find("dangling"), std::string::npos) << run.out;
        if (c.summary.empty()) {
            // Without a ROM there is no summary line. The space in front of "ROM" fits the "1 ROM:
            // ..." that would otherwise be there.
            EXPECT_EQ(run.out.find(" ROM"), std::string::npos) << run.out;
        } else {
            EXPECT_TRUE(run.out.ends_with(c.summary)) << run.out;
        }
    }
}

// The exit status adds up what the check found, so a script can tell a
// collection to fix from one it cannot place.
TEST(CheckCommand, ExitStatusAddsUpWhatItFound) {
    TempDir dir;
    // One file for each kind of finding. "junk.nes" has the PAL bit on an NTSC game, and
    // "truncated.nes" lacks the first byte of its data, so it is both too short and shifted and
    // matches no game.
    const std::map<std::string, std::string> roms{
        {"match.nes", RomFile(InesHeader(2, 1, 0, 1), FixtureRomData('A'))},
        {"differs.nes", RomFile(InesHeader(8, 16, 1, 1), FixtureRomData('B'))},
        {"unfixable.nes", RomFile(InesHeader(128, 0, 12, 1), FixtureRomData('J'))},
        {"unknown.nes", RomFile(InesHeader(2, 1, 0, 1), PatternBytes(0x1234, 40960))},
        {"text.nes", "This is no ROM.\n"},
        {"junk.nes", RomFile(With(InesHeader(2, 1, 0, 1), 9, 1), FixtureRomData('A'))},
        {"headerless.nes", FixtureRomData('A')},
        {"truncated.nes", RomFile(InesHeader(2, 1, 0, 1), FixtureRomData('A').substr(1))},
    };
    for (const auto& [name, bytes] : roms) {
        testing::WriteFileBytes(dir.File(name), bytes);
    }
    std::filesystem::create_directories(dir.File("empty"));
    struct Case {
        std::vector<std::string> arguments;  // after --db and the fixture, unless "--db" leads
        int status;
    };
    // The status is a sum of separate bits: 1 for something to fix, 2 for a command that could not
    // do its work, 4 for a ROM or path it cannot place, 8 for no ROM at all. Each bit is added
    // once, however many ROMs ask for it. When the script cannot be written, the result of the
    // check is kept: 1 + 2 for a ROM that differs, 2 alone for one that matches. A database that
    // cannot be read ends the command before it looks at the paths, so "empty" gives 2 and not 8.
    const std::vector<Case> cases{
        {{"match.nes"}, 0},
        {{"match.nes", "match.nes"}, 0},
        {{"differs.nes"}, 1},
        // A ROM a fix script cannot fix still differs.
        {{"unfixable.nes"}, 1},
        {{"unknown.nes"}, 4},
        {{"text.nes"}, 4},
        // A path that is not there is no ROM: with nothing else, there is none.
        {{"gone.nes"}, 4 + 8},
        {{"gone.nes", "differs.nes"}, 1 + 4},
        {{"gone.nes", "empty"}, 4 + 8},
        {{"match.nes", "differs.nes", "unknown.nes"}, 1 + 4},
        // Junk in a header that agrees is something to fix, and so is a headerless ROM.
        {{"junk.nes"}, 1},
        {{"headerless.nes"}, 1},
        {{"truncated.nes"}, 4},
        {{"headerless.nes", "truncated.nes", "match.nes"}, 1 + 4},
        {{"empty"}, 8},
        {{"--fix-script", "fix.crs", "differs.nes"}, 1},
        {{"--fix-script", "match.nes", "differs.nes"}, 1 + 2},
        {{"--fix-script", "none/fix.crs", "match.nes"}, 2},
        {{"--db", "gone.xml", "match.nes"}, 2},
        {{"--db", "text.nes", "empty"}, 2},
        {{"--fast", "match.nes"}, 2},
        {{}, 2},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments;
        // A case that starts with --db brings its own database. The test for an empty list must
        // come first, as there is no element 0 to look at.
        if (c.arguments.empty() || c.arguments[0] != "--db") {
            arguments = {"--db", Fixture()};
        }
        for (const std::string& argument : c.arguments) {
            // Options are passed on as they are. Everything else names a file, also the value of
            // an option, and is placed in the temporary folder.
            arguments.push_back(argument.starts_with("--") ? argument : dir.File(argument));
        }
        RunOutput run = Check(arguments);
        EXPECT_EQ(run.status, c.status) << ::testing::PrintToString(c.arguments) << "\n" << run.err;
    }
}

// Folders and files named together often overlap; each file counts once,
// where it is first met, in the report, the summary and the fix script.
TEST(CheckCommand, ChecksAFileReachedTwiceOnce) {
    TempDir dir;
    std::string roms = dir.File("roms");
    std::filesystem::create_directories(roms);
    testing::WriteFileBytes(roms + "/A.nes", RomFile(InesHeader(2, 1, 0, 1), FixtureRomData('A')));
    testing::WriteFileBytes(roms + "/B.nes", RomFile(InesHeader(8, 16, 1, 1), FixtureRomData('B')));
    // A third way to reach the same file, besides the folder and the path with "./" in it: a link
    // whose own name is different.
    std::filesystem::create_symlink(roms + "/B.nes", dir.File("link to B.nes"));
    // B.nes is named before the folder, so it is reported first, ahead of A.nes, and is not
    // repeated when the folder is searched.
    RunOutput check =
        Check({"--db", Fixture(), "--fix-script", dir.File("fix.crs"), roms + "/B.nes", roms,
               dir.File("roms/./B.nes"), dir.File("link to B.nes"), dir.File("gone.nes"),
               dir.File("./gone.nes")});
    // A path that is not there is said once too, and is no ROM.
    EXPECT_EQ(check.status, 1 + 4);
    EXPECT_EQ(check.err,
              "ombrix-run: cannot check " + dir.File("gone.nes") + ": No such file or directory\n");
    // The first line, with the database, is skipped. The commands read plain "ombrix-run" here,
    // without a path, because the check runs inside the test and not through the real program.
    EXPECT_EQ(check.out.substr(check.out.find('\n') + 1),
              "differs " + roms +
                  "/B.nes: Fixture B - MMC3 battery: mapper 1->4, mirroring V->H, battery "
                  "no->yes\n"
                  "match   " +
                  roms +
                  "/A.nes: Fixture A - NROM vertical\n"
                  "2 ROMs: 1 match, 1 differs, 0 unknown, 0 errors\n"
                  "Fix script: " +
                  dir.File("fix.crs") +
                  ": 1 ROM to fix, 0 left out\n"
                  "Try it: ombrix-run --dry-run " +
                  dir.File("fix.crs") + "\nRun it: ombrix-run " + dir.File("fix.crs") +
                  "\nUndo it: ombrix-run " + dir.File("fix.undo.crs") + "\n");
    std::string script = testing::ReadFileBytes(dir.File("fix.crs"));
    // The first and the last OPEN are the same one, so the script has no second block for the
    // file.
    EXPECT_EQ(script.find("OPEN "), script.rfind("OPEN ")) << script;
}

// A shorter script beside the parts of a longer, earlier one would leave a
// folder whose parts come from two checks; the old parts are the user's to remove.
TEST(CheckCommand, WritesNoFixScriptBesideTheStalePartsOfAnEarlierOne) {
    TempDir dir;
    testing::WriteFileBytes(dir.File("B.nes"),
                            RomFile(InesHeader(8, 16, 1, 1), FixtureRomData('B')));
    const std::string earlier = "REM an earlier fix script\n";
    // Stands for an earlier script in three parts: the first has the name that was given, the
    // later ones get -2 and -3 before the ending. The new script needs one part only, so two would
    // be left over.
    for (const char* name : {"fix.crs", "fix-2.crs", "fix-3.crs"}) {
        testing::WriteFileBytes(dir.File(name), earlier);
    }
    std::vector<std::string> arguments{"--db", Fixture(), "--fix-script", dir.File("fix.crs"),
                                       dir.File("B.nes")};
    RunOutput refused = Check(arguments);
    EXPECT_EQ(refused.status, 1 + 2);  // a ROM differs; the fix script was not written
    EXPECT_EQ(refused.err, "ombrix-run: the fix script was not written: " + dir.File("fix-2.crs") +
                               ", " + dir.File("fix-3.crs") +
                               " are left from an earlier, longer fix script and would be out of "
                               "date beside the new one; remove them or name another FILE\n");
    // The refusal comes before any writing. Even fix.crs, which the new script would have
    // replaced, still holds the old text.
    for (const char* name : {"fix.crs", "fix-2.crs", "fix-3.crs"}) {
        EXPECT_EQ(testing::ReadFileBytes(dir.File(name)), earlier) << name;
    }

    // With one part left the message changes to the singular, "is left" and "remove it".
    std::filesystem::remove(dir.File("fix-3.crs"));
    RunOutput one = Check(arguments);
    EXPECT_EQ(one.err, "ombrix-run: the fix script was not written: " + dir.File("fix-2.crs") +
                           " is left from an earlier, longer fix script and would be out of date "
                           "beside the new one; remove it or name another FILE\n");

    // Past a gap in the numbers too.
    std::filesystem::remove(dir.File("fix-2.crs"));
    // fix-2.crs and fix-3.crs are gone by now, so a search that stopped at the first free number
    // would miss this one.
    testing::WriteFileBytes(dir.File("fix-4.crs"), earlier);
    RunOutput gap = Check(arguments);
    EXPECT_EQ(gap.err, "ombrix-run: the fix script was not written: " + dir.File("fix-4.crs") +
                           " is left from an earlier, longer fix script and would be out of date "
                           "beside the new one; remove it or name another FILE\n");

    // Now only fix.crs itself is in the way, and a script may replace an earlier script of the
    // same name.
    std::filesystem::remove(dir.File("fix-4.crs"));
    RunOutput written = Check(arguments);
    EXPECT_EQ(written.err, "");
    EXPECT_NE(written.out.find("Fix script: " + dir.File("fix.crs") + ": 1 ROM to fix"),
              std::string::npos)
        << written.out;
    EXPECT_NE(testing::ReadFileBytes(dir.File("fix.crs")), earlier);
}

// The check is a program beside ombrix-run; a copy of ombrix-run alone says
// what it lacks, and still runs scripts.
TEST(OmbrixRunCheck, ACopyWithoutTheCheckProgramSaysWhatItMisses) {
    TempDir dir;
    std::filesystem::copy_file(OMBRIX_RUN_PATH, dir.File("ombrix-run"));
    // mappers.dat goes along with the copy, so the check program is what the new folder lacks.
    std::filesystem::copy_file(std::filesystem::path(OMBRIX_RUN_PATH).parent_path() / "mappers.dat",
                               dir.File("mappers.dat"));
    testing::WriteFileBytes(dir.File("A.nes"),
                            RomFile(InesHeader(2, 1, 0, 1), FixtureRomData('A')));
    std::string copy = Quoted(dir.File("ombrix-run"));
    // Run through the shell and not through OmbrixRun, because the copy has to be started and not
    // the program that was built. Its standard error goes to a file that is read below.
    int status = std::system((copy + " --check --db " + Quoted(Fixture()) + " " +
                              Quoted(dir.File("A.nes")) + " 2>" + Quoted(dir.File("err")))
                                 .c_str());
    // system() returns a wait status, not the exit status. If the program was ended by a signal
    // there is no exit status, and -1 makes the comparison fail.
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 2);
    EXPECT_EQ(testing::ReadFileBytes(dir.File("err")),
              "ombrix-run: cannot check: " + dir.File("ombrix-check") +
                  ": No such file or directory; --check runs ombrix-check from the folder of "
                  "ombrix-run, and an ombrix-run copied or moved without it runs scripts only\n");
    // The script names A.nes without a folder, although the program is not started in the
    // temporary folder. The file beside the script is the one that must change.
    testing::WriteFileBytes(dir.File("s.crs"), "OPEN A.nes\r\nSET MAP 1\r\nSAVE A.nes\r\n");
    status = std::system((copy + " " + Quoted(dir.File("s.crs"))).c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
    // Byte 6 was 0x01, vertical mirroring with mapper 0. SET MAP 1 puts 1 into the high nibble and
    // must keep the mirroring: 0x11.
    EXPECT_EQ(testing::ReadFileBytes(dir.File("A.nes"))[6], 0x11);
}

TEST(OmbrixRunCheck, FindsTheDatabaseOrSaysWhereItLooked) {
    TempDir dir;
    testing::WriteFileBytes(dir.File("A.nes"),
                            RomFile(InesHeader(2, 1, 0, 1), FixtureRomData('A')));
    std::string data = dir.File("data");
    // Both variables point into the temporary folder, so a database that the user running the
    // tests has in the usual place is not found. OmbrixRun puts this text in front of the command.
    std::string env = "HOME=" + Quoted(dir.File("home")) + " XDG_DATA_HOME=" + Quoted(data);
    RunOutput none = OmbrixRun(dir, {"--check", dir.File("A.nes")}, env);
    EXPECT_EQ(none.status, 2);
    std::filesystem::path programs = std::filesystem::path(OMBRIX_RUN_PATH).parent_path();
    std::string beside = programs.string() + "/nes20db.xml";
    std::string installed = programs.parent_path().string() + "/share/corvalen-ombrix/nes20db.xml";
    // The order of the places is part of what is tested: the user's data folder, the folder of the
    // program, then share/ next to the folder of the program. The first is also the one the
    // message recommends. The test needs both of the latter places to be without a nes20db.xml.
    EXPECT_EQ(none.err,
              "ombrix-run: no NES 2.0 database (nes20db.xml) found; looked for\n"
              "  " +
                  data +
                  "/corvalen-ombrix/nes20db.xml\n"
                  "  " +
                  beside +
                  "\n"
                  "  " +
                  installed +
                  "\n"
                  "Put your copy of nes20db.xml in the first of these places, or name it with --db "
                  "FILE.\n");
    // An empty XDG_DATA_HOME counts as one that is not set, and the folder below HOME takes its
    // place.
    RunOutput noXdg = OmbrixRun(dir, {"--check", dir.File("A.nes")},
                                "HOME=" + Quoted(dir.File("home")) + " XDG_DATA_HOME=");
    EXPECT_NE(
        noXdg.err.find("\n  " + dir.File("home") + "/.local/share/corvalen-ombrix/nes20db.xml\n"),
        std::string::npos)
        << noXdg.err;

    std::filesystem::create_directories(data + "/corvalen-ombrix");
    std::filesystem::copy_file(Fixture(), data + "/corvalen-ombrix/nes20db.xml");
    RunOutput found = OmbrixRun(dir, {"--check", dir.File("A.nes")}, env);
    // With the fixture in the first place the same command now succeeds, and the report names the
    // file it used.
    EXPECT_EQ(found.status, 0) << found.err;
    EXPECT_EQ(found.out.substr(0, found.out.find('\n')),
              "Database: " + data + "/corvalen-ombrix/nes20db.xml (2026-12-01, 20 games)");

    testing::WriteFileBytes(dir.File("broken.xml"),
                            testing::ReadFileBytes(Fixture()).substr(0, 3000));
    RunOutput broken =
        OmbrixRun(dir, {"--check", "--db", dir.File("broken.xml"), dir.File("A.nes")}, env);
    EXPECT_EQ(broken.status, 2);
    EXPECT_EQ(broken.out, "");
    EXPECT_EQ(broken.err, "ombrix-run: " + dir.File("broken.xml") +
                              ":52: the file ends before the database does; is it truncated?\n");
}

// A relative path has nothing to stand on once the working folder is gone; an
// absolute one is still checked.
TEST(OmbrixRunCheck, SaysSoWhenTheWorkingFolderIsGone) {
    TempDir dir;
    testing::WriteFileBytes(dir.File("A.nes"),
                            RomFile(InesHeader(2, 1, 0, 1), FixtureRomData('A')));
    struct Case {
        std::string operand;
        int status;
        std::string err;
    };
    for (const Case& c : {
             Case{"x.nes", 2,
                  "ombrix-run: cannot check x.nes: the working folder cannot be found (No such "
                  "file or directory), and the path is relative to it\n"},
             Case{dir.File("A.nes"), 0, ""},
         }) {
        SCOPED_TRACE(c.operand);
        // Made anew for each case, because the command of the case before has removed it.
        std::filesystem::create_directory(dir.File("gone"));
        // The shell leaves the folder it stands in before the program starts.
        std::string gone =
            "cd " + Quoted(dir.File("gone")) + " && rmdir " + Quoted(dir.File("gone")) + " && ";
        // `gone` ends in "&&", so the program starts only if both the cd and the rmdir succeeded,
        // and then stands in a folder that no longer exists.
        RunOutput run = OmbrixRun(dir, {"--check", "--db", Fixture(), c.operand}, gone);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_EQ(run.err, c.err);
    }
}

// A name that holds a backslash and one that holds a control character must
// not print alike, in the report, its TSV form and the dry run of the fix.
TEST(OmbrixRunCheck, PrintsEveryPathByOneRuleThatTellsABackslashFromAControl) {
    struct Case {
        std::string name;
        std::string shown;
    };
    for (const Case& c : {
             // The first name holds a backslash and the letters x0A, the second a real line feed.
             // If only control characters were escaped, both would be shown as a\x0Ab.nes.
             // Doubling each backslash keeps them apart.
             Case{"a\\x0Ab.nes", "a\\\\x0Ab.nes"},
             Case{"a\nb.nes", "a\\x0Ab.nes"},
             Case{"tab\there.nes", "tab\\x09here.nes"},
             Case{"\\.nes", "\\\\.nes"},
         }) {
        SCOPED_TRACE(c.shown);
        TempDir dir;
        testing::WriteFileBytes(dir.File(c.name),
                                RomFile(InesHeader(2, 1, 0, 0), FixtureRomData('A')));
        std::string shown = dir.File(c.shown);
        // The folder is named and not the file, so the name comes from the file system and not
        // from the command line.
        RunOutput check = OmbrixRun(
            dir, {"--check", "--db", Fixture(), "--fix-script", dir.File("fix.crs"), dir.path()});
        EXPECT_NE(check.out.find("\ndiffers " + shown +
                                 ": Fixture A - NROM vertical: mirroring "
                                 "H->V\n"),
                  std::string::npos)
            << check.out;
        RunOutput tsv = OmbrixRun(dir, {"--check", "--db", Fixture(), "--tsv", dir.path()});
        // In the table a raw tab or line feed in a name would break the row into other columns or
        // lines. The escaped form keeps the path in the first column.
        EXPECT_NE(tsv.out.find("\n" + shown + "\tdiffers\t"), std::string::npos) << tsv.out;
        RunOutput dryRun = OmbrixRun(dir, {"--dry-run", dir.File("fix.crs")});
        EXPECT_EQ(dryRun.status, 0) << dryRun.err;
        // The script has to hold the real name so that the ROM is found, and the dry run must then
        // show it in the escaped form again, once for the SAVE and once for the write.
        EXPECT_NE(dryRun.out.find(", SAVE " + shown + ": writes " + shown + ": header"),
                  std::string::npos)
            << dryRun.out;
    }
}

// A database that holds a game twice with other fields, or a game no ROM can
// be, is still used: the check warns once, leaves the game out or calls its
// ROMs ambiguous, and writes no fix for them.
TEST(OmbrixRunCheck, WarnsOfADatabaseGameInDoubtAndFixesNoRomOfIt) {
    std::string fixture = testing::ReadFileBytes(Fixture());
    std::size_t start = fixture.find("\t<game><!-- Homebrew\\Fixtures\\Fixture A");
    // 9 is the length of "</game>" and its two line-end characters, so the piece is a whole entry
    // that can be inserted or replaced without breaking the lines around it.
    std::size_t length = fixture.find("</game>\r\n", start) + 9 - start;
    std::string a = fixture.substr(start, length);
    std::string end = "</nes20db>";
    struct Case {
        const char* name;
        std::string database;
        std::string warning;  // after the database's path
        int games;
        std::string line;  // of each ROM, % for its path
        std::string summary;
    };
    std::string copy = a;
    copy.replace(copy.find("Fixture A"), 9, "Fixture A2");
    // The hashes in the copy are untouched. It therefore describes the same data as game A, under
    // another name and with another mapper.
    copy.replace(copy.find("mapper=\"0\""), 10, "mapper=\"1\"");
    std::string zero = a;
    zero.replace(zero.find("<prgrom size=\"32768\""), 20, "<prgrom size=\"0\"");
    // The copy starts on the line of </nes20db>.
    std::string copyLine = std::to_string(
        std::count(fixture.begin(),
                   fixture.begin() + static_cast<std::ptrdiff_t>(fixture.find(end)), '\n') +
        1);
    // Counted from the file, so that the expected totals follow it: one more game with the copy,
    // one fewer when the game of size 0 is left out.
    int fixtureGames = 0;
    for (std::size_t at = 0; (at = fixture.find("\t<game>", at)) != std::string::npos; ++at) {
        ++fixtureGames;
    }
    for (const Case& c : {
             // The copy is put straight before </nes20db>, so it begins on the line where that tag
             // was. The constructor call makes a new string each time, which leaves `fixture`
             // whole for the other case.
             Case{"the same data with another mapper",
                  std::string(fixture).insert(fixture.find(end), copy),
                  ":" + copyLine + ": \"Fixture A2 - NROM vertical\" (line " + copyLine +
                      ") has the same data as \"Fixture A - NROM vertical\" (line 3) and other "
                      "fields; a ROM with this data is ambiguous",
                  fixtureGames + 1,
                  "ambiguous %: Fixture A - NROM vertical: the database has this data with other "
                  "fields as \"Fixture A2 - NROM vertical\" (line " +
                      copyLine + ")",
                  "2 ROMs: 0 match, 0 differ, 0 unknown, 2 ambiguous, 0 errors"},
             Case{"a PRG ROM of size 0", std::string(fixture).replace(start, length, zero),
                  ":10: the game's <prgrom> has size 0; the game that starts on line 3 is left "
                  "out",
                  fixtureGames - 1, "unknown %", "2 ROMs: 0 match, 0 differ, 2 unknown, 0 errors"},
         }) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        testing::WriteFileBytes(dir.File("db.xml"), c.database);
        std::filesystem::create_directory(dir.File("roms"));
        // Horizontal mirroring is wrong for game A, so with a database in order this ROM would get
        // a block. Here it must not, because its game is in doubt or missing.
        std::string rom = RomFile(InesHeader(2, 1, 0, 0), FixtureRomData('A'));
        testing::WriteFileBytes(dir.File("roms/A.nes"), rom);
        testing::WriteFileBytes(dir.File("roms/B.nes"), rom);
        RunOutput check = OmbrixRun(dir, {"--check", "--db", dir.File("db.xml"), "--fix-script",
                                          dir.File("fix.crs"), dir.File("roms")});
        EXPECT_EQ(check.status, 4);
        // Two ROMs are affected, but the warning is about the database and is given once.
        EXPECT_EQ(check.err, "ombrix-run: warning: " + dir.File("db.xml") + c.warning + "\n");
        std::string lines;
        for (const char* name : {"/A.nes", "/B.nes"}) {
            std::string line = c.line;
            // The line is copied first, as the replacement of the % changes it and the pattern is
            // needed for the second ROM.
            lines += line.replace(line.find('%'), 1, dir.File("roms") + name) + "\n";
        }
        // A script is written even with nothing to fix. The "ambiguous" count stands in the
        // summary only in the case that has such ROMs.
        EXPECT_EQ(check.out, "Database: " + dir.File("db.xml") + " (2026-12-01, " +
                                 std::to_string(c.games) + " games)\n" + lines + c.summary +
                                 "\nFix script: " + dir.File("fix.crs") +
                                 ": 0 ROMs to fix, 0 left out\n");
    }
}

// A name or a date of megabytes is cut for every line it shows on, so the
// report stays readable and the fix script stays one the runner takes.
TEST(OmbrixRunCheck, CutsLongNamesAndDatesOnEveryLine) {
    std::string fixture = testing::ReadFileBytes(Fixture());
    // 1048577 characters, one more than 1 MiB.
    const std::string longName = std::string((1 << 20) + 1, 'N');
    const std::string longDate = std::string(8 << 20, '2');
    struct Case {
        const char* name;
        std::string database;
        std::string shown;  // the start of the cut text, then "…"
    };
    for (const Case& c : {
             // 25 and 10 are the lengths of the name and the date that are replaced, so the rest
             // of the entry stays as it was.
             Case{"a name over 1 MiB",
                  std::string(fixture).replace(fixture.find("Fixture A - NROM vertical"), 25,
                                               longName),
                  "NNNNNNNNNN"},
             Case{"a date of 8 MiB",
                  std::string(fixture).replace(fixture.find("2026-12-01"), 10, longDate),
                  "2222222222"},
         }) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        testing::WriteFileBytes(dir.File("db.xml"), c.database);
        testing::WriteFileBytes(dir.File("A.nes"),
                                RomFile(InesHeader(2, 1, 0, 0), FixtureRomData('A')));
        RunOutput check = OmbrixRun(dir, {"--check", "--db", dir.File("db.xml"), "--fix-script",
                                          dir.File("fix.crs"), dir.File("A.nes")});
        // Exactly 1: the mirroring of the ROM is wrong, and neither long text may cause an error
        // of its own.
        EXPECT_EQ(check.status, 1) << check.err;
        std::string script = testing::ReadFileBytes(dir.File("fix.crs"));
        RunOutput dryRun = OmbrixRun(dir, {"--dry-run", dir.File("fix.crs")});
        EXPECT_EQ(dryRun.status, 0) << dryRun.err.substr(0, 500);
        // All the places where the name or the date could come through: the report, the messages,
        // the script and the dry run of it.
        for (const std::string* text : {&check.out, &check.err, &script, &dryRun.out}) {
            for (std::size_t at = 0, end; at < text->size(); at = end + 1) {
                // find() gives npos when there is no further line end, and the smaller of the two
                // values is then the end of the text. A last line without a line end is measured
                // too.
                end = std::min(text->find('\n', at), text->size());
                EXPECT_LE(end - at, 600u) << text->substr(at, 100);
            }
        }
        // The cut text must still show its beginning, followed by the ellipsis, so that leaving
        // the name or the date out altogether would not pass.
        EXPECT_NE(check.out.find(c.shown + "\u2026"), std::string::npos)
            << check.out.substr(0, 500);
        EXPECT_NE(script.find(c.shown + "\u2026"), std::string::npos) << script.substr(0, 500);
    }
}

TEST(CheckCommand, RefusesAMistakenCommandLine) {
    TempDir dir;
    testing::WriteFileBytes(dir.File("A.nes"),
                            RomFile(InesHeader(2, 1, 0, 1), FixtureRomData('A')));
    struct Case {
        std::vector<std::string> arguments;
        std::string firstLine;
    };
    // An option with "=" and nothing after it is treated like one at the end of the line whose
    // value is missing. A value that is there but wrong is repeated in the message. No --db is
    // needed, as these mistakes are found before a database is looked for.
    for (const Case& c :
         {Case{{}, "ombrix-run: --check needs a ROM file or folder"},
          Case{{"--db"}, "ombrix-run: --db needs a file name"},
          Case{{dir.File("A.nes"), "--fix-script"}, "ombrix-run: --fix-script needs a file name"},
          Case{{dir.File("A.nes"), "--target"},
               "ombrix-run: --target needs keep, nes2, ines, headerless or ntmini"},
          Case{{"--target", "nes20", dir.File("A.nes")},
               "ombrix-run: --target needs keep, nes2, ines, headerless or ntmini, not 'nes20'"},
          Case{{"--target=", dir.File("A.nes")},
               "ombrix-run: --target needs keep, nes2, ines, headerless or ntmini"},
          Case{{"--target=nes20", dir.File("A.nes")},
               "ombrix-run: --target needs keep, nes2, ines, headerless or ntmini, not 'nes20'"},
          Case{{"--db=", dir.File("A.nes")}, "ombrix-run: --db needs a file name"},
          Case{{"--tsv=yes", dir.File("A.nes")}, "ombrix-run: --tsv takes no value"},
          Case{{"--add-headers", dir.File("A.nes")},
               "ombrix-run: --add-headers needs --fix-script"},
          Case{{"--add-headers", "--fix-script", dir.File("fix.crs"), "--target=headerless",
                dir.File("A.nes")},
               "ombrix-run: --add-headers gives headers, which --target headerless takes off"},
          Case{{"--fast", dir.File("A.nes")}, "ombrix-run: unexpected argument '--fast'"}}) {
        SCOPED_TRACE(c.firstLine);
        RunOutput run = Check(c.arguments);
        EXPECT_EQ(run.status, 2);
        // Nothing on standard output, so a caller that reads the report does not take an error for
        // a part of it.
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err,
                  c.firstLine + "\nTry 'ombrix-run --check --help' for more information.\n");
    }
    RunOutput help = Check({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.substr(0, help.out.find('\n')),
              "Usage: ombrix-run --check [--db FILE] [--tsv] [--fix-script FILE]");
    // A fix script never replaces a ROM, whatever its name.
    RunOutput overRom =
        Check({"--db", Fixture(), "--fix-script", dir.File("A.nes"), dir.File("A.nes")});
    // The ROM itself matches, which adds 0, so the 2 comes from the script alone.
    EXPECT_EQ(overRom.status, 2);
    EXPECT_EQ(overRom.err, "ombrix-run: the fix script was not written: " + dir.File("A.nes") +
                               ": Is an iNES ROM, which a fix script never replaces\n");
    EXPECT_EQ(testing::ReadFileBytes(dir.File("A.nes")),
              RomFile(InesHeader(2, 1, 0, 1), FixtureRomData('A')));
    // Nor one whose signature is damaged, which the report itself lists.
    const std::string broken =
        "XES\x1a" + RomFile(InesHeader(2, 1, 0, 1), FixtureRomData('A')).substr(4);
    testing::WriteFileBytes(dir.File("broken.nes"), broken);
    RunOutput overBroken =
        Check({"--db", Fixture(), "--fix-script", dir.File("broken.nes"), dir.File("A.nes")});
    EXPECT_EQ(overBroken.status, 2);
    EXPECT_EQ(overBroken.err,
              "ombrix-run: the fix script was not written: " + dir.File("broken.nes") +
                  ": Has the name of a ROM (.nes), which a fix script never "
                  "replaces\n");
    // The refusal must leave the file as it was, not emptied by an attempt to open it for writing.
    EXPECT_EQ(testing::ReadFileBytes(dir.File("broken.nes")), broken);
}

}  // namespace
}  // namespace ombrix
