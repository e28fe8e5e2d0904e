// The window program's own command line, run as a user runs it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/options.h"
#include "cli/version_text.h"
#include "tests/cli/ombrix_run_program.h"
#include "tests/support/temp_dir.h"

namespace ombrix {
namespace {

using testing::RunOutput;
using testing::TempDir;

// No display to open: anything that reaches Qt's window system fails there.
// Qt's runtime folder is the test's, so that Qt has nothing to say of it.
std::string Headless(const TempDir& dir) {
    return "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR=" +
           testing::Quoted(dir.path());
}

RunOutput RunWindow(const TempDir& dir, const std::vector<std::string>& arguments) {
    return testing::RunBuilt(OMBRIX_WINDOW_PATH, dir, arguments, Headless(dir));
}

TEST(WindowCommandLine, HelpAndVersionAnswerWithoutADisplay) {
    struct Case {
        std::vector<std::string> arguments;
        std::string startOfOut;
    };
    const std::string version = VersionText(Command::window);
    for (const Case& c : {
             Case{{"--help"}, "Usage: ombrix [OPTION]... [FILE | FOLDER]\n"},
             Case{{"game.nes", "--help"}, "Usage: ombrix"},
             Case{{"--version", "--help"}, "Usage: ombrix"},
             Case{{"--version"}, version},
             Case{{"-style", "Fusion", "--version"}, version},
         }) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        TempDir dir;
        RunOutput run = RunWindow(dir, c.arguments);
        EXPECT_EQ(run.status, 0);
        EXPECT_TRUE(run.out.starts_with(c.startOfOut)) << run.out;
        EXPECT_EQ(run.err, "");
    }
    TempDir dir;
    std::string help = RunWindow(dir, {"--help"}).out;
    EXPECT_TRUE(help.ends_with(OptionHelp(Command::window))) << help;
    EXPECT_TRUE(version.starts_with("ombrix (Corvalen Ombrix) ")) << version;
}

// Qt takes its options, with their values, before the rest is read: a usage
// error names what Qt left, never a Qt option or its value.
TEST(WindowCommandLine, UsageErrorsComeAfterQtTookItsOptions) {
    const std::string tryHelp = "Try 'ombrix --help' for more information.\n";
    struct Case {
        std::vector<std::string> arguments;
        std::string err;
    };
    for (const Case& c : {
             Case{{"-platform", "offscreen", "--bogus"}, "ombrix: unexpected argument '--bogus'\n"},
             Case{{"-platform", "offscreen", "-bogus", "game.nes"},
                  "ombrix: unexpected argument '-bogus'\n"},
             Case{{"-style", "Fusion", "-reverse", "-platform", "offscreen", "a.nes", "roms"},
                  "ombrix: one FILE or FOLDER at most, not 2\n"},
             Case{{"-platform", "offscreen", "--help=yes"}, "ombrix: --help takes no value\n"},
             Case{{"-platform", "offscreen", "--dry-run", "a.nes"},
                  "ombrix: unexpected argument '--dry-run'\n"},
             Case{{"-platform", "offscreen", "--", "--help", "--version"},
                  "ombrix: one FILE or FOLDER at most, not 2\n"},
         }) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        TempDir dir;
        RunOutput run = RunWindow(dir, c.arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.err + tryHelp);
    }
}

}  // namespace
}  // namespace ombrix
