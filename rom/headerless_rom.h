#pragma once

#include <string>

#include "core/file_system.h"
#include "rom/header_report.h"

namespace ombrix {

class Prompts;

// Why a file looks like a ROM's data without a header: it does not start with
// the iNES signature, and its size is a whole number of 8 KiB units, which a
// header's 16 bytes in front would break. "" for any other file.
std::string HeaderlessGuess(const HeaderReport& report);

// Save's and Clean Header's refusal of a file that has no header: either
// would write 16 bytes over the start of its game data.
std::string HeaderlessRefusal(const std::string& path, const std::string& why);

// Refuses, with the refusal as an error message, a file the caller knows to
// be headerless (`known` says why) or that HeaderlessGuess takes for one.
// True when it refused; false for a file it cannot read, which the write then reports.
bool RefuseHeaderless(const std::string& path, const std::string& known, Prompts& prompts,
                      FileSystem& files = SystemFiles());

}  // namespace ombrix
