#pragma once

#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace ombrix::testing {

// What a run of the real ombrix-run gave.
struct RunOutput {
    int status;
    std::string out;
    std::string err;
};

// `argument` in single quotes for a shell.
std::string Quoted(const std::string& argument);

// Runs the built `program` with `arguments` and no standard input, its output
// kept in `dir`; `environment` goes before the program, as a shell reads it.
RunOutput RunBuilt(const std::string& program, const TempDir& dir,
                   const std::vector<std::string>& arguments, const std::string& environment);

// Runs the built ombrix-run with `arguments` and no standard input, its output
// kept in `dir`. `environment` goes before the program: "HOME=/x XDG_DATA_HOME=".
RunOutput OmbrixRun(const TempDir& dir, const std::vector<std::string>& arguments,
                    const std::string& environment = "");

}  // namespace ombrix::testing
