#pragma once

#include <string>
#include <vector>

namespace ombrix {

// What the programs find outside themselves: the data they read (mappers.dat,
// the database) and the helper program they start (ombrix-check).
enum class ProgramPart { data, helper };

// The folders a part is looked for in, in order. A program in a folder of its
// own (a build tree, a copied folder) has everything beside it. A program in
// an installation's program or helper folder (bin, libexec/corvalen-ombrix
// under any prefix) looks beside the programs first, as before, then in the
// folder the installation puts that part in (share/corvalen-ombrix,
// libexec/corvalen-ombrix), so the window, ombrix-run and its check all look
// in the same places.
std::vector<std::string> ProgramFolders(const std::string& programDirectory, ProgramPart part);

// The first of the running program's folders for `part` that holds `name`;
// where none does, the one in the first folder, so that a missing file is
// reported as before. Throws FileError when the system cannot tell where the
// program is.
std::string FindProgramFile(const std::string& name, ProgramPart part);

}  // namespace ombrix
