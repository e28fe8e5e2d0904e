/*
 * Drives ChooseDatabaseCommand through scripted prompts, with no real dialog, against folders made
 * new for each run. A Places lays out those folders, a ScriptedPrompts holds the answers and
 * records the calls, and the command gets both. The tests then compare the returned choice or the
 * thrown FileError, the calls made, and the files on disk, often with a snapshot taken just before
 * the command. Setup therefore has to be finished before that snapshot, and the answers scripted
 * before the command runs.
 */
#include "gamedb/database_choice.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/failure.h"
#include "tests/gamedb/fixture_database.h"
#include "tests/support/gamedb_fixture.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/temp_dir.h"

namespace ombrix {
namespace {

using testing::ChooseFileCall;
using testing::MessageCall;
using testing::PromptCall;
using testing::ScriptedPrompts;
using testing::TempDir;

// Expected as the first recorded call wherever the calls are compared. It stands alone when the
// chooser is cancelled or the picked file is already in use.
const PromptCall chooser = ChooseFileCall(ChooserMode::open, "NES 2.0 XML Database", "*.xml");

std::string Fixture() {
    return testing::ReadFileBytes(testing::GameDatabaseFixturePath());
}

std::string Games() {
    return std::to_string(testing::FixtureDatabase().entries().size()) + " games";
}

// A user data folder that has no database yet, and the program's own folder
// after it, as DatabasePlaces gives them.
struct Places {
    // Has to stay the first member: members are initialized in the order of declaration, and the
    // paths below call dir.File().
    TempDir dir;
    std::string first = dir.File("data/corvalen-ombrix/nes20db.xml");
    std::string program = dir.File("program/nes20db.xml");
    std::vector<std::string> all{first, program};
    std::string chosen = dir.File("Downloads/nes20db.xml");

