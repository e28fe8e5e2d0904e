/*
 * Cuts a path at its last slash, so "a/b/" gives "a/b", not "a".
 */
#include "core/folder_of.h"

namespace ombrix {

std::string FolderOf(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace ombrix
