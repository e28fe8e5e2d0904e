#include "script/folder_index.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "core/failure.h"
#include "core/text_ops.h"

namespace ombrix {

struct FolderIndex::Folder {
    // One name of the listing; the names themselves are kept one after
    // another in `names`, so a folder of 50,000 files costs two allocations.
    struct Entry {
        std::size_t fold;  // hash of the upper-cased name
        std::uint32_t offset;
        std::uint8_t length;
        bool directory;  // a folder, not a link to one
    };

    Folder* parent = nullptr;  // the folder that lists this one
    bool directory = false;    // listed there as a folder: its ".." is `parent`
    bool tried = false;        // listed, or the listing failed
    int error = 0;             // why the listing failed
    std::string names;
    std::vector<Entry> listed;  // by `fold`
    std::vector<Entry>
        opened;  // opened by the run and not in the listing: at most one a script entry
    std::unordered_map<std::string, std::unique_ptr<Folder>> children;  // by name as matched

    std::string_view NameOf(const Entry& entry) const {
        return std::string_view(names).substr(entry.offset, entry.length);
    }
    Entry Add(std::string_view name, bool isDirectory) {
        Entry entry{std::hash<std::string>()(UpperCaseText(name)),
                    static_cast<std::uint32_t>(names.size()),
                    static_cast<std::uint8_t>(name.size()), isDirectory};
        names += name;
        return entry;
    }
};

namespace {

using Folder = FolderIndex::Folder;

// Failures of a folder's listing that no name below it can escape.
bool NothingBelow(int error) {
    return error == ENOENT || error == ENOTDIR || error == ENAMETOOLONG || error == ELOOP;
}

void Append(std::string& path, std::string_view name) {
    if (!path.empty() && path.back() != '/') {
        path += '/';
    }
    path += name;
}

// The rest of a path below a name that does not exist, name by name upper
// cased as nothing can match there, in one pass: a path may be a megabyte.
void AppendUpperCased(std::string& path, std::string_view rest) {
    bool separate = true;
    for (char c : UpperCaseText(rest)) {
        if (c == '/') {
            separate = true;
            continue;
        }
        if (separate) {
            Append(path, "");
            separate = false;
        }
        path += c;
    }
}

void List(Folder& folder, const std::string& path, FileSystem& files) {
    folder.tried = true;
    folder.error = files.List(path, [&](std::string_view name, bool isDirectory) {
        folder.listed.push_back(folder.Add(name, isDirectory));
    });
    std::sort(folder.listed.begin(), folder.listed.end(),
              [](const Folder::Entry& a, const Folder::Entry& b) { return a.fold < b.fold; });
}

Folder* Child(Folder& folder, const std::string& name, bool directory) {
    std::unique_ptr<Folder>& child = folder.children[name];
    if (!child) {
        child = std::make_unique<Folder>();
        child->parent = &folder;
        child->directory = directory;
    }
    return child.get();
}

// ".." of a listed folder is the folder that lists it; of a link, or of a
// starting folder, it is a folder of its own.
Folder* Up(Folder& folder) {
    return folder.directory ? folder.parent : Child(folder, "..", false);
}

struct Found {
    std::string name;
    bool exists = false;
    bool listed = false;
    bool directory = false;
};

// The entry of `folder` (at `path`) that `spelled` names when case is
// ignored: of several, the one spelled so, else the upper-case one. The
// upper-cased spelling when none matches or the folder cannot be read.
// Nothing when several match and none wins.
std::optional<Found> Lookup(Folder& folder, const std::string& path, std::string_view spelled,
                            FileSystem& files) {
    if (!folder.tried) {
        List(folder, path, files);
    }
    std::string upper = UpperCaseText(spelled);
    if (folder.error != 0) {
        // A folder that may not be read can still be passed through.
        std::string below = path;
        Append(below, upper);
        bool exists = !NothingBelow(folder.error) && files.Exists(below);
        return Found{upper, exists};
    }
    std::size_t fold = std::hash<std::string>()(upper);
    std::vector<const Folder::Entry*> matches;
    auto sameFold = [&](const Folder::Entry& entry) {
        if (entry.fold == fold && ExactEquals(UpperCaseText(folder.NameOf(entry)), upper)) {
            matches.push_back(&entry);
        }
    };
    auto first = std::lower_bound(
        folder.listed.begin(), folder.listed.end(), fold,
        [](const Folder::Entry& entry, std::size_t value) { return entry.fold < value; });
    for (auto it = first; it != folder.listed.end() && it->fold == fold; ++it) {
        sameFold(*it);
    }
    std::for_each(folder.opened.begin(), folder.opened.end(), sameFold);
    auto found = [&](const Folder::Entry* entry) {
        return Found{std::string(folder.NameOf(*entry)), true, true, entry->directory};
    };
    if (matches.empty()) {
        return Found{upper};
    }
    if (matches.size() == 1) {
        return found(matches.front());
    }
    for (std::string_view preferred : {spelled, std::string_view(upper)}) {
        for (const Folder::Entry* entry : matches) {
            if (ExactEquals(folder.NameOf(*entry), preferred)) {
                return found(entry);
            }
        }
    }
    return std::nullopt;
}

}  // namespace

FolderIndex::FolderIndex() = default;
FolderIndex::~FolderIndex() = default;

FolderIndex::Match FolderIndex::Resolve(const std::string& directory, const std::string& spelled,
                                        FileSystem& files) {
    bool absolute = !spelled.empty() && spelled.front() == '/';
    Match match;
    match.path = absolute ? "/" : directory;
    match.path.reserve(match.path.size() + spelled.size() + 1);
    std::unique_ptr<Folder>& start = starts_[match.path];
    if (!start) {
        start = std::make_unique<Folder>();
    }
    // Null below a name that does not exist: nothing can match there either.
    Folder* folder = start.get();
    for (std::size_t begin = 0; begin < spelled.size();) {
        if (folder == nullptr) {
            match.folder = nullptr;
            match.listed = false;
            AppendUpperCased(match.path, std::string_view(spelled).substr(begin));
            break;
        }
        std::size_t end = std::min(spelled.find('/', begin), spelled.size());
        std::string_view component(spelled.data() + begin, end - begin);
        begin = end + 1;
        if (component.empty()) {
            continue;
        }
        match.folder = nullptr;
        match.listed = false;
        if (component == "." || component == "..") {
            match.name = component;
            if (component == "..") {
                folder = Up(*folder);
            }
        } else {
            std::optional<Found> found = Lookup(*folder, match.path, component, files);
            if (!found) {
                std::string whole = absolute ? "" : directory;
                Append(whole, spelled);
                throw FileError(whole, "several files match this name when case is ignored");
            }
            match.folder = folder;
            match.name = std::move(found->name);
            match.listed = found->listed;
            folder = found->exists ? Child(*folder, match.name, found->directory) : nullptr;
        }
        Append(match.path, match.name);
    }
    return match;
}

void FolderIndex::Opened(const Match& match) {
    Folder* folder = match.folder;
    if (folder != nullptr && !match.listed && folder->tried && folder->error == 0) {
        folder->opened.push_back(folder->Add(match.name, false));
    }
}

void FolderIndex::Forget() {
    starts_.clear();
}

}  // namespace ombrix
