// Writing 16 given bytes over a header: exactly those bytes, in one write, the
// rest of the file byte for byte as it was; what is no header is left alone.
#include "rom/put_header.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/dry_run.h"
#include "core/failure.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

namespace ombrix {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// Copies exactly headerSize characters and checks nothing, so the text must hold at least that
// many; a shorter one would be read past its end.
HeaderBytes Bytes(const std::string& text) {
    HeaderBytes header{};
    std::copy_n(text.begin(), headerSize, header.begin());
    return header;
}

// An archaic header with a ripper's name and a damaged signature: bytes no
// panel can hold, which must come back as they were.
const std::string junk("NES\x00\x10\x08\x12\x44isk\x44ude!", 16);
// The length 16 is given because the header holds zero bytes: built from the literal alone, the
// string would end at the first one, after 7 characters.
const std::string ines("NES\x1a\x10\x08\x41\x00\0\0\0\0\0\0\0\0", 16);
// The bytes repeat only after 251 places, since 13 and 251 share no factor, so data shifted by a
// header's 16 bytes would not compare equal. The first three are 0, 13 and 26.
const std::string data = [] {
    std::string bytes;
    for (int i = 0; i < 40000; ++i) {
        bytes += static_cast<char>(i * 13 % 251);
    }
    return bytes;
}();

TEST(PutHeader, WritesTheSixteenBytesAsGivenAndNothingElse) {
    struct Case {
        const char* name;
        std::string file;
        std::string header;
    };
    const Case cases[] = {
        {"junk back over a clean header", ines + data, junk},
        {"a clean header over junk", junk + data, ines},
        {"the same bytes again", ines + data, ines},
        {"a file that is a header alone", ines, junk},
    };
    for (const Case& c : cases) {
        for (bool dry : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (dry ? ", dry run" : ""));
            TempDir dir;
            std::string rom = dir.File("Game.nes");
            testing::WriteFileBytes(rom, c.file);
            DryRun dryRun;
            // The cast lets both arms of the choice have the type FileSystem. TestFiles notes the
            // calls made through it, so one check of the write serves the disk and the dry run
            // alike.
            testing::TestFiles files(dry ? static_cast<FileSystem&>(dryRun) : SystemFiles());
            PutHeader(rom, Bytes(c.header), files);
            // For the file that is a header alone, substr starts exactly at the end, which is
            // allowed and gives an empty string, so just 16 bytes are expected.
            std::string expected = c.header + c.file.substr(headerSize);
            EXPECT_EQ(files.Calls("WriteAt"), std::vector<std::string>{"WriteAt " + rom + " 0 16"})
                << "one positioned write";
            if (!dry) {
                EXPECT_EQ(testing::ReadFileBytes(rom), expected);
                continue;
            }
            EXPECT_EQ(testing::ReadFileBytes(rom), c.file) << "the dry run wrote";
            // The disk still holds the old bytes, so the new ones have to be read back through the
            // same DryRun object that took the write.
            std::unique_ptr<OpenFile> seen = dryRun.Open(rom, FileAccess::read);
            std::string read(seen->size(), '\0');
            seen->ReadAt(0, {reinterpret_cast<std::uint8_t*>(read.data()), read.size()});
            EXPECT_EQ(read, expected) << "the dry run sees what the run would leave";
        }
    }
}

TEST(PutHeader, RefusesWhatHoldsNoHeaderAndWritesNothing) {
    struct Case {
        const char* name;
        std::function<void(const std::string& rom)> make;
        std::string reason;
    };
    const Case cases[] = {
        {"a file one byte short of a header",
         [](const std::string& rom) { testing::WriteFileBytes(rom, ines.substr(0, 15)); },
         "Is 15 bytes long, shorter than a header"},
        {"an empty file", [](const std::string& rom) { testing::WriteFileBytes(rom, ""); },
         "Is 0 bytes long"},
        {"a missing file", [](const std::string&) {}, "No such file or directory"},
        {"a folder", [](const std::string& rom) { fs::create_directory(rom); }, "Is a directory"},
    };
    for (const Case& c : cases) {
        for (bool dry : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (dry ? ", dry run" : ""));
            TempDir dir;
            std::string rom = dir.File("Game.nes");
            c.make(rom);
            // The snapshot is of the folder, not of the one file, so a missing file that a refused
            // write had created would show up too.
            auto before = testing::Snapshot(dir.path());
            DryRun dryRun;
            try {
                PutHeader(rom, Bytes(junk), dry ? static_cast<FileSystem&>(dryRun) : SystemFiles());
                ADD_FAILURE() << "not refused";
            } catch (const FileError& error) {
                EXPECT_EQ(error.path(), rom);
                EXPECT_NE(error.text().find(c.reason), std::string::npos) << error.text();
            }
            EXPECT_EQ(testing::Snapshot(dir.path()), before);
        }
    }
}

}  // namespace
}  // namespace ombrix
