/*
 * Runs the built program through the shell, quoting its path and arguments, and reads both
 * captured streams back from files once the shell has returned.
 */
#include "tests/cli/ombrix_run_program.h"

#include <sys/wait.h>

#include <cstdlib>

namespace ombrix::testing {

std::string Quoted(const std::string& argument) {
    std::string quoted = "'";
    for (char c : argument) {
        // A single quote cannot be escaped inside single quotes, so it closes them, adds \' and
        // reopens them: a'b becomes 'a'\''b'.
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

RunOutput OmbrixRun(const TempDir& dir, const std::vector<std::string>& arguments,
                    const std::string& environment) {
    std::string command = environment + " " + Quoted(OMBRIX_RUN_PATH);
    for (const std::string& argument : arguments) {
        command += " " + Quoted(argument);
    }
    command +=
        " >" + Quoted(dir.File("stdout")) + " 2>" + Quoted(dir.File("stderr")) + " </dev/null";
    int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFileBytes(dir.File("stdout")),
            ReadFileBytes(dir.File("stderr"))};
}

}  // namespace ombrix::testing
