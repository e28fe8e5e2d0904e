#include "script/script_path.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>
#include <vector>

#include "core/failure.h"
#include "core/text_ops.h"

namespace ombrix {
namespace {

bool Exists(const std::string& path) {
    return ::access(path.c_str(), F_OK) == 0;
}

std::vector<std::string> Components(const std::string& path) {
    std::vector<std::string> components;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) {
            end = path.size();
        }
        if (end > start) {
            components.push_back(path.substr(start, end - start));
        }
        start = end + 1;
    }
    return components;
}

std::string Join(const std::string& directory, const std::string& name) {
    return directory.empty() || directory.back() == '/' ? directory + name : directory + "/" + name;
}

// The entry of `directory` that `spelled` names when case is ignored; the
// upper-cased spelling when none does or the folder cannot be read.
std::string MatchComponent(const std::string& directory, const std::string& spelled,
                           const std::string& fullPath) {
    std::string upper = UpperCaseText(spelled);
    std::vector<std::string> matches;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(directory, error), end; !error && entry != end;
         entry.increment(error)) {
        std::string name = entry->path().filename().string();
        if (ExactEquals(UpperCaseText(name), upper)) {
            matches.push_back(name);
        }
    }
    if (matches.empty()) {
        return upper;
    }
    if (matches.size() == 1) {
        return matches.front();
    }
    for (const std::string& preferred : {spelled, upper}) {
        for (const std::string& name : matches) {
            if (ExactEquals(name, preferred)) {
                return name;
            }
        }
    }
    throw FileError(fullPath, "several files match this name when case is ignored");
}

}  // namespace

std::string ResolveScriptPath(const std::string& scriptDirectory, const std::string& spelled) {
    bool absolute = !spelled.empty() && spelled.front() == '/';
    std::string base = absolute ? "/" : scriptDirectory;
    std::string direct = absolute ? spelled : Join(base, spelled);
    if (Exists(direct)) {
        return direct;
    }
    std::string path = base;
    bool matching = true;
    for (const std::string& component : Components(spelled)) {
        std::string next = component;
        if (component != "." && component != "..") {
            next = matching ? MatchComponent(path, component, direct) : UpperCaseText(component);
        }
        path = Join(path, next);
        // Below a component that names nothing, nothing can match either.
        matching = matching && Exists(path);
    }
    return path;
}

}  // namespace ombrix
