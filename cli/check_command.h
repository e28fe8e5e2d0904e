#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "cli/exit_status.h"

namespace ombrix {

// ombrix-run --check [--db FILE] [--tsv] [--fix-script FILE] PATH...: checks
// the headers of the ROM files at PATH (folders searched for ".nes" files in
// any case) against an NES 2.0 database, one line a ROM and a summary, and
// can write a script that fixes what differs, then print the commands that
// try and run it with `runner`. `arguments` are those after --check. Returns
// the exit status, flags that add up (CheckUsage says them).
ExitStatus RunCheckCommand(const std::vector<std::string>& arguments, std::FILE* out,
                           std::FILE* err, const std::string& runner = "ombrix-run");

// The lines of --help about --check.
std::string CheckUsage();

}  // namespace ombrix
