/*
 * Checks where the database is looked for and which file is taken. DatabasePlaces is tested on
 * plain arguments, so its cases need no files or environment. LocateGameDatabase depends on the
 * real environment and disk, so its test points XDG_DATA_HOME at a temporary folder while it runs.
 */
#include "gamedb/database_location.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/program_directory.h"
#include "tests/support/temp_dir.h"

namespace ombrix {
namespace {

using testing::TempDir;

TEST(DatabasePlaces, LooksInTheUserDataFolderThenBesideTheProgramThenInItsDataFolder) {
    struct Case {
        const char* xdgDataHome;
        const char* home;
        std::vector<std::string> places;
    };
    const std::string programs = "/usr/bin/nes20db.xml";
    const std::string data = "/usr/share/corvalen-ombrix/nes20db.xml";
    // An empty or relative XDG_DATA_HOME counts as unset, and the folder under the home directory
    // takes its place. With neither value given, the user's place is left out and two places
    // remain.
    const std::vector<Case> cases{
        {"/data", "/home/ann", {"/data/corvalen-ombrix/nes20db.xml", programs, data}},
        {nullptr,
         "/home/ann",
         {"/home/ann/.local/share/corvalen-ombrix/nes20db.xml", programs, data}},
        {"", "/home/ann", {"/home/ann/.local/share/corvalen-ombrix/nes20db.xml", programs, data}},
        {"relative/data",
         "/home/ann",
         {"/home/ann/.local/share/corvalen-ombrix/nes20db.xml", programs, data}},
        {nullptr, nullptr, {programs, data}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xdgDataHome ? c.xdgDataHome : "(unset)");
        EXPECT_EQ(DatabasePlaces(c.xdgDataHome, c.home, "/usr/bin"), c.places);
    }
}

// Sets an environment variable for one test and puts it back afterwards.
class ScopedVariable {
  public:
    ScopedVariable(const char* name, const std::string& value) : name_(name) {
        const char* old = std::getenv(name);
        // Copied before setenv runs, because the pointer from getenv may no longer be valid after
        // it.
        if (old != nullptr) {
            old_ = old;
        }
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable() {
        // A variable that was not set before is removed, not left empty.
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(LocateGameDatabase, TakesTheNamedFileOrTheFirstPlaceThatHasOne) {
    TempDir dir;
    // Declared after dir, so the variable is put back before dir is destroyed.
    ScopedVariable data("XDG_DATA_HOME", dir.path());
    // This file was never made: a named path is returned without a check that it exists.
    EXPECT_EQ(LocateGameDatabase(dir.File("mine.xml")), dir.File("mine.xml"));
    std::string besideProgram = ProgramDirectory() + "/nes20db.xml";
    std::string installed = std::filesystem::path(ProgramDirectory()).parent_path().string() +
                            "/share/corvalen-ombrix/nes20db.xml";
    // These two lie near the real test program, outside the temporary folder. A database there
    // would be found, and the search below could not fail as expected.
    ASSERT_FALSE(testing::FileExists(besideProgram));
    ASSERT_FALSE(testing::FileExists(installed));
    try {
        LocateGameDatabase(std::nullopt);
        ADD_FAILURE() << "found one";
    } catch (const DatabaseNotFound& notFound) {
        std::string ours = dir.path() + "/corvalen-ombrix/nes20db.xml";
        EXPECT_EQ(notFound.places(), (std::vector<std::string>{ours, besideProgram, installed}));
        EXPECT_EQ(std::string(notFound.what()),
                  "no NES 2.0 database (nes20db.xml) found; looked for\n  " + ours + "\n  " +
                      besideProgram + "\n  " + installed);
    }
    std::filesystem::create_directories(dir.File("corvalen-ombrix"));
    // An empty file is enough, since its presence decides here and not its contents.
    testing::WriteFileBytes(dir.File("corvalen-ombrix/nes20db.xml"), "");
    EXPECT_EQ(LocateGameDatabase(std::nullopt), dir.File("corvalen-ombrix/nes20db.xml"));
}

}  // namespace
}  // namespace ombrix
