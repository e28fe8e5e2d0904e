#include "check/rom_paths.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <string_view>
#include <system_error>
#include <utility>

#include "core/failure.h"

namespace ombrix {
namespace {

namespace fs = std::filesystem;

// A .unh file is a ROM without its header, as sets that keep none name them.
bool NamesRom(const fs::path& path) {
    std::string name = path.filename().string();
    for (std::string_view extension : romExtensions) {
        if (name.size() < extension.size()) {
            continue;
        }
        std::string end = name.substr(name.size() - extension.size());
        std::transform(end.begin(), end.end(), end.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (end == extension) {
            return true;
        }
    }
    return false;
}

// Links to folders are not followed, so no loop can form. An entry that
// cannot be looked at (a folder that may be listed but not searched, a path
// longer than the system takes) may be a folder of ROMs: the folder gets an
// error, so that a check never passes over ROMs without a word.
void CollectFolder(const fs::path& folder, std::vector<RomPath>& found) {
    std::error_code error;
    std::vector<fs::path> files;
    std::vector<fs::path> folders;
    std::vector<std::string> unseen;
    std::string unseenReason;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code typeError;
        fs::file_type type = it->symlink_status(typeError).type();
        if (type == fs::file_type::directory) {
            folders.push_back(it->path());
        } else if (NamesRom(it->path())) {
            files.push_back(it->path());
        } else if (typeError) {
            unseen.push_back(it->path().filename().string());
            unseenReason = typeError.message();
        }
    }
    if (error) {
        found.push_back({folder.string(), error.message()});
        return;
    }
    if (!unseen.empty()) {
        std::sort(unseen.begin(), unseen.end());
        found.push_back({folder.string(), "cannot look at " + std::to_string(unseen.size()) +
                                              (unseen.size() == 1 ? " entry" : " entries") +
                                              " inside, the first \"" + unseen.front() +
                                              "\": " + unseenReason});
    }
    std::sort(files.begin(), files.end());
    std::sort(folders.begin(), folders.end());
    for (const fs::path& file : files) {
        found.push_back({file.string(), std::nullopt});
    }
    for (const fs::path& below : folders) {
        CollectFolder(below, found);
    }
}

// A count of ROMs and a fix script hold each file once. Paths that cannot be
// looked at count by name.
std::vector<RomPath> WithoutRepeats(std::vector<RomPath> found) {
    std::set<std::pair<dev_t, ino_t>> files;
    std::set<std::string> names;
    std::vector<RomPath> once;
    for (RomPath& rom : found) {
        struct stat status {};
        bool first = !rom.walkError && ::stat(rom.path.c_str(), &status) == 0
                         ? files.insert({status.st_dev, status.st_ino}).second
                         : names.insert(AbsolutePath(rom.path)).second;
        if (first) {
            once.push_back(std::move(rom));
        }
    }
    return once;
}

}  // namespace

std::vector<RomPath> CollectRomPaths(const std::vector<std::string>& paths) {
    std::vector<RomPath> found;
    for (const std::string& path : paths) {
        // A relative path means nothing once the working folder is gone.
        AbsolutePath(path);
        std::error_code error;
        if (fs::is_directory(path, error)) {
            CollectFolder(path, found);
        } else {
            found.push_back({path, std::nullopt});
        }
    }
    return WithoutRepeats(std::move(found));
}

std::string FolderWithin(const std::string& top, const std::string& path) {
    const fs::path folder = fs::path(path).parent_path();
    const fs::path relative = folder.lexically_relative(top);
    if (relative.empty()) {
        return folder.string();
    }
    return relative == "." ? std::string() : relative.string();
}

std::string AbsolutePath(const std::string& path) {
    std::error_code error;
    fs::path absolute = fs::absolute(path, error);
    if (error) {
        throw FileError(path, "the working folder cannot be found (" + error.message() +
                                  "), and the path is relative to it");
    }
    for (const fs::path& part : absolute) {
        if (part == "..") {
            return absolute.string();
        }
    }
    return absolute.lexically_normal().string();
}

}  // namespace ombrix
