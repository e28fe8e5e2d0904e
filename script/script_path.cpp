#include "script/script_path.h"

#include <unistd.h>

namespace ombrix {

FolderIndex::Match ResolveScriptPath(FolderIndex& folders, const std::string& scriptDirectory,
                                     const std::string& spelled) {
    bool absolute = !spelled.empty() && spelled.front() == '/';
    FolderIndex::Match direct;
    direct.path = absolute ? "" : scriptDirectory;
    if (!direct.path.empty() && direct.path.back() != '/') {
        direct.path += '/';
    }
    direct.path += spelled;
    if (::access(direct.path.c_str(), F_OK) == 0) {
        return direct;
    }
    return folders.Resolve(scriptDirectory, spelled);
}

std::string ResolveScriptPath(const std::string& scriptDirectory, const std::string& spelled) {
    FolderIndex folders;
    return ResolveScriptPath(folders, scriptDirectory, spelled).path;
}

}  // namespace ombrix
