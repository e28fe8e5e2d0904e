// ombrix: the Corvalen Ombrix window, on the ROM file or folder it is given.
#include <QApplication>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/exit_status.h"
#include "cli/options.h"
#include "cli/standard_streams.h"
#include "cli/version_text.h"
#include "ui/program.h"

namespace {

using ombrix::Command;
using ombrix::ExitStatus;
using ombrix::OptionName;

std::string Usage() {
    return "Usage: ombrix [OPTION]... [FILE | FOLDER]\n"
           "Opens the Corvalen Ombrix window, which edits the iNES header of .nes files.\n"
           "A FILE is loaded as File, Load loads it; a FOLDER is checked against the\n"
           "NES 2.0 database in a collection window, as File, Check Folder checks it.\n"
           "The Qt toolkit's options, such as -platform, -style or -reverse (see\n"
           "ombrix(1)), are taken by Qt first; the rest is read as below. Exit status:\n"
           "0 when the window was closed, 2 for a usage error.\n"
           "\n" +
           ombrix::OptionHelp(Command::window);
}

// --help and --version are answered before Qt opens the display, so that they
// need none; --help wins, as it does for ombrix-run.
std::optional<OptionName> AnsweredAtOnce(int argc, char** argv) {
    std::optional<OptionName> answered;
    for (int i = 1; i < argc; ++i) {
        std::string_view argument = argv[i];
        if (argument == ombrix::OptionOf(OptionName::endOfOptions).name) {
            break;
        }
        if (argument == ombrix::OptionOf(OptionName::help).name) {
            return OptionName::help;
        }
        if (argument == ombrix::OptionOf(OptionName::version).name) {
            answered = OptionName::version;
        }
    }
    return answered;
}

int UsageError(const std::string& message) {
    std::fputs(ombrix::UsageError(Command::window, message).c_str(), stderr);
    return Code(ExitStatus::cannotRun);
}

}  // namespace

int main(int argc, char** argv) {
    ombrix::OccupyClosedStandardStreams();
    ombrix::IgnoreFileSizeLimitSignal();
    if (std::optional<OptionName> answered = AnsweredAtOnce(argc, argv)) {
        std::fputs(answered == OptionName::help ? Usage().c_str()
                                                : ombrix::VersionText(Command::window).c_str(),
                   stdout);
        return ombrix::FinishOutput(ExitStatus::success);
    }
    // Qt takes its own options out of argv; what it leaves is ours.
    QApplication application(argc, argv);
    ombrix::ParsedCommandLine parsed =
        ombrix::ParseCommandLine(Command::window, std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.line) {
        return UsageError(parsed.error);
    }
    const std::vector<std::string>& operands = parsed.line->operands;
    if (operands.size() > 1) {
        return UsageError("one FILE or FOLDER at most, not " + std::to_string(operands.size()));
    }
    QApplication::setApplicationName(QStringLiteral("Corvalen Ombrix"));
    // Lets the desktop match the window to its desktop file and icon.
    QApplication::setDesktopFileName(QStringLiteral("corvalen-ombrix"));
    ombrix::Program program;
    program.Start(operands.empty() ? "" : operands.front());
    return application.exec();
}
