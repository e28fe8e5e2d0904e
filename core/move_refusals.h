#pragma once

#include <string>

#include "core/failure.h"

namespace ombrix {

// Why a file is not moved to a name, in the same words from the real files
// and from a dry run.

// Another file has the name `to`.
FileError NameTaken(const std::string& to);
// `to` is another name of the very file at `from`: a hard link, which a rename
// to it would leave as it is.
FileError SecondName(const std::string& to);
// The folder of `to` lies on another file system than the file `from`.
FileError OtherFileSystem(const std::string& from, const std::string& to);
// `from` is a symbolic link.
FileError LinkNotMoved(const std::string& from);

// Whether `to` is `from` in other letter case, in the same folder: on a file
// system that ignores case the two are one name, which a rename may respell.
bool OtherCaseOnly(const std::string& from, const std::string& to);

}  // namespace ombrix
