#include "core/move_refusals.h"

#include <cerrno>

#include "core/folder_of.h"
#include "core/text_ops.h"

namespace ombrix {

FileError NameTaken(const std::string& to) {
    return FileError(to, "Another file has this name, and a rename never replaces a file", EEXIST);
}

FileError SecondName(const std::string& to) {
    return FileError(to, "Is another name (a hard link) of the file to be renamed", EEXIST);
}

FileError OtherFileSystem(const std::string& from, const std::string& to) {
    return FileError(to,
                     "Lies on another file system than " + from +
                         ": a copy is not a rename, so the file is not moved there",
                     EXDEV);
}

FileError LinkNotMoved(const std::string& from) {
    return FileError(from,
                     "Is a symbolic link, which is not renamed: moved elsewhere, it may lead "
                     "elsewhere");
}

bool OtherCaseOnly(const std::string& from, const std::string& to) {
    return from != to && FolderOf(from) == FolderOf(to) && UpperCaseText(from) == UpperCaseText(to);
}

}  // namespace ombrix
