/*
 * Checks that cleaning a header writes the signature to bytes 0 to 3 and zeros to bytes 8 to 15,
 * and leaves bytes 4 to 7 and the data after the header alone. CleanHeader is run directly on a
 * path, with a recording file system where the calls matter. CleanHeaderCommand takes the path
 * from a panel, cleans that file and reports success through the prompts. Expected contents are
 * put together from two shared constants.
 */
#include "rom/clean_header.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/failure.h"
#include "panel/field_panel.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

namespace ombrix {
namespace {

using testing::MessageCall;
using testing::ScriptedPrompts;
using testing::TempDir;

const std::string signature = "NES\x1a";
// Bytes 4 to 7 of the header. They all differ, so a lost or swapped byte shows.
const std::string sizesAndFlags = "\x02\x01\x41\x0f";

// One positioned write of all sixteen bytes, offsets 4 to 7 as read: a clean
// that is cut short (kill -9) leaves the old header or the new, never a mix.
TEST(CleanHeader, RewritesSignatureAndTailOnlyInOneWrite) {
    struct Case {
        std::string before, after;
    };
    const std::string data = "rom data after the header";
    // A file shorter than a header grows to 16 bytes, with zeros for what it lacked: the six-byte
    // case keeps its two bytes after the signature and gets ten zeros, 4 + 2 + 10 = 16. A header
    // that is already clean is still written.
    for (const Case& c : {
             Case{"XYZW" + sizesAndFlags + "DiskDude" + data,
                  signature + sizesAndFlags + std::string(8, '\0') + data},
             Case{signature + sizesAndFlags + std::string(8, '\0') + data,
                  signature + sizesAndFlags + std::string(8, '\0') + data},
             Case{"", signature + std::string(12, '\0')},
             Case{"NE", signature + std::string(12, '\0')},
             Case{"XYZW\x02\x01", signature + "\x02\x01" + std::string(10, '\0')},
             Case{"XYZW" + sizesAndFlags + "abc", signature + sizesAndFlags + std::string(8, '\0')},
         }) {
        SCOPED_TRACE(::testing::PrintToString(c.before));
        TempDir dir;
        std::string path = dir.File("game.nes");
        testing::WriteFileBytes(path, c.before);
        testing::TestFiles files;
        CleanHeader(path, files);
        EXPECT_EQ(testing::ReadFileBytes(path), c.after);
        // The whole list is compared, so a second write would fail the test even if the content
        // came out right.
        EXPECT_EQ(files.calls,
                  (std::vector<std::string>{"Open " + path, "ReadAt " + path + " 0 16",
                                            "WriteAt " + path + " 0 16", "Close " + path}));
    }
}

TEST(CleanHeader, CreatesAMissingFileAndIgnoresAnEmptyPath) {
    TempDir dir;
    CleanHeader(dir.File("new.nes"));
    EXPECT_EQ(testing::ReadFileBytes(dir.File("new.nes")), signature + std::string(12, '\0'));
    testing::TestFiles files;
    CleanHeader("", files);
    EXPECT_TRUE(files.calls.empty());
}

// A clean that fails says nothing of having saved.
TEST(CleanHeaderCommand, FailsForPathsThatCannotBeOpenedWithoutAMessage) {
    TempDir dir;
    // The first path is a folder and the second lies in folders that do not exist, so neither can
    // be opened or created as a file.
    for (const std::string& path : {dir.path(), dir.File("no/dir/a.nes")}) {
        SCOPED_TRACE(path);
        FieldPanel panel;
        panel.SetRomPath(path);
        ScriptedPrompts prompts;
        EXPECT_THROW(CleanHeaderCommand(panel, prompts), FileError);
        EXPECT_TRUE(prompts.calls.empty());
    }
}

TEST(CleanHeaderCommand, CleansTheLoadedFileAndKeepsTheEdits) {
    TempDir dir;
    std::string path = dir.File("game.nes");
    testing::WriteFileBytes(path, signature + sizesAndFlags + "DiskDude");
    FieldPanel panel;
    panel.SetRomPath(path);
    // Differs from the 2 in the file's byte 4, so a panel filled again from the file would show.
    panel.SetPrg("9");
    ScriptedPrompts prompts;
    CleanHeaderCommand(panel, prompts);
    EXPECT_EQ(testing::ReadFileBytes(path), signature + sizesAndFlags + std::string(8, '\0'));
    EXPECT_EQ(prompts.calls,
              (std::vector{MessageCall("NES Header Cleaned", "Saved!", MessageIcon::information,
                                       MessageButtons::ok)}));
    EXPECT_EQ(panel.romPath(), path);
    EXPECT_EQ(panel.prg(), "9");
}

TEST(CleanHeaderCommand, DoesNothingWithoutAFile) {
    for (const char* romPath : {"", "*.nes"}) {
        FieldPanel panel;
        panel.SetRomPath(romPath);
        ScriptedPrompts prompts;
        CleanHeaderCommand(panel, prompts);
        EXPECT_TRUE(prompts.calls.empty());
    }
    // A missing file is normally created by a clean, so taking this text for a path would leave a
    // file of that name in the working directory.
    EXPECT_FALSE(testing::FileExists("*.nes"));
}

}  // namespace
}  // namespace ombrix
