#include "rom/headerless_rom.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/scripted_prompts.h"
#include "tests/support/temp_dir.h"

namespace ombrix {
namespace {

using testing::MessageCall;
using testing::ScriptedPrompts;
using testing::TempDir;

// A ROM's data alone is whole 8 KiB units; a header in front adds 16 bytes;
// the signature tells a header whatever the size.
TEST(HeaderlessRom, IsGuessedByAMissingSignatureAndASizeOfWholeUnits) {
    struct Case {
        const char* name;
        std::string bytes;
        bool headerless;
    };
    const std::string unit(8192, '\x5a');
    const std::vector<Case> cases{
        {"data alone", unit + unit, true},
        {"one unit", unit, true},
        {"data behind a damaged signature", "NES\x1b" + std::string(12, '\0') + unit, false},
        {"a header in front", "NES\x1a" + std::string(12, '\0') + unit, false},
        {"signed and whole units", "NES\x1a" + unit.substr(4), false},
        {"half a unit", unit.substr(4096), false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string path = dir.File("rom.nes");
        testing::WriteFileBytes(path, c.bytes);
        ScriptedPrompts prompts;
        EXPECT_EQ(RefuseHeaderless(path, "", prompts), c.headerless);
        EXPECT_EQ(prompts.calls.size(), c.headerless ? 1U : 0U);
        EXPECT_EQ(testing::ReadFileBytes(path), c.bytes);
    }
}

// What the caller knows refuses a file the size would not give away; a file
// that cannot be read is left to the write, which says why.
TEST(HeaderlessRom, RefusesWhatTheCallerKnowsAndLeavesUnreadableFilesToTheWrite) {
    TempDir dir;
    std::string path = dir.File("odd size.nes");
    testing::WriteFileBytes(path, std::string(8192 + 100, '\x5a'));
    ScriptedPrompts prompts;
    EXPECT_TRUE(RefuseHeaderless(path, "the database says so", prompts));
    EXPECT_EQ(prompts.calls,
              (std::vector{MessageCall(
                  "Nothing written: odd size.nes has no header (the database says so). Save and "
                  "Clean Header would write one over the first 16 bytes of its game data; File, "
                  "Check Folder with \"Give headerless ROMs a header\" gives it one.",
                  "No Header", MessageIcon::critical, MessageButtons::ok)}));
    prompts.calls.clear();
    EXPECT_FALSE(RefuseHeaderless(dir.File("missing.nes"), "", prompts));
    EXPECT_FALSE(RefuseHeaderless(dir.path(), "", prompts));
    EXPECT_TRUE(prompts.calls.empty());
}

}  // namespace
}  // namespace ombrix
