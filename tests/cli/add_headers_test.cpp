// Headerless ROMs through the real program: the check names them, gives them a
// header only with --add-headers, the dry run says what it would add and
// writes nothing, the run gives each its header in front of its old content,
// and the next check finds them matching.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/header_bytes.h"
#include "tests/cli/ombrix_run_program.h"
#include "tests/support/gamedb_fixture.h"
#include "tests/support/temp_dir.h"

namespace ombrix {
namespace {

using testing::FixtureRomData;
using testing::TempDir;

using testing::OmbrixRun;
using testing::RunOutput;

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

TEST(AddHeaders, CheckDryRunRunCheckAgain) {
    struct Case {
        const char* name;
        std::vector<std::string> options;  // after --check and the database
        int checkStatus;
        std::size_t added;  // ADDHEADER blocks in the script
    };
    const Case cases[] = {
        {"not asked for", {}, 1, 0},
        {"asked for", {"--add-headers"}, 1, 3},
        {"asked for, NES 2.0", {"--add-headers", "--target", "nes2"}, 1, 3},
        {"asked for, iNES only", {"--add-headers", "--target", "ines"}, 1, 2},
    };
    // Three games without a header, one of them NES 2.0 for keep and left out for ines.
    const std::map<std::string, std::string> headerless{
        {"A NROM.nes", FixtureRomData('A')},
        {"B, MMC3.nes", FixtureRomData('B')},
        {"Multi/J mapper 268.nes", FixtureRomData('J')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string roms = dir.File("roms");
        std::filesystem::create_directories(roms + "/Multi");
        for (const auto& [name, bytes] : headerless) {
            testing::WriteFileBytes(roms + "/" + name, bytes);
        }
        ASSERT_EQ(::chmod((roms + "/A NROM.nes").c_str(), 0640), 0);

        std::vector<std::string> check{"--check", "--db", testing::GameDatabaseFixturePath(),
                                       "--fix-script", dir.File("fix.crs")};
        check.insert(check.end(), c.options.begin(), c.options.end());
        check.push_back(roms);
        RunOutput first = OmbrixRun(dir, check);
        EXPECT_EQ(first.status, c.checkStatus) << first.out << first.err;
        EXPECT_EQ(Count(first.out, "\nheaderless " + roms + "/"), 3u) << first.out;
        std::string script = testing::ReadFileBytes(dir.File("fix.crs"));
        EXPECT_EQ(Count(script, "ADDHEADER " + roms + "/"), c.added) << script;
        EXPECT_EQ(Count(script, "--add-headers gives it one"), c.added == 0 ? 3u : 0u) << script;

        auto before = testing::Snapshot(roms);
        RunOutput dryRun = OmbrixRun(dir, {"--dry-run", dir.File("fix.crs")});
        EXPECT_EQ(dryRun.status, 0) << dryRun.out << dryRun.err;
        EXPECT_EQ(Count(dryRun.out, ": adds the header 4E 45 53 1A "), c.added) << dryRun.out;
        EXPECT_TRUE(testing::Snapshot(roms) == before) << "the dry run wrote";

        RunOutput run = OmbrixRun(dir, {dir.File("fix.crs")});
        EXPECT_EQ(run.status, 0) << run.out << run.err;

        RunOutput again =
            OmbrixRun(dir, {"--check", "--db", testing::GameDatabaseFixturePath(), roms});
        EXPECT_EQ(Count(again.out, "\nmatch "), c.added) << again.out;
        for (const auto& [name, bytes] : headerless) {
            SCOPED_TRACE(name);
            std::string now = testing::ReadFileBytes(roms + "/" + name);
            if (now.size() == bytes.size()) {
                EXPECT_EQ(now, bytes) << "left as it was";
                continue;
            }
            ASSERT_EQ(now.size(), bytes.size() + headerSize);
            EXPECT_EQ(now.substr(0, 4), std::string("NES\x1a"));
            EXPECT_EQ(now.substr(headerSize), bytes) << "the old content after the header";
        }
        struct stat status {};
        ASSERT_EQ(::stat((roms + "/A NROM.nes").c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0640u);

        // A second run of the same script finds the ROMs no longer as checked.
        if (c.added != 0) {
            RunOutput second = OmbrixRun(dir, {dir.File("fix.crs")});
            EXPECT_EQ(second.status, 1) << second.out << second.err;
            EXPECT_NE(second.err.find("not the ROM this entry was made for"), std::string::npos)
                << second.err;
        }
    }
}

TEST(AddHeaders, NeedsAFixScript) {
    TempDir dir;
    RunOutput run = OmbrixRun(
        dir, {"--check", "--db", testing::GameDatabaseFixturePath(), "--add-headers", dir.path()});
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.err.starts_with("ombrix-run: --add-headers needs --fix-script\n")) << run.err;
}

}  // namespace
}  // namespace ombrix