    // Makes the program and Downloads folders but not data/corvalen-ombrix, so a copy to the first
    // place succeeds only if the command makes that folder itself. Tests that need a file there
    // beforehand make the folder first.
    Places() {
        std::filesystem::create_directories(dir.File("program"));
        std::filesystem::create_directories(dir.File("Downloads"));
        testing::WriteFileBytes(chosen, Fixture());
    }
};

// Pass true when a file already stands in the first place; only then does the text mention a
// replacement.
PromptCall Question(const Places& places, bool replaces) {
    return MessageCall(
        "Copy this database to where the window and ombrix-run --check look first?\r\r" +
            places.chosen + ": " + Games() + "\r\rIt goes to " + places.first +
            (replaces ? ", replacing the database there" : "") + ". Both then use it.",
        "Choose Database", MessageIcon::none, MessageButtons::yesNo);
}

TEST(ChooseDatabaseCommand, CopiesTheChosenDatabaseWholeToTheFirstPlaceAfterTheQuestion) {
    struct Case {
        const char* name;
        const char* old;  // the first place's file before, or null for none
        MessageAnswer answer;
        DatabaseChoice::Outcome outcome;
    };
    // Closing the question counts as a no, so both answers give declined. The old database holds
    // no game, yet it is still announced as replaced.
    const std::vector<Case> cases{
        {"yes, a new folder", nullptr, MessageAnswer::yes, DatabaseChoice::Outcome::copied},
        {"yes, over an old one", "<nes20db></nes20db>", MessageAnswer::yes,
         DatabaseChoice::Outcome::copied},
        {"no", "<nes20db></nes20db>", MessageAnswer::no, DatabaseChoice::Outcome::declined},
        {"closed", nullptr, MessageAnswer::cancel, DatabaseChoice::Outcome::declined},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Places places;
        if (c.old != nullptr) {
            std::filesystem::create_directories(places.dir.File("data/corvalen-ombrix"));
            testing::WriteFileBytes(places.first, c.old);
        }
        // Taken after the old file is written, so a declined case proves that this file was kept
        // as well.
        const auto before = testing::Snapshot(places.dir.path());
        ScriptedPrompts prompts;
        prompts.fileAnswers = {places.chosen};
        prompts.messageAnswers = {c.answer};
        DatabaseChoice choice = ChooseDatabaseCommand(prompts, places.all);
        EXPECT_EQ(prompts.calls,
                  (std::vector<PromptCall>{chooser, Question(places, c.old != nullptr)}));
        EXPECT_EQ(choice.outcome, c.outcome);
        if (c.outcome == DatabaseChoice::Outcome::copied) {
            EXPECT_EQ(choice.path, places.first);
            EXPECT_EQ(choice.games, testing::FixtureDatabase().entries().size());
            EXPECT_EQ(testing::ReadFileBytes(places.first), Fixture());
            // The chosen file has to survive: it is copied, not moved.
            EXPECT_EQ(testing::ReadFileBytes(places.chosen), Fixture());
        } else {
            EXPECT_EQ(testing::Snapshot(places.dir.path()), before);
        }
    }
}

// What the read finds wrong is said before anything is asked or copied.
TEST(ChooseDatabaseCommand, RefusesWhatIsNoReadableDatabaseWithItsReason) {
    struct Case {
        const char* name;
        std::string bytes;  // of the chosen file; "folder" makes it one
        std::string reason;
    };
    const std::vector<Case> cases{
        {"a web page", "<html><body>nes20db.xml</body></html>\n",
         "line 1: the root element is <html>, not <nes20db>: this is no NES 2.0 database."},
        {"an empty file", "", "line 1: the file is empty."},
        {"cut short", Fixture().substr(0, 2000),
         "line 35: the file ends before the database does; is it truncated?"},
        {"no game in it", "<nes20db date=\"2026-12-01\">\n</nes20db>\n", "it holds no game."},
        {"a folder", "folder", "Is a directory."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Places places;
        // Places has already written a good database under this name, and it has to go before a
        // folder can take the name.
        std::filesystem::remove(places.chosen);
        if (c.bytes == "folder") {
            std::filesystem::create_directory(places.chosen);
        } else {
            testing::WriteFileBytes(places.chosen, c.bytes);
        }
        const auto before = testing::Snapshot(places.dir.path());
        ScriptedPrompts prompts;
        prompts.fileAnswers = {places.chosen};
        // A yes is ready, so a command that went on to copy in spite of the error would show up in
        // the snapshot.
        prompts.messageAnswers = {MessageAnswer::yes};
        DatabaseChoice choice = ChooseDatabaseCommand(prompts, places.all);
        EXPECT_EQ(choice.outcome, DatabaseChoice::Outcome::refused);
        EXPECT_EQ(prompts.calls,
                  (std::vector<PromptCall>{
                      chooser, MessageCall("The file \"" + places.chosen +
                                               "\" cannot be the NES 2.0 database: " + c.reason +
                                               "\rNothing was copied.",
                                           "Error", MessageIcon::critical, MessageButtons::ok)}));
        EXPECT_EQ(testing::Snapshot(places.dir.path()), before);
    }
}

TEST(ChooseDatabaseCommand, ACancelledChooserDoesNothing) {
    Places places;
    const auto before = testing::Snapshot(places.dir.path());
    // No file answer is scripted, which stands for a chooser closed without a pick.
    ScriptedPrompts prompts;
    DatabaseChoice choice = ChooseDatabaseCommand(prompts, places.all);
    EXPECT_EQ(choice.outcome, DatabaseChoice::Outcome::cancelled);
    EXPECT_EQ(prompts.calls, std::vector<PromptCall>{chooser});
    EXPECT_EQ(testing::Snapshot(places.dir.path()), before);
}

// The database the programs find already, by any name, is used as it is:
// there is nothing to copy and nothing to ask.
TEST(ChooseDatabaseCommand, TheDatabaseInUseIsTakenWithoutACopy) {
    struct Case {
        const char* name;
        bool inFirstPlace;  // else only in the program's folder
        bool byLink;
    };
    for (const Case& c :
         {Case{"the first place", true, false}, Case{"the program's folder", false, false},
          Case{"a link to it", true, true}}) {
        SCOPED_TRACE(c.name);
        Places places;
        const std::string& inUse = c.inFirstPlace ? places.first : places.program;
        std::filesystem::create_directories(std::filesystem::path(inUse).parent_path());
        testing::WriteFileBytes(inUse, Fixture());
        std::string chosen = inUse;
        if (c.byLink) {
            chosen = places.dir.File("Downloads/link.xml");
            // The link sits outside the searched places, so comparing path strings alone would
            // miss that it leads to the database in use.
            std::filesystem::create_symlink(inUse, chosen);
        }
        const auto before = testing::Snapshot(places.dir.path());
        ScriptedPrompts prompts;
        prompts.fileAnswers = {chosen};
        DatabaseChoice choice = ChooseDatabaseCommand(prompts, places.all);
        EXPECT_EQ(choice.outcome, DatabaseChoice::Outcome::inPlace);
        // For the link, this is the place it leads to, not the path that was picked.
        EXPECT_EQ(choice.path, inUse);
        EXPECT_EQ(prompts.calls, std::vector<PromptCall>{chooser});
        EXPECT_EQ(testing::Snapshot(places.dir.path()), before);
    }
}

// A database kept in the program's folder is passed over once another is
// chosen: the copy goes first, where both programs look before it.
TEST(ChooseDatabaseCommand, ACopyGoesAheadOfTheProgramsDatabase) {
    Places places;
    testing::WriteFileBytes(places.program, "<nes20db></nes20db>");
    ScriptedPrompts prompts;
    prompts.fileAnswers = {places.chosen};
    prompts.messageAnswers = {MessageAnswer::yes};
    DatabaseChoice choice = ChooseDatabaseCommand(prompts, places.all);
    EXPECT_EQ(choice.outcome, DatabaseChoice::Outcome::copied);
    EXPECT_EQ(testing::ReadFileBytes(places.first), Fixture());
    // The program's own database is neither replaced nor removed; it only comes later in the
    // search.
    EXPECT_EQ(testing::ReadFileBytes(places.program), "<nes20db></nes20db>");
}

// What was read is what is copied: a file changed while the question was open
// is not, and a copy that cannot be made leaves the place as it was.
TEST(ChooseDatabaseCommand, ACopyThatCannotBeWhatWasReadOrCannotBeMadeFails) {
    {
        SCOPED_TRACE("changed at the question");
        Places places;
        ScriptedPrompts prompts;
        prompts.fileAnswers = {places.chosen};
        prompts.messageAnswers = {MessageAnswer::yes};
        // The question comes after the read and before the copy, so a write at that moment falls
        // between the two. The check on the kind matters: a write at the chooser call would come
        // before the read and go unnoticed. The added XML comment leaves the games as they were,
        // so only a comparison with what was read can reveal the change.
        prompts.onCall = [&places](const PromptCall& call) {
            if (call.kind == PromptCall::Kind::message) {
                testing::WriteFileBytes(places.chosen, Fixture() + "<!-- more -->\n");
            }
        };
        try {
            ChooseDatabaseCommand(prompts, places.all);
            ADD_FAILURE() << "copied";
        } catch (const FileError& error) {
            // The error names the file it concerns: the chosen one here, the destination in the
            // next block.
            EXPECT_EQ(error.path(), places.chosen);
            EXPECT_EQ(error.reason(), "it changed after it was read; choose it again");
        }
        EXPECT_FALSE(testing::FileExists(places.first));
    }
    {
        SCOPED_TRACE("a file where its folder goes");
        Places places;
        // A plain file named data keeps data/corvalen-ombrix from being made, so the copy fails
        // before it can write anything.
        testing::WriteFileBytes(places.dir.File("data"), "not a folder");
        ScriptedPrompts prompts;
        prompts.fileAnswers = {places.chosen};
        prompts.messageAnswers = {MessageAnswer::yes};
        try {
            ChooseDatabaseCommand(prompts, places.all);
            ADD_FAILURE() << "copied";
        } catch (const FileError& error) {
            EXPECT_EQ(error.path(), places.first);
            // Only the start of the reason is fixed; what follows the colon is left open and is
            // printed on a mismatch.
            EXPECT_NE(error.reason().find("its folder " + places.dir.File("data/corvalen-ombrix") +
                                          " cannot be made: "),
                      std::string::npos)
                << error.reason();
        }
        EXPECT_EQ(testing::ReadFileBytes(places.dir.File("data")), "not a folder");
    }
}

}  // namespace
}  // namespace ombrix
