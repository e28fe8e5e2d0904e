/*
 * Keeps the options of the script run and the check in one constant table, from which parsing,
 * help and usage errors all draw. The parser walks the arguments, matches each option against the
 * rows its command accepts, and stores the value in the slot numbered by the row's OptionName.
 * Rows, enum and slots therefore have to agree. A new option needs an enumerator, a higher
 * optionCount and a row at the same position. The window has no rows of its own and gets only the
 * shared options.
 */
#include "cli/options.h"

#include <algorithm>

#include "core/printable_line.h"

namespace ombrix {
namespace {

// In the order of OptionName, so an option is its row's index.
constexpr std::array<Option, optionCount> options{{
    {OptionName::help, Command::run, "--help", nullptr, nullptr, "show this help"},
    {OptionName::version, Command::run, "--version", nullptr, nullptr, "show the version"},
    {OptionName::dryRun, Command::run, "--dry-run", nullptr, nullptr,
     "write nothing: print what each entry would do, on standard\n"
     "output, and end with the exit status of the real run; with\n"
     "several SCRIPTs, a later one sees what an earlier one would have\n"
     "written"},
    {OptionName::undo, Command::run, "--undo", "FILE", "a file name",
     "before the first write, write FILE (in parts FILE, FILE-2, ...\n"
     "when it is long), a script that takes back every change the\n"
     "run makes to a ROM; a fix script's run writes one without it,\n"
     "fix.undo.crs beside fix.crs. An undo is never replaced: the\n"
     "run does not start while FILE is there"},
    {OptionName::endOfOptions, Command::run, "--", nullptr, nullptr,
     "end of options: a file name that starts with a dash follows"},
    {OptionName::check, Command::run, "--check", "...", nullptr,
     "check ROM headers against the NES 2.0 database instead of\n"
     "running a script; see ombrix-run --check --help"},
    {OptionName::database, Command::check, "--db", "FILE", "a file name",
     "the database; else\n"
     "$XDG_DATA_HOME/corvalen-ombrix/nes20db.xml\n"
     "(~/.local/share/corvalen-ombrix/nes20db.xml), else\n"
     "nes20db.xml beside the program, else, for a program in\n"
     "/usr/bin, /usr/share/corvalen-ombrix/nes20db.xml"},
    {OptionName::tsv, Command::check, "--tsv", nullptr, nullptr,
     "the report as tab-separated columns path, verdict, name,\n"
     "differences, notes, after a header line; the summary goes to\n"
     "standard error"},
    {OptionName::fixScript, Command::check, "--fix-script", "FILE", "a file name",
     "write a .crs script that sets the database's header fields\n"
     "of every ROM that differs, in parts FILE, FILE-2, ... when\n"
     "it is long; read it, then run the two commands the check\n"
     "prints after it: ombrix-run --dry-run with every part, which\n"
     "writes nothing, then ombrix-run with every part"},
    {OptionName::target, Command::check, "--target", "FORMAT",
     "keep, nes2, ines, headerless or ntmini",
     "the header format the fix script writes: keep (the default)\n"
     "keeps each header's, and gives NES 2.0 to a game that iNES\n"
     "cannot say enough of to run; nes2 writes NES 2.0 for every\n"
     "ROM; ines writes iNES only and leaves out what needs more;\n"
     "headerless takes each header off (REMOVEHEADER), a ROM\n"
     "without one matching; ntmini writes NES 2.0 with bytes 14\n"
     "and 15 zero (no misc ROM count, no expansion device), for\n"
     "the Analogue Nt Mini's 2017 firmware"},
    {OptionName::addHeaders, Command::check, "--add-headers", nullptr, nullptr,
     "with --fix-script: give each headerless ROM the database\n"
     "knows a header (ADDHEADER): a new file holds the header and\n"
     "the old content, and takes the ROM's place; without it such\n"
     "ROMs are left out. Not with --target headerless, which takes\n"
     "headers off"},
    {OptionName::trim, Command::check, "--trim", nullptr, nullptr,
     "with --fix-script: cut each ROM whose data is a game's\n"
     "followed by more bytes (an overdump, trailing junk) to the\n"
     "game's length (TRIM), a new file in its place; the run's\n"
     "undo keeps the bytes cut off. A ROM the database does not\n"
     "know, or with misc ROMs, is left out"},
    {OptionName::rename, Command::check, "--rename", nullptr, nullptr,
     "with --fix-script: rename each ROM the database knows to the\n"
     "file name the database gives its game, in its own folder\n"
     "(RENAME), never over another file; the names exactly as the\n"
     "database writes them"},
    {OptionName::organise, Command::check, "--organise", "DEST", "a folder",
     "with --fix-script: move each ROM the database knows into\n"
     "DEST/<category>/<name>, the folders of the database's name\n"
     "for it; only the folders not there yet are made, none\n"
     "through a link, and DEST must be on the ROM's file system"},
    {OptionName::unh, Command::check, "--unh", nullptr, nullptr,
     "with --fix-script: rename each ROM the database knows that\n"
     "has no header after its fix (none given, or taken off by\n"
     "--target headerless) from .nes to .unh (RENAME), as\n"
     "headerless sets name them; with --rename or --organise, the\n"
     "database's name ends in .unh"},
}};

// Also catches a forgotten row: with optionCount raised to 16 and still 15 rows, the last element
// is zero-filled, its option is help (0) and not 15, and the build stops.
constexpr bool InEnumOrder() {
    for (std::size_t i = 0; i < options.size(); ++i) {
        if (static_cast<std::size_t>(options[i].option) != i) {
            return false;
        }
    }
    return true;
}
// OptionOf indexes the table without a search, so a row out of place would silently hand out
// another option's name and help.
static_assert(InEnumOrder());

// The column where help texts start; the check's option names are longer.
std::size_t HelpColumn(Command command) {
    // Fits the longest option of each table: "  --fix-script FILE" has 19 characters, which with
    // one blank makes 20; "  --undo FILE" has 13 and fits well within 16.
    return command == Command::check ? 20 : 16;
}

// Narrower than Takes, which decides what the help lists. So --check is shown in the run's help,
// yet "--check=x", which main does not recognise as --check, is refused by the parser as
// unexpected.
bool Accepts(Command command, const Option& option) {
    // --check and -- are read before the table: the first by the program, which
    // hands the rest to the check, the second by the parser.
    return Takes(command, option) && option.option != OptionName::check &&
           option.option != OptionName::endOfOptions;
}

}  // namespace

// The shared options are decided by name, because their rows can carry only one command, run.
// Everything else belongs to the command in its row alone.
bool Takes(Command command, const Option& option) {
    switch (option.option) {
        case OptionName::help:
            return true;
        // The check is one way of running ombrix-run, whose version it has.
        case OptionName::version:
        case OptionName::endOfOptions:
            return command != Command::check;
        default:
            return option.command == command;
    }
}

std::span<const Option> Options() {
    return options;
}

// Relies on the order proved by InEnumOrder. The reference is into the constant table and stays
// good for the whole program.
const Option& OptionOf(OptionName option) {
    return options[static_cast<std::size_t>(option)];
}

// Lists the rows in table order, so moving a row, together with its enumerator, moves it in the
// help.
std::string OptionHelp(Command command) {
    std::string text;
    std::string indent(HelpColumn(command), ' ');
    for (const Option& option : options) {
        if (!Takes(command, option)) {
            continue;
        }
        std::string line = std::string("  ") + option.name;
        if (option.valueName != nullptr) {
            line += std::string(" ") + option.valueName;
        }
        // Pads to the help column but always leaves at least one blank, so an option too long for
        // the column pushes its text right and does not run into it.
        line.resize(std::max(line.size() + 1, indent.size()), ' ');
        // Each line end in the help text is followed by the indent. A text must not end in one
        // itself, as that would add a line of blanks before the next option.
        for (const char* c = option.help; *c != '\0'; ++c) {
            line += *c;
            if (*c == '\n') {
                line += indent;
            }
        }
        text += line + "\n";
    }
    return text;
}

// Stops at the first error and then returns no line, so callers test `line` before using it.
// Options and operands may be mixed in any order until "--".
ParsedCommandLine ParseCommandLine(Command command, const std::vector<std::string>& arguments) {
    CommandLine line;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // The check has no use for standard input here, so for it a lone "-" goes on to the table,
        // matches nothing and is refused.
        bool stdinName = command != Command::check && argument == "-";
        // An empty argument is kept as an operand and not dropped.
        if (optionsEnded || stdinName || argument.empty() || argument[0] != '-') {
            line.operands.push_back(argument);
            continue;
        }
        // The first "--" is consumed; a second one is an operand like everything after the first.
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        // Split at the first "=", so "--db=a=b" gives the name "--db" and the value "a=b". Without
        // one, find returns npos and the name is the whole argument.
        std::size_t equals = argument.find('=');
        std::string name = argument.substr(0, equals);
        // Names must match in full: "--dry" is not taken for --dry-run.
        auto row = std::find_if(options.begin(), options.end(), [&](const Option& option) {
            return Accepts(command, option) && name == option.name;
        });
        if (row == options.end()) {
            return {std::nullopt, "unexpected argument '" + PrintableLine(argument) + "'"};
        }
        std::string value;
        if (row->valueName == nullptr) {
            // "--tsv=" is refused as well, since the test is for the sign and not for a value
            // after it.
            if (equals != std::string::npos) {
                return {std::nullopt, name + " takes no value"};
            }
        } else {
            if (equals != std::string::npos) {
                value = argument.substr(equals + 1);
            } else if (i + 1 < arguments.size()) {
                // The next argument is taken whatever it looks like, and stepping i keeps it from
                // being read again: "--undo --dry-run" names a file "--dry-run".
                value = arguments[++i];
            }
            // No file is named "", and no format either.
            if (value.empty()) {
                // Reached by "--db=", by "--db" followed by an empty argument and by "--db" as the
                // last argument.
                return {std::nullopt, name + " needs " + row->valueWords};
            }
        }
        // A flag stores "", which is what makes Has true for it. An option given twice keeps the
        // last value: "--db a --db b" leaves b.
        line.values[static_cast<std::size_t>(row->option)] = value;
    }
    return {line, ""};
}

// The check answers as ombrix-run, because users reach it through that program's --check.
const char* ProgramName(Command command) {
    return command == Command::window ? "ombrix" : "ombrix-run";
}

// The message is inserted as it is, so text from the command line has to be made printable before,
// as ParseCommandLine does. For the check the second line reads "Try 'ombrix-run --check --help'
// for more information."
std::string UsageError(Command command, const std::string& message) {
    return std::string(ProgramName(command)) + ": " + message + "\nTry '" + ProgramName(command) +
           " " + (command == Command::check ? "--check " : "") + "--help' for more information.\n";
}

}  // namespace ombrix
