#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ombrix {

// The command lines of the programs: ombrix-run's script run, what follows its
// --check, and the window's, which Qt's own options leave.
enum class Command { run, check, window };

enum class OptionName {
    help,
    version,
    dryRun,
    undo,
    endOfOptions,
    check,
    database,
    tsv,
    fixScript,
    target,
    addHeaders,
    trim,
    rename,
    organise,
    unh,
};
inline constexpr std::size_t optionCount = 15;

struct Option {
    OptionName option;
    Command command;
    const char* name;        // "--db"
    const char* valueName;   // "FILE"; nullptr for a flag
    const char* valueWords;  // what a usage error says it needs: "a file name"
    // Its lines in --help; the lines after the first are indented to the help column.
    const char* help;
};

// Every option of every command line, in the order --help lists them.
std::span<const Option> Options();
const Option& OptionOf(OptionName option);

// Whether `command`'s command line has `option`: its own options, and --help,
// --version and -- where they are shared.
bool Takes(Command command, const Option& option);

// The option lines of --help for `command`.
std::string OptionHelp(Command command);

// A command line read against the table.
struct CommandLine {
    std::array<std::optional<std::string>, optionCount> values;  // "" for a flag given
    std::vector<std::string> operands;

    bool Has(OptionName option) const {
        return values[static_cast<std::size_t>(option)].has_value();
    }
    const std::optional<std::string>& Value(OptionName option) const {
        return values[static_cast<std::size_t>(option)];
    }
};

// Reads `arguments` (the program name not among them); after "--" every
// argument is an operand, and so is a lone "-" for a script run, which reads
// standard input. An option's value is the next argument or follows "=" in
// the same one ("--db FILE", "--db=FILE"). Returns the message of a usage
// error instead, without the program name: "unexpected argument '--fast'",
// "--db needs a file name".
struct ParsedCommandLine {
    std::optional<CommandLine> line;
    std::string error;
};
ParsedCommandLine ParseCommandLine(Command command, const std::vector<std::string>& arguments);

// The program whose command line `command` is: "ombrix-run" or "ombrix".
const char* ProgramName(Command command);

// What a usage error prints to standard error: the message on one line, then
// where the help of `command` is, as GNU tools do, not the help itself.
std::string UsageError(Command command, const std::string& message);

}  // namespace ombrix
