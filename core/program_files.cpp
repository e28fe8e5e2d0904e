/*
 * Finds a program's companion files from the folder its executable runs in. FindProgramFile asks
 * for that folder on each call, ProgramFolders matches its end against the installed layout to get
 * one or two candidates, and the first candidate where the name exists wins.
 */
#include "core/program_files.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "core/file_system.h"
#include "core/program_directory.h"
#include "core/settings.h"

namespace ombrix {
namespace {

namespace fs = std::filesystem;

// The prefix above `directory` when `directory` is `installed` under it.
std::optional<fs::path> PrefixAbove(const fs::path& directory, const fs::path& installed) {
    std::vector<fs::path> folders(directory.begin(), directory.end());
    std::vector<fs::path> tail(installed.begin(), installed.end());
    // At least one component must remain as the prefix, which also keeps the backward comparison
    // within folders. Whole components are compared, so /opt/sbin does not end in bin.
    if (tail.empty() || tail.size() >= folders.size() ||
        !std::equal(tail.rbegin(), tail.rend(), folders.rbegin())) {
        return std::nullopt;
    }
    fs::path prefix;
    // With libexec/corvalen-ombrix installed under /usr, the four components lose the last two,
    // leaving "/" and "usr", so the prefix is /usr.
    for (std::size_t i = 0; i < folders.size() - tail.size(); ++i) {
        prefix /= folders[i];
    }
    return prefix;
}

}  // namespace

std::vector<std::string> ProgramFolders(const std::string& programDirectory, ProgramPart part) {
    // /proc/self/exe has no links left in it, so its folders are what they say.
    fs::path directory = fs::path(programDirectory).lexically_normal();
    std::optional<fs::path> prefix = PrefixAbove(directory, settings::programsFolder);
    if (!prefix) {
        prefix = PrefixAbove(directory, settings::helpersFolder);
    }
    if (!prefix) {
        return {programDirectory};
    }
    return {(*prefix / settings::programsFolder).string(),
            (*prefix / (part == ProgramPart::data ? settings::dataFolder : settings::helpersFolder))
                .string()};
}

std::string FindProgramFile(const std::string& name, ProgramPart part) {
    std::vector<std::string> folders = ProgramFolders(ProgramDirectory(), part);
    for (const std::string& folder : folders) {
        std::string path = folder + "/" + name;
        if (SystemFiles().Exists(path)) {
            return path;
        }
    }
    // ProgramFolders returns at least one folder on every path, so front() is valid here.
    return folders.front() + "/" + name;
}

}  // namespace ombrix
