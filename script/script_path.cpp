/*
 * Settles which file a script's spelling names, then stands in for the run's files so that
 * operations given that spelling reach that file. The choice is made by whichever of Resolved and
 * Open needs it first, and is kept in found_ and match_ for the calls after it. Opens of the
 * script's path pass through Reached, which holds them to the stamp given to MustReach, if there
 * is one. Operations on a named file translate the script's path through Named; those that list,
 * make or remove take their paths as given.
 */
#include "script/script_path.h"

#include <cerrno>
#include <utility>

#include "core/failure.h"

namespace ombrix {

bool IsPlainAbsolutePath(const std::string& path) {
    return path.starts_with('/') && !path.ends_with('/') && !path.ends_with("/.") &&
           !path.ends_with("/..") && path.find("//") == std::string::npos &&
           path.find("/./") == std::string::npos && path.find("/../") == std::string::npos;
}

std::string InScriptDirectory(const std::string& scriptDirectory, const std::string& spelled) {
    bool absolute = !spelled.empty() && spelled.front() == '/';
    std::string path = absolute ? "" : scriptDirectory;
    // An empty directory gets no slash, or a relative path would turn into one from the root.
    // "/roms" and "a.nes" give "/roms/a.nes", and so does "/roms/".
    if (!path.empty() && path.back() != '/') {
        path += '/';
    }
    return path + spelled;
}

ScriptPath::ScriptPath(FileSystem& files, FolderIndex& folders, std::string scriptDirectory,
                       std::string spelled)
    : files_(files),
      folders_(folders),
      directory_(std::move(scriptDirectory)),
      spelled_(std::move(spelled)),
      asWritten_(InScriptDirectory(directory_, spelled_)) {}

template <typename Names>
void ScriptPath::Resolve(Names names) {
    // `names` runs only while nothing is settled, so a caller cannot count on its side effects:
    // Open has to cope with its lambda not having run.
    if (found_ != Found::notYet) {
        return;
    }
    // A NUL byte would cut the path short for the system: such a path stands
    // as written, and its open fails on it before any match.
    if (asWritten_.find('\0') != std::string::npos || names(asWritten_)) {
        found_ = Found::asWritten;
        return;
    }
    // This may throw, so found_ is set after it: a failed match leaves the path unsettled, and the
    // next call tries again instead of reading an empty match_.
    match_ = folders_.Resolve(directory_, spelled_, files_);
    found_ = Found::matched;
}

std::string ScriptPath::Resolved() {
    Resolve([this](const std::string& path) { return files_.Exists(path); });
    return found_ == Found::asWritten ? asWritten_ : match_.path;
}

std::unique_ptr<OpenFile> ScriptPath::Open(const std::string& path, FileAccess access) {
    // The file found is the script's path too: an open of it must still reach what EXPECT saw.
    bool found = found_ == Found::matched && path == match_.path;
    if (path != asWritten_ && !found) {
        return files_.Open(path, access);
    }
    std::unique_ptr<OpenFile> opened;
    Resolve([&](const std::string& asWritten) {
        opened = files_.OpenIfExists(asWritten, access);
        return opened != nullptr;
    });
    if (found_ == Found::matched) {
        return Reached(OpenMatch(access));
    }
    // `opened` is empty here when an earlier call settled the path as written, or when the path
    // holds a NUL byte. The plain open then gives the file or the error.
    return Reached(opened ? std::move(opened) : files_.Open(asWritten_, access));
}

std::unique_ptr<OpenFile> ScriptPath::Reached(std::unique_ptr<OpenFile> file) const {
    // Checked on the open that reads or writes, so nothing can be swapped in after it.
    if (!mustReach_) {
        return file;
    }
    if (file->identity() != mustReach_->identity) {
        throw FileError(file->path(),
                        "not the file that EXPECT checked: it was replaced or renamed since");
    }
    // The same file may hold other bytes: truncated, grown or rewritten in place.
    if (!mustReach_->Same(file->stamp())) {
        throw FileError(file->path(),
                        "changed since EXPECT checked it: its size or times are no longer those "
                        "EXPECT saw or this block's own last write left");
    }
    return file;
}

std::unique_ptr<OpenFile> ScriptPath::OpenMatch(FileAccess access) {
    try {
        std::unique_ptr<OpenFile> file = files_.Open(match_.path, access);
        folders_.Opened(match_);
        return file;
    } catch (const FileError& error) {
        // Only a file the listing held can have gone behind the run's back.
        std::string gone = match_.path;
        if (error.errorNumber() != ENOENT || !match_.listed) {
            throw;
        }
        folders_.Forget();
        // match_ is replaced, so Resolved names the new file from here on. The same path again
        // means the fresh listing offers no other file, and the first ENOENT goes to the caller.
        // The second open stands outside the try, so its failure ends the attempt instead of
        // starting another round.
        match_ = folders_.Resolve(directory_, spelled_, files_);
        if (match_.path == gone) {
            throw;
        }
    }
    std::unique_ptr<OpenFile> file = files_.Open(match_.path, access);
    folders_.Opened(match_);
    return file;
}

std::unique_ptr<OpenFile> ScriptPath::OpenIfExists(const std::string& path, FileAccess access) {
    return Exists(path) ? Open(path, access) : nullptr;
}

std::string ScriptPath::Named(const std::string& path) {
    return path == asWritten_ ? Resolved() : path;
}

bool ScriptPath::Exists(const std::string& path) {
    return files_.Exists(Named(path));
}

std::string ScriptPath::FinalPath(const std::string& path) {
    return files_.FinalPath(Named(path));
}

std::unique_ptr<OpenFile> ScriptPath::CreateBeside(const std::string& path) {
    return files_.CreateBeside(Named(path));
}

void ScriptPath::Rename(const std::string& from, const std::string& to) {
    // Only `to` is translated: a file from CreateBeside has a name of its own, and must land on
    // the file the script's path names.
    files_.Rename(from, Named(to));
}

void ScriptPath::Move(const std::string& from, const std::string& to) {
    files_.Move(Named(from), Named(to));
}

bool ScriptPath::MakeFolder(const std::string& path) {
    return files_.MakeFolder(path);
}

bool ScriptPath::RemoveEmptyFolder(const std::string& path) {
    return files_.RemoveEmptyFolder(path);
}

void ScriptPath::Remove(const std::string& path) {
    files_.Remove(path);
}

void ScriptPath::SyncFolderOf(const std::string& path) {
    files_.SyncFolderOf(Named(path));
}

NameLimits ScriptPath::LimitsIn(const std::string& folder) {
    return files_.LimitsIn(folder);
}

int ScriptPath::List(const std::string& folder,
                     const std::function<void(std::string_view name, bool folder)>& each) {
    return files_.List(folder, each);
}

}  // namespace ombrix
