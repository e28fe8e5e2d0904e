/*
 * Checks that one table of options agrees with what users read and with what the parser accepts.
 * The help tests take their text partly from running the built programs and partly by calling
 * CheckUsage directly, then search it for lines put together from the table. The database test
 * holds the --db help against the places the lookup itself returns, so a change to either shows up
 * here. The parser test calls ParseCommandLine in-process and compares operands, option values and
 * the error text for each command.
 */
#include "cli/options.h"

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cli/check_command.h"
#include "gamedb/database_location.h"
#include "tests/support/temp_dir.h"

namespace ombrix {
namespace {

// The single quotes let the shell take a path with spaces as one word; a path that itself holds a
// single quote would break the command. Only standard output is captured, so help printed to
// standard error would come back as an empty string.
std::string HelpOf(const char* program) {
    std::string text;
    std::FILE* pipe = ::popen((std::string("'") + program + "' --help").c_str(), "r");
    // `c` is an int so that EOF stays distinct from a byte of 0xFF. Reading to the end before
    // pclose keeps the child from being cut off while it still writes.
    for (int c; (c = std::fgetc(pipe)) != EOF;) {
        text += static_cast<char>(c);
    }
    // pclose gives a wait status, which is 0 only for a normal exit with code 0; a signal or a
    // shell that cannot find the program fails here too.
    EXPECT_EQ(::pclose(pipe), 0);
    return text;
}

std::string RunHelp() {
    return HelpOf(OMBRIX_RUN_PATH);
}

// "--fix-script" as a man page writes it: "\-\-fix\-script".
std::string ManSpelling(const std::string& name) {
    std::string spelled;
    for (char c : name) {
        spelled += c == '-' ? std::string("\\-") : std::string(1, c);
    }
    return spelled;
}

// Each option is told of where a user looks: the --help of each command
// line that takes it, with its value's name, and that program's man page.
TEST(Options, EveryOptionIsInTheHelpAndTheManPage) {
    // Both arrays are indexed by the numeric value of Command, so their order has to follow the
    // enum: run, check, window. Run and check share one man page.
    const std::string help[] = {RunHelp(), CheckUsage(), HelpOf(OMBRIX_WINDOW_PATH)};
    const std::string runPage = testing::ReadFileBytes(OMBRIX_MAN_PAGE);
    const std::string manPage[] = {runPage, runPage,
                                   testing::ReadFileBytes(OMBRIX_WINDOW_MAN_PAGE)};
    for (const Option& option : Options()) {
        SCOPED_TRACE(option.name);
        // The newline and indent tie the match to the start of an option's line, and the closing
        // space keeps a name from matching a longer one: "--db" with a value named FILE is sought
        // as "\n  --db FILE ".
        std::string line =
            std::string("\n  ") + option.name +
            (option.valueName != nullptr ? std::string(" ") + option.valueName : "") + " ";
        for (Command command : {Command::run, Command::check, Command::window}) {
            const auto i = static_cast<std::size_t>(command);
            SCOPED_TRACE(ProgramName(command));
            // Compares two booleans, so an option in the help of a command that does not take it
            // fails as well. The man page is checked in one direction only, since a shared page
            // also names the other command's options.
            EXPECT_EQ(help[i].find(line) != std::string::npos, Takes(command, option)) << help[i];
            if (Takes(command, option)) {
                EXPECT_NE(manPage[i].find(ManSpelling(option.name)), std::string::npos);
            }
        }
    }
}

// The --db help says where the database is looked for; the places are those
// the lookup takes, in its order.
TEST(Options, TheDatabaseHelpNamesThePlacesTheLookupTakes) {
    std::string help = OptionOf(OptionName::database).help;
    std::vector<std::string> spelled;
    for (const std::string& place : DatabasePlaces("/XDG", nullptr, "/usr/bin")) {
        spelled.push_back(place);
    }
    // Without an XDG folder the first place comes from the home folder. It lands at index 3, after
    // the three places of the first call.
    spelled.push_back(DatabasePlaces(nullptr, "/home", "/usr/bin").front());
    ASSERT_EQ(spelled.size(), 4u);
    const std::vector<std::pair<std::string, std::string>> shown{
        {"/XDG/", "$XDG_DATA_HOME/"},
        {"/usr/bin/nes20db.xml", "nes20db.xml beside the program"},
        {"/home/", "~/"}};
    std::size_t at = 0;
    // Index 3, the home fallback, is sought right after the XDG place it stands in for. Each
    // search starts where the last match began, so a place named too early in the help is not
    // found; after one miss `at` is npos and the later searches miss too.
    for (std::size_t i : {0u, 3u, 1u, 2u}) {
        std::string place = spelled[i];
        for (const auto& [from, to] : shown) {
            if (place.starts_with(from)) {
                place = to + place.substr(from.size());
            }
        }
        at = help.find(place, at);
        EXPECT_NE(at, std::string::npos) << place << " in " << help;
    }
}

// Lines of prose are filled: one that ends well before the next line's first
// word would have had to go breaks a sentence in the middle.
TEST(Options, TheHelpTextsAreFilled) {
    constexpr std::size_t width = 80;
    constexpr std::size_t filled = 72;
    for (const std::string& help : {RunHelp(), CheckUsage(), HelpOf(OMBRIX_WINDOW_PATH)}) {
        std::vector<std::string> lines;
        // Takes only text that ends in a newline; a last piece without one is not looked at.
        for (std::size_t start = 0, end; (end = help.find('\n', start)) != std::string::npos;
             start = end + 1) {
            lines.push_back(help.substr(start, end - start));
        }
        // Written as i + 1 < size because size() - 1 would wrap around for an empty list.
        for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
            const std::string& line = lines[i];
            const std::string& next = lines[i + 1];
            SCOPED_TRACE(line);
            EXPECT_LE(line.size(), width);
            // A paragraph's last line, the usage lines and the option list end where they end.
            if (line.empty() || next.empty() || next.starts_with(" ") || line.starts_with(" ") ||
                line.starts_with("Usage:") || line.ends_with(".")) {
                continue;
            }
            std::size_t word = next.find(' ');
            // A 60-character line before an 8-letter word gives 60 + 1 + 8 = 69, not above 72, so
            // the word should have been on it; a 12-letter word gives 73 and passes.
            EXPECT_GT(line.size() + 1 + (word == std::string::npos ? next.size() : word), filled)
                << "\"" << next << "\" could start on it";
        }
    }
}

// An empty `error` means the parse must succeed. `values` lists each option expected to be set,
// with "" for one given without a value; an option not listed must be unset.
struct ParseCase {
    Command command;
    std::vector<std::string> arguments;
    std::vector<std::string> operands;
    std::vector<std::pair<OptionName, std::string>> values;
    std::string error;
};

TEST(ParseCommandLine, ReadsOptionsAndOperandsByTheTable) {
    const std::vector<ParseCase> cases{
        {Command::run, {"--dry-run", "s.crs"}, {"s.crs"}, {{OptionName::dryRun, ""}}, ""},
        {Command::run, {"-"}, {"-"}, {}, ""},
        {Command::run, {"--", "--help"}, {"--help"}, {}, ""},
        {Command::run, {"--tsv", "s.crs"}, {}, {}, "unexpected argument '--tsv'"},
        {Command::run, {"--bad\x1b[2J"}, {}, {}, "unexpected argument '--bad\\x1B[2J'"},
        {Command::check,
         {"--db", "my.xml", "--tsv", "roms", "--fix-script", "--x", "more"},
         {"roms", "more"},
         {{OptionName::database, "my.xml"}, {OptionName::tsv, ""}, {OptionName::fixScript, "--x"}},
         ""},
        {Command::check, {"--help"}, {}, {{OptionName::help, ""}}, ""},
        {Command::check, {"-"}, {}, {}, "unexpected argument '-'"},
        {Command::check, {"--dry-run", "roms"}, {}, {}, "unexpected argument '--dry-run'"},
        {Command::check, {"roms", "--db"}, {}, {}, "--db needs a file name"},
        {Command::check, {"--", "--db"}, {"--db"}, {}, ""},
        // Every option that takes a value takes it after "=" too.
        {Command::check,
         {"--db=my.xml", "--fix-script=fix.crs", "--target=nes2", "roms"},
         {"roms"},
         {{OptionName::database, "my.xml"},
          {OptionName::fixScript, "fix.crs"},
          {OptionName::target, "nes2"}},
         ""},
        {Command::check,
         {"--db=a=b.xml", "roms"},
         {"roms"},
         {{OptionName::database, "a=b.xml"}},
         ""},
        {Command::check,
         {"--fix-script=--x", "roms"},
         {"roms"},
         {{OptionName::fixScript, "--x"}},
         ""},
        {Command::check, {"--db=", "roms"}, {}, {}, "--db needs a file name"},
        {Command::check, {"--db", "", "roms"}, {}, {}, "--db needs a file name"},
        {Command::check,
         {"--target=", "roms"},
         {},
         {},
         "--target needs keep, nes2, ines, headerless or ntmini"},
        {Command::check, {"--tsv=yes", "roms"}, {}, {}, "--tsv takes no value"},
        {Command::check, {"--help=", "roms"}, {}, {}, "--help takes no value"},
        {Command::check, {"--dbx=my.xml", "roms"}, {}, {}, "unexpected argument '--dbx=my.xml'"},
        {Command::check, {"--", "--db=my.xml"}, {"--db=my.xml"}, {}, ""},
        {Command::run, {"--dry-run=no", "s.crs"}, {}, {}, "--dry-run takes no value"},
        {Command::check, {"--version"}, {}, {}, "unexpected argument '--version'"},
        {Command::window, {"game.nes"}, {"game.nes"}, {}, ""},
        {Command::window, {"--version"}, {}, {{OptionName::version, ""}}, ""},
        {Command::window, {"--", "-x.nes", "--help"}, {"-x.nes", "--help"}, {}, ""},
        {Command::window, {"--db", "my.xml"}, {}, {}, "unexpected argument '--db'"},
        {Command::window, {"--check", "roms"}, {}, {}, "unexpected argument '--check'"},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        ParsedCommandLine parsed = ParseCommandLine(c.command, c.arguments);
        EXPECT_EQ(parsed.error, c.error);
        // A line and an error exclude each other: exactly one is expected per case.
        ASSERT_EQ(parsed.line.has_value(), c.error.empty());
        if (!parsed.line) {
            continue;
        }
        EXPECT_EQ(parsed.line->operands, c.operands);
        // Goes through the whole table, not just the case's own values, so an option set by
        // mistake is caught: "--db=a=b.xml" must give database "a=b.xml" and nullopt for the rest.
        for (const Option& option : Options()) {
            std::optional<std::string> expected;
            for (const auto& [name, value] : c.values) {
                if (name == option.option) {
                    expected = value;
                }
            }
            EXPECT_EQ(parsed.line->Value(option.option), expected) << option.name;
        }
    }
}

}  // namespace
}  // namespace ombrix
