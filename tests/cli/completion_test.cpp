#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "check/header_fix.h"
#include "cli/options.h"
#include "cli/run_command_line.h"
#include "tests/support/temp_dir.h"

namespace ombrix {
namespace {

using testing::TempDir;
using Words = std::set<std::string>;

// What the bash completion of `program` offers for the command line `words`,
// the last being the word under the cursor, in `folder`: the completion file
// sourced into a bare bash and its function called as bash calls it.
Words Completions(const std::string& program, const std::string& function,
                  const std::vector<std::string>& words, const std::string& folder) {
    std::string line;
    for (const std::string& word : words) {
        line += " " + ShellWord(word);
    }
    std::string script = "cd " + ShellWord(folder) + " && source " +
                         ShellWord(std::string(OMBRIX_COMPLETIONS) + "/" + program) +
                         " && COMP_WORDS=(" + line +
                         ") && COMP_CWORD=" + std::to_string(words.size() - 1) + " && " + function +
                         " && printf '%s\\n' \"${COMPREPLY[@]}\"";
    std::FILE* pipe =
        ::popen(("bash --norc --noprofile -c " + ShellWord(script) + " 2>&1").c_str(), "r");
    std::string text;
    for (int c; (c = std::fgetc(pipe)) != EOF;) {
        text += static_cast<char>(c);
    }
    EXPECT_EQ(::pclose(pipe), 0) << text;
    Words offered;
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
         start = end + 1) {
        if (end > start) {
            offered.insert(text.substr(start, end - start));
        }
    }
    return offered;
}

Words RunCompletions(const std::vector<std::string>& words, const std::string& folder = "/") {
    std::vector<std::string> line{"ombrix-run"};
    line.insert(line.end(), words.begin(), words.end());
    return Completions("ombrix-run", "_ombrix_run", line, folder);
}

// The options a command line reads, as the table has them; "--" ends the
// options and is no option to offer.
Words TableOptions(Command command) {
    Words names;
    for (const Option& option : Options()) {
        if ((option.command == command || option.option == OptionName::help) &&
            option.option != OptionName::endOfOptions) {
            names.insert(option.name);
        }
    }
    return names;
}

TEST(Completion, OffersTheOptionsOfTheTableForEachCommandLine) {
    EXPECT_EQ(RunCompletions({"-"}), TableOptions(Command::run));
    EXPECT_EQ(RunCompletions({"--dry-run", "-"}), TableOptions(Command::run));
    EXPECT_EQ(RunCompletions({"--check", "-"}), TableOptions(Command::check));
    EXPECT_EQ(RunCompletions({"--check", "roms", "--tsv", "-"}), TableOptions(Command::check));
}

// The formats --target offers are those its usage error names, each one a
// format the check takes, no two the same, and none left out.
TEST(Completion, OffersTheFormatsOfTarget) {
    std::string named = OptionOf(OptionName::target).valueWords;
    Words expected;
    for (std::size_t start = 0; start < named.size();) {
        std::size_t end = named.find_first_of(", ", start);
        std::string word = named.substr(start, end - start);
        if (!word.empty() && word != "or") {
            expected.insert(word);
        }
        start = end == std::string::npos ? named.size() : end + 1;
    }
    std::set<HeaderTarget> targets;
    for (const std::string& word : expected) {
        std::optional<HeaderTarget> target = TargetNamed(word);
        ASSERT_TRUE(target) << word;
        targets.insert(*target);
    }
    EXPECT_EQ(targets.size(), expected.size());
    EXPECT_EQ(targets.size(), TargetProfiles().size()) << "a target the usage error leaves out";
    EXPECT_EQ(RunCompletions({"--check", "--target", ""}), expected);
    // bash splits "--target=" at the "=" unless COMP_WORDBREAKS lacks it.
    EXPECT_EQ(RunCompletions({"--check", "--target", "=", ""}), expected);
    Words prefixed;
    for (const std::string& word : expected) {
        prefixed.insert("--target=" + word);
    }
    EXPECT_EQ(RunCompletions({"--check", "roms", "--target="}), prefixed);
}

TEST(Completion, OffersTheFilesEachPlaceTakes) {
    TempDir dir;
    for (const char* name : {"a.crs", "B.CRS", "c.nes", "D.NES", "db.xml", "notes.txt", "-x.crs"}) {
        testing::WriteFileBytes(dir.File(name), "");
    }
    std::filesystem::create_directories(dir.File("roms"));
    struct Case {
        std::vector<std::string> words;
        Words offered;
    };
    for (const Case& c : {
             // A name with a dash before "--" would read as an option.
             Case{{""}, {"a.crs", "B.CRS", "roms"}},
             Case{{"--dry-run", "a"}, {"a.crs"}},
             Case{{"--check", ""}, {"c.nes", "D.NES", "roms"}},
             Case{{"--check", "--db", ""}, {"db.xml", "roms"}},
             Case{{"--check", "--db", "=", "d"}, {"db.xml"}},
             Case{{"--check", "--db=d"}, {"--db=db.xml"}},
             // An option's value is taken as it is, whatever it starts with.
             Case{{"--check", "--fix-script", ""}, {"a.crs", "B.CRS", "-x.crs", "roms"}},
             Case{{"--check", "--tsv", "r"}, {"roms"}},
             // After "--" a word with a dash is a file, and --check is one too.
             Case{{"--", "-"}, {"-x.crs"}},
             Case{{"--", "--check", ""}, {"a.crs", "B.CRS", "-x.crs", "roms"}},
             Case{{"--check", "--", "--"}, {}},
             // --target is no option of a script run.
             Case{{"--target", ""}, {"a.crs", "B.CRS", "roms"}},
         }) {
        SCOPED_TRACE(::testing::PrintToString(c.words));
        EXPECT_EQ(RunCompletions(c.words, dir.path()), c.offered);
    }
}

// The window's completion offers the options ombrix(1) lists, its own and
// Qt's, and where no option is typed the .nes files and folders it opens.
TEST(Completion, OffersTheWindowsOptionsOfItsManPageAndWhatItOpens) {
    std::string page = testing::ReadFileBytes(OMBRIX_WINDOW_MAN_PAGE);
    std::size_t options = page.find("\n.SH OPTIONS\n");
    ASSERT_NE(options, std::string::npos);
    std::string section = page.substr(options, page.find("\n.SH ", options + 1) - options);
    Words listed;
    for (std::size_t at = 0; (at = section.find("\n.TP\n.B", at)) != std::string::npos; ++at) {
        std::size_t name = section.find("\\-", at);
        std::size_t end = section.find_first_of(" \n", name);
        std::string option;
        for (std::size_t i = name; i < end; ++i) {
            if (section[i] != '\\') {
                option += section[i];
            }
        }
        // "--" ends the options; it is no option to offer.
        if (option != "--") {
            listed.insert(option);
        }
    }
    ASSERT_TRUE(listed.count("--help") && listed.count("-platform"))
        << ::testing::PrintToString(listed);
    TempDir dir;
    for (const char* name : {"game.nes", "B.NES", "notes.txt", "-x.nes"}) {
        testing::WriteFileBytes(dir.File(name), "");
    }
    std::filesystem::create_directories(dir.File("roms"));
    struct Case {
        std::vector<std::string> words;
        Words offered;
    };
    for (const Case& c : {
             Case{{"-"}, listed},
             Case{{"--v"}, {"--version"}},
             Case{{""}, {"game.nes", "B.NES", "roms"}},
             Case{{"-platform", "o"}, {"offscreen"}},
             Case{{"-style", "Fusion", "g"}, {"game.nes"}},
             Case{{"--", "-"}, {"-x.nes"}},
             Case{{"--", ""}, {"game.nes", "B.NES", "-x.nes", "roms"}},
         }) {
        SCOPED_TRACE(::testing::PrintToString(c.words));
        std::vector<std::string> line{"ombrix"};
        line.insert(line.end(), c.words.begin(), c.words.end());
        EXPECT_EQ(Completions("ombrix", "_ombrix", line, dir.path()), c.offered);
    }
}

}  // namespace
}  // namespace ombrix
