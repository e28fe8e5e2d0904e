#include "check/fix_script_files.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string_view>

#include "check/rom_paths.h"
#include "core/failure.h"
#include "core/file_lock.h"
#include "core/file_system.h"
#include "core/refuse_to_replace_rom.h"
#include "core/replace_whole.h"
#include "script/run_script.h"

namespace ombrix {
namespace {

namespace fs = std::filesystem;

// Writing the parts takes a moment; a lock held much longer belongs to no check.
constexpr std::chrono::seconds lockPatience{10};

// "fix.crs", then "fix-2.crs", "fix-3.crs" for a script of several parts.
std::string PartPath(const std::string& path, std::size_t part) {
    if (part == 0) {
        return path;
    }
    fs::path name(path);
    std::string suffix = "-" + std::to_string(part + 1);
    return (name.parent_path() / (name.stem().string() + suffix + name.extension().string()))
        .string();
}

// The part number that `name` has as a part of the script `stem`+`extension`
// ("fix-3.crs" is part 3 of "fix.crs"); 0 when it is no such name.
std::size_t PartNumber(std::string_view name, const std::string& stem,
                       const std::string& extension) {
    if (!name.starts_with(stem + "-") || !name.ends_with(extension)) {
        return 0;
    }
    std::string_view digits = name.substr(stem.size() + 1);
    digits.remove_suffix(extension.size());
    if (digits.empty() || digits.size() > 9 || digits.front() == '0' ||
        digits.find_first_not_of("0123456789") != std::string_view::npos) {
        return 0;
    }
    std::size_t number = std::stoul(std::string(digits));
    return number >= 2 ? number : 0;
}

// Every file named as a part beyond the `parts` the new script has, whatever
// gaps lie between them: the folder is listed, not probed part by part. A
// name is a stale part whatever it holds (a dangling link too), since a
// run that takes the parts by name would take it.
std::vector<std::string> StaleParts(const std::string& path, std::size_t parts,
                                    FileSystem& fileSystem) {
    fs::path name(path);
    std::string folder = name.parent_path().empty() ? "." : name.parent_path().string();
    std::string stem = name.stem().string();
    std::string extension = name.extension().string();
    std::map<std::size_t, std::string> found;
    int error = fileSystem.List(folder, [&](std::string_view entry, bool) {
        std::size_t number = PartNumber(entry, stem, extension);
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
    std::vector<std::string> stale;
    for (const auto& [number, part] : found) {
        stale.push_back(part);
    }
    return stale;
}

// A script of one part replaces an older file whole. A script of several is
// one set: every part is written beside its name and synced before the first
// takes the place of an older part, so a refusal (a full disk, a size limit)
// leaves every older part as it was, never new parts beside old ones.
std::vector<std::string> WriteParts(const std::string& path, const std::vector<std::string>& parts,
                                    FileSystem& fileSystem) {
    std::vector<std::string> names;
    for (std::size_t part = 0; part < parts.size(); ++part) {
        names.push_back(PartPath(path, part));
        RefuseToReplaceRom(fileSystem, names.back(), "a fix script");
    }
    if (parts.size() == 1) {
        ReplaceWhole(fileSystem, path, parts[0]);
        return names;
    }
    std::vector<std::string> ready;  // the new files, written and closed
    auto giveUp = [&](std::size_t from) {
        for (std::size_t part = from; part < ready.size(); ++part) {
            fileSystem.Remove(ready[part]);
        }
    };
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
    try {
        fileSystem.SyncFolderOf(path);
    } catch (const FileError& error) {
        throw FolderNotSynced(path, error.reason() + "; the new script is in place whole",
                              error.errorNumber());
    }
    return names;
}

// The lock beside the first part. A failure of the system's names the
// script, since the lock file's folder is the script's.
FileLock LockParts(const std::string& path) {
    try {
        return FileLock(path + ".lock", lockPatience);
    } catch (const FileError& error) {
        if (error.errorNumber() == 0) {
            throw;
        }
        throw FileError(path, error.reason(), error.errorNumber());
    }
}

}  // namespace

FixScriptFiles WriteFixScriptFiles(const std::string& path, const std::vector<CheckedRom>& roms,
                                   const GameDatabase& database, FileSystem& fileSystem,
                                   bool addHeaders) {
    std::vector<CheckedRom> toFix;
    for (const CheckedRom& rom : roms) {
        if (rom.toFix) {
            toFix.push_back(rom);
            toFix.back().path = AbsolutePath(rom.path);
        }
    }
    std::string name = fs::path(database.path()).filename().string();
    if (!database.date().empty()) {
        name += " (" + database.date() + ")";
    }
    FixScriptFiles files;
    files.script = WriteFixScript(toFix, name, maxScriptEntries, NewCheckId(), addHeaders);
    try {
        // One check at a time looks for stale parts and writes its own, so
        // that no two checks leave a script made of parts of both.
        FileLock lock = LockParts(path);
        files.stale = StaleParts(path, files.script.parts.size(), fileSystem);
        if (!files.stale.empty()) {
            return files;
        }
        files.written = WriteParts(path, files.script.parts, fileSystem);
    } catch (const FolderNotSynced& failure) {
        files.failure = failure.text();
        files.inPlace = true;
    } catch (const FileError& failure) {
        files.failure = failure.text();
    }
    return files;
}

}  // namespace ombrix
