/*
 * Replaces a file through a temporary one beside it, and says beforehand whether the names this
 * needs are too long. The text overload of ReplaceWhole hands a writer to the other, which
 * creates, writes, syncs, closes and renames in that order. The length checks return a reason
 * rather than throw, taking their limits from the same FileSystem; NameTooLongToReplace builds its
 * trial name with NameBeside, so check and naming rule agree.
 */
#include "core/replace_whole.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <memory>
#include <span>

#include "core/failure.h"
#include "core/folder_of.h"

namespace ombrix {
namespace {

// NameBeside and NamedBeside must cut alike. With two dots and the tail of 8, the longest name is
// 1 + 200 + 1 + 8 = 210 bytes.
constexpr std::size_t longestNameKept = 200;

std::string_view FileNameOf(std::string_view path) {
    std::size_t slash = path.find_last_of('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string Bytes(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " byte" : " bytes");
}

}  // namespace

// "roms/game.nes" with tail "Ab3dE6gH" gives "roms/.game.nes.Ab3dE6gH"; staying in the same folder
// lets a plain rename finish the job.
std::string NameBeside(const std::string& path, std::string_view tail) {
    std::string_view name = FileNameOf(path);
    return path.substr(0, path.size() - name.size()) + "." +
           std::string(name.substr(0, longestNameKept)) + "." + std::string(tail);
}

// Bases that share their first 200 bytes match the same names, so a match does not tell them
// apart.
bool NamedBeside(std::string_view name, std::string_view base) {
    std::string start = "." + std::string(base.substr(0, longestNameKept)) + ".";
    return name.size() == start.size() + nameBesideTail && name.substr(0, start.size()) == start &&
           std::all_of(name.begin() + static_cast<std::ptrdiff_t>(start.size()), name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

std::string PathTooLong(FileSystem& files, const std::string& path) {
    std::size_t longest = files.LimitsIn(FolderOf(path)).path;
    if (path.size() <= longest) {
        return "";
    }
    return "its path is " + Bytes(path.size()) + " long, longer than the system takes (" +
           Bytes(longest) + ")";
}

std::string NewNameTooLong(FileSystem& files, const std::string& path) {
    // A folder the rename makes first is not there yet to be asked.
    std::string folder = FolderOf(path);
    // Climbs to the nearest folder that exists; where FolderOf gives back its own argument there
    // is nothing above, and the loop must stop.
    while (!files.Exists(folder)) {
        std::string above = FolderOf(folder);
        if (above == folder) {
            break;
        }
        folder = above;
    }
    NameLimits limits = files.LimitsIn(folder);
    if (path.size() > limits.path) {
        return "its path is " + Bytes(path.size()) + " long, longer than the system takes (" +
               Bytes(limits.path) + ")";
    }
    if (std::size_t name = FileNameOf(path).size(); name > limits.name) {
        return "its last part is " + Bytes(name) + " long, longer than its folder takes (" +
               Bytes(limits.name) + ")";
    }
    return "";
}

std::string NameTooLongToReplace(FileSystem& files, const std::string& path) {
    if (std::string tooLong = PathTooLong(files, path); !tooLong.empty()) {
        return tooLong;
    }
    NameLimits limits = files.LimitsIn(FolderOf(path));
    // Only the length counts here, so any 8 letters do for the random tail.
    std::string beside = NameBeside(path, std::string(nameBesideTail, 'X'));
    std::size_t name = FileNameOf(beside).size();
    std::string what = "the name a new file in its place has beside it first, " +
                       std::string(FileNameOf(beside)) + ", ";
    // A name that fits may still fail here: 140 bytes become 150, too long for a folder that takes
    // 143.
    if (name > limits.name) {
        return what + "is " + Bytes(name) + " long, longer than its folder takes (" +
               Bytes(limits.name) + ")";
    }
    if (beside.size() > limits.path) {
        return what + "makes a path of " + Bytes(beside.size()) +
               ", longer than the system takes (" + Bytes(limits.path) + ")";
    }
    return "";
}

void ReplaceWhole(FileSystem& files, const std::string& path, std::string_view bytes) {
    ReplaceWhole(files, path, [bytes](OpenFile& file) {
        file.WriteAt(0, {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
    });
}

void ReplaceWhole(FileSystem& files, const std::string& path,
                  const std::function<void(OpenFile& file)>& write) {
    bool hadFile = files.Exists(path);
    // Set once the new file is closed: from then on it no longer removes itself.
    std::string closed;
    try {
        std::unique_ptr<OpenFile> file = files.CreateBeside(path);
        write(*file);
        // Synced before the rename, or a crash could leave the name on a file whose bytes never
        // reached the disk.
        file->Sync();
        file->Close();
        closed = file->path();
        files.Rename(closed, path);
    } catch (const FileError& error) {
        // Only a failed rename gets here with `closed` set.
        if (!closed.empty()) {
            files.Remove(closed);
        }
        throw FileError(
            path, hadFile ? error.reason() + "; the old file is kept as it was" : error.reason(),
            error.errorNumber());
    }
    // Kept apart from the block above, whose handler would wrongly say the old file is kept.
    try {
        files.SyncFolderOf(path);
    } catch (const FileError& error) {
        throw FolderNotSynced(path, error.reason() + "; the new file is in place whole",
                              error.errorNumber());
    }
}

}  // namespace ombrix
