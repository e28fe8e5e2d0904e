#include "script/script_path.h"

#include <unistd.h>

#include <utility>

namespace ombrix {
namespace {

std::string AsItStands(const std::string& scriptDirectory, const std::string& spelled) {
    bool absolute = !spelled.empty() && spelled.front() == '/';
    std::string path = absolute ? "" : scriptDirectory;
    if (!path.empty() && path.back() != '/') {
        path += '/';
    }
    return path + spelled;
}

}  // namespace

std::string ResolveScriptPath(const std::string& scriptDirectory, const std::string& spelled) {
    FolderIndex folders;
    return ScriptPath(folders, scriptDirectory, spelled).Resolved();
}

ScriptPath::ScriptPath(FolderIndex& folders, std::string scriptDirectory, std::string spelled)
    : folders_(folders), directory_(std::move(scriptDirectory)), spelled_(std::move(spelled)) {}

FilePath ScriptPath::name() {
    return FilePath(AsItStands(directory_, spelled_), *this);
}

std::string ScriptPath::Resolved() {
    std::string direct = AsItStands(directory_, spelled_);
    // A NUL byte would cut the path short for the system; the open refuses
    // such a path as it stands, before any match, and so is it named here.
    if (direct.find('\0') != std::string::npos || ::access(direct.c_str(), F_OK) == 0) {
        return direct;
    }
    return Match(direct);
}

std::string ScriptPath::Match(const std::string&) {
    match_ = folders_.Resolve(directory_, spelled_);
    return match_.path;
}

std::string ScriptPath::Rematch(const std::string& path) {
    // Only a file the listing held can have gone behind the run's back.
    if (!match_.listed) {
        return path;
    }
    folders_.Forget();
    return Match(path);
}

void ScriptPath::Opened(const std::string&) {
    folders_.Opened(match_);
}

}  // namespace ombrix
