#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace ombrix {

// ombrix-run --check [--db FILE] [--tsv] [--fix-script FILE] PATH...: checks
// the headers of the ROM files at PATH (folders searched for ".nes" files in
// any case) against an NES 2.0 database, one line a ROM and a summary, and
// can write a script that fixes what differs. `arguments` are those after
// --check. Returns the exit status: 0 when every ROM matches, 1 when any
// differs, is unknown or failed, 2 for a usage error or no usable database.
int RunCheckCommand(const std::vector<std::string>& arguments, std::FILE* out, std::FILE* err);

// The lines of --help about --check.
std::string CheckUsage();

}  // namespace ombrix
