/*
 * Builds a shell command from quoted words, runs it through std::system, and reads the output back
 * from the files the shell wrote in `dir`.
 */
#include "tests/cli/ombrix_run_program.h"

#include <sys/wait.h>

#include <cstdlib>

namespace ombrix::testing {

std::string Quoted(const std::string& argument) {
    std::string quoted = "'";
    for (char c : argument) {
        // A single quote cannot stand inside single quotes, so it closes them, adds an escaped
        // quote and reopens them: it's becomes 'it'\''s'.
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

RunOutput RunBuilt(const std::string& program, const TempDir& dir,
                   const std::vector<std::string>& arguments, const std::string& environment) {
    std::string command = environment + " " + Quoted(program);
    for (const std::string& argument : arguments) {
        command += " " + Quoted(argument);
    }
    command +=
        " >" + Quoted(dir.File("stdout")) + " 2>" + Quoted(dir.File("stderr")) + " </dev/null";
    int status = std::system(command.c_str());
    // A program ended by a signal has no exit status and gives -1.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFileBytes(dir.File("stdout")),
            ReadFileBytes(dir.File("stderr"))};
}

RunOutput OmbrixRun(const TempDir& dir, const std::vector<std::string>& arguments,
                    const std::string& environment) {
    return RunBuilt(OMBRIX_RUN_PATH, dir, arguments, environment);
}

}  // namespace ombrix::testing
