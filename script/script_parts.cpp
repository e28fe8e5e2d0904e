/*
 * Names, finds and writes the files of a script split into parts. The first part keeps the
 * script's own path and later ones carry a number before the extension; the same naming read
 * backwards finds parts left by a longer script. Several parts are written in two passes: each is
 * first written and closed beside its target, then all are renamed into place, so a failure in the
 * first pass leaves the older files as they were. Neither the search nor the writing takes the
 * lock; that is up to the caller.
 */
#include "script/script_parts.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string_view>

#include "core/failure.h"
#include "core/file_lock.h"
#include "core/refuse_to_replace_rom.h"
#include "core/replace_whole.h"

namespace ombrix {
namespace {

namespace fs = std::filesystem;

// Writing the parts takes a moment; a lock held much longer belongs to no check.
constexpr std::chrono::seconds lockPatience{10};

// The part number that `name` has as a part of the script `stem`+`extension`
// ("fix-3.crs" is part 3 of "fix.crs"); 0 when it is no such name.
std::size_t PartNumber(std::string_view name, const std::string& stem,
                       const std::string& extension) {
    if (!name.starts_with(stem + "-") || !name.ends_with(extension)) {
        return 0;
    }
    std::string_view digits = name.substr(stem.size() + 1);
    digits.remove_suffix(extension.size());
    // Nine digits at most keep the conversion below in range. PartPath writes no leading zero, so
    // "fix-02.crs" is no part.
    if (digits.empty() || digits.size() > 9 || digits.front() == '0' ||
        digits.find_first_not_of("0123456789") != std::string_view::npos) {
        return 0;
    }
    std::size_t number = std::stoul(std::string(digits));
    // The first part has no number in its name, so "fix-1.crs" is not one of the parts either.
    return number >= 2 ? number : 0;
}

}  // namespace

// `part` counts from 0 but names count from 1: for "fix.crs", part 2 is "fix-3.crs".
std::string PartPath(const std::string& path, std::size_t part) {
    if (part == 0) {
        return path;
    }
    fs::path name(path);
    std::string suffix = "-" + std::to_string(part + 1);
    return (name.parent_path() / (name.stem().string() + suffix + name.extension().string()))
        .string();
}

// Only reports, removes nothing: with `parts` 2, "fix-3.crs" and higher are stale.
std::vector<std::string> StaleParts(const std::string& path, std::size_t parts,
                                    FileSystem& fileSystem) {
    fs::path name(path);
    std::string folder = name.parent_path().empty() ? "." : name.parent_path().string();
    std::string stem = name.stem().string();
    std::string extension = name.extension().string();
    std::map<std::size_t, std::string> found;
    int error = fileSystem.List(folder, [&](std::string_view entry, bool) {
        std::size_t number = PartNumber(entry, stem, extension);
        // A name that is no part gives 0, which is never above `parts`.
        if (number > parts) {
            found[number] = PartPath(path, number - 1);
        }
    });
    // A missing folder holds no parts; the write then says why it fails.
    if (error != 0 && error != ENOENT && error != ENOTDIR) {
        throw FileError(folder,
                        "cannot be listed to look for the parts of an earlier fix script: " +
                            FileError::FromErrno(folder, error).reason(),
                        error);
    }
    // The map hands them over by number, so part 10 follows part 9 whatever order the folder was
    // listed in.
    std::vector<std::string> stale;
    for (const auto& [number, part] : found) {
        stale.push_back(part);
    }
    return stale;
}

std::vector<std::string> WriteScriptParts(const std::string& path,
                                          const std::vector<std::string>& parts,
                                          FileSystem& fileSystem, const std::string& writer) {
    std::vector<std::string> names;
    // Every target is checked before the first write, so a refusal for a later part leaves all
    // files unchanged.
    for (std::size_t part = 0; part < parts.size(); ++part) {
        names.push_back(PartPath(path, part));
        RefuseToReplaceRom(fileSystem, names.back(), writer);
    }
    if (parts.size() == 1) {
        ReplaceWhole(fileSystem, path, parts[0]);
        return names;
    }
    std::vector<std::string> ready;  // the new files, written and closed
    // Starts at `from` because files before it have already been renamed to their final names.
    auto giveUp = [&](std::size_t from) {
        for (std::size_t part = from; part < ready.size(); ++part) {
            fileSystem.Remove(ready[part]);
        }
    };
    // Asked before the renames, which would themselves put a file at `path`.
    bool hadScript = fileSystem.Exists(path);
    for (std::size_t part = 0; part < parts.size(); ++part) {
        try {
            std::unique_ptr<OpenFile> file = fileSystem.CreateBeside(names[part]);
            const std::string& text = parts[part];
            file->WriteAt(0, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
            file->Sync();
            file->Close();
            ready.push_back(file->path());
        } catch (const FileError& error) {
            giveUp(0);
            throw FileError(names[part],
                            hadScript ? error.reason() + "; the older script is kept as it was"
                                      : error.reason(),
                            error.errorNumber());
        }
    }
    for (std::size_t part = 0; part < parts.size(); ++part) {
        try {
            fileSystem.Rename(ready[part], names[part]);
        } catch (const FileError& error) {
            // The file whose rename failed is removed along with those after it; parts already
            // renamed stay, hence the warning about a mixed set.
            giveUp(part);
            throw FileError(
                names[part],
                error.reason() + (part > 0    ? "; only the parts before it are new: check again "
                                                "before running any"
                                  : hadScript ? "; the older script is kept as it was"
                                              : ""),
                error.errorNumber());
        }
    }
    // All parts have their final names by now, so this failure gets its own exception type and
    // nothing is taken back.
    try {
        fileSystem.SyncFolderOf(path);
    } catch (const FileError& error) {
        throw FolderNotSynced(path, error.reason() + "; the new script is in place whole",
                              error.errorNumber());
    }
    return names;
}

FileLock LockParts(const std::string& path) {
    try {
        return FileLock(path + ".lock", lockPatience);
    } catch (const FileError& error) {
        // An error without a system number passes on unchanged; others are told again under the
        // script's path instead of the lock file's.
        if (error.errorNumber() == 0) {
            throw;
        }
        throw FileError(path, error.reason(), error.errorNumber());
    }
}

}  // namespace ombrix
