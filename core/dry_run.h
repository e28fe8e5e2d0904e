#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/file_stamp.h"
#include "core/file_system.h"
#include "core/real_file_system.h"

namespace ombrix {

// The files of a dry run, which writes nothing. It opens, checks and reads
// the real files as the system's file system does, but the writes are kept
// here, over the real files, so that a later command reads what an earlier
// one would have left and the run ends as the real one would. A missing file
// that a real run would create is checked (its folder exists and may be
// written to) but not made. A file replaced whole is checked the same way; its
// new bytes take the old name, as the rename would give them.
//
// A dry run that plans the real run just before it, and is never shown, may
// look at each file on disk once (`Looks::once`): a later open of the same
// name finds the file as the first open did, its kind, size, stamp and first
// 16 bytes, without asking the system again. A plan opens each ROM several
// times, and the real run checks every file again anyway.
class DryRun final : public FileSystem {
  public:
    enum class Looks { everyTime, once };
    explicit DryRun(Looks looks = Looks::everyTime) : looksOnce_(looks == Looks::once) {}
    DryRun(const DryRun&) = delete;
    DryRun& operator=(const DryRun&) = delete;

    std::unique_ptr<OpenFile> Open(const std::string& path, FileAccess access) override;
    std::unique_ptr<OpenFile> OpenIfExists(const std::string& path, FileAccess access) override;
    bool Exists(const std::string& path) override;
    std::string FinalPath(const std::string& path) override;
    int List(const std::string& folder,
             const std::function<void(std::string_view name, bool folder)>& each) override;
    std::unique_ptr<OpenFile> CreateBeside(const std::string& path) override;
    void Rename(const std::string& from, const std::string& to) override;
    void Move(const std::string& from, const std::string& to) override;
    bool MakeFolder(const std::string& path) override;
    bool RemoveEmptyFolder(const std::string& path) override;
    void Remove(const std::string& path) override;
    void SyncFolderOf(const std::string& path) override;
    NameLimits LimitsIn(const std::string& folder) override;

  private:
    // A file that a dry write has touched, as a real run would have left it.
    // A byte not written comes from the real file below `realLimit`, else it
    // is zero.
    // A file the run made holds its bytes whole, as it is written whole (a
    // ROM given a header is copied into one).
    struct File {
        bool onDisk = true;      // false: made by this run
        std::uint64_t made = 0;  // which of the files made by this run, from 1
        std::uint64_t size = 0;
        std::uint64_t realLimit = 0;
        std::map<std::uint64_t, std::uint8_t> written;
        std::vector<std::uint8_t> whole;  // of a file the run made
        FileStatus status;                // of a file the run made
        // A real file the run moved here lies at `source` below; "" for one
        // at its own name.
        std::string source;
        bool gone = false;  // the run moved the file away: nothing has the name
    };
    class DryFile;

    // A file on disk as the first open of its name found it.
    struct Seen {
        bool regular = true;
        std::uint64_t size = 0;
        FileStamp stamp;
        std::vector<std::uint8_t> head;  // the first bytes, all of them for a short file
    };
    class SeenFile;
    // The real file at `path`, or what the first look at it found.
    std::unique_ptr<OpenFile> OpenOnDisk(const std::string& path, FileAccess access);
    // Keeps what `file`, just opened, shows of itself, and closes it.
    std::unique_ptr<OpenFile> Remember(const std::string& path, std::unique_ptr<OpenFile> file,
                                       FileAccess access);

    // The record of `path` when a dry write has touched it; null otherwise.
    File* Known(const std::string& path);
    // The record of a new file the run makes for `path`, with what the real
    // one would be given; Create also fails as making it would, or keeps it.
    File Made(const std::string& path);
    File* Create(const std::string& path);
    // Whether the run has put a file at `path` that the real one below it
    // is not: one it made, or one it moved there.
    bool OwnFile(const File* file) const {
        return file != nullptr && !file->gone && (!file->onDisk || !file->source.empty());
    }
    // The real path below `path`'s record.
    static const std::string& Below(const std::string& path, const File* file) {
        return file != nullptr && !file->source.empty() ? file->source : path;
    }
    // Fails as the real run would ("Not a directory") where a folder on the
    // way to `path` is a file that only this run has made.
    void RefuseUnderMadeFile(const std::string& path);

    // No system gives a device this number.
    static constexpr std::uint64_t madeDevice = ~std::uint64_t{0};

    // Where a name in `folder` is checked on the real files: the nearest
    // folder above it that the run has not made.
    std::string RealFolderFor(std::string folder) const;

    RealFileSystem real_;
    std::map<std::string, File> files_;
    std::set<std::string> madeFolders_;
    std::uint64_t made_ = 0;  // files made by this run
    bool looksOnce_ = false;
    std::map<std::string, Seen> seen_;
};

}  // namespace ombrix
