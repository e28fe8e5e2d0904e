#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace ombrix {

// What an open asks for: a regular file to read, any file read from its
// start to its end (a pipe, a terminal), or a regular file to change in place.
enum class FileAccess { read, stream, update };

// Which file an open reached (device and inode): a later open of the same
// name can tell whether it still reaches that file.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    bool operator==(const FileIdentity&) const = default;
};

// Who owns a file, what it may be used for and how many names it has: what
// a file that takes another's place must keep, and the hard links a rename
// would part from it.
struct FileStatus {
    std::uint32_t owner = 0;
    std::uint32_t group = 0;
    std::uint32_t mode = 0;  // the permission bits
    std::uint64_t links = 1;

    bool operator==(const FileStatus&) const = default;
};

struct FileStamp;

// The longest name a folder may hold and the longest path the system takes,
// in bytes, without the NUL that ends them.
struct NameLimits {
    std::size_t name = 0;
    std::size_t path = 0;

    bool operator==(const NameLimits&) const = default;
};

// One file opened by a FileSystem. Every failure throws FileError with the
// path and the reason.
class OpenFile {
  public:
    explicit OpenFile(std::string path) : path_(std::move(path)) {}
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    // Closes quietly when Close was not called (an operation that failed); a
    // file that the open created is removed again.
    virtual ~OpenFile() = default;

    // Reads up to bytes.size() bytes at `offset`; fewer only at the end of
    // the file. Returns the count read.
    virtual std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> bytes) = 0;
    // Reads the next bytes in sequence; 0 at the end of the file.
    virtual std::size_t ReadNext(std::span<char> bytes) = 0;
    // Writes all of `bytes` at `offset`, extending the file when needed.
    virtual void WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) = 0;
    // Cuts or extends the file to `length` bytes.
    virtual void Truncate(std::uint64_t length) = 0;
    // Waits until the bytes written are on the disk (fsync), so that the file
    // can take another's place and a crash leaves it whole.
    virtual void Sync() = 0;
    // Closes and reports a failure of the close itself (a late write error).
    virtual void Close() = 0;
    // The size of a regular file when it was opened (0 for any other kind);
    // in a dry run, as the run has left it.
    virtual std::uint64_t size() const = 0;

    // Whether the file is a regular file (a stream may be a pipe or a terminal).
    virtual bool regular() const = 0;
    // The file this open reached, as the open found it; a file that only a
    // dry run has made has an identity of its own.
    virtual FileIdentity identity() const = 0;
    // The file's owner, permissions and count of names as they are now.
    virtual FileStatus status() const = 0;
    // Which file it is, its size and times as the open found them, before
    // anything was read; a file only a dry run has made or written has its
    // identity and size, and no times.
    virtual FileStamp stamp() const = 0;

    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// How the program reaches files: the system's own (SystemFiles), a dry run
// that keeps its writes, or a stand-in that tests use to fail or count. Kept
// small on purpose: ReplaceWhole builds a file written whole from a new file
// beside it, a sync of that file, a rename and a sync of the folder.
//
// Reading and update opens take regular files only: a named pipe, a device
// or a folder is refused at once ("Not a regular file", "Is a directory"),
// so that nothing waits for a writer and nothing is written into a device.
class FileSystem {
  public:
    // Never creates a file for reading or streaming. For an update a missing
    // file is created empty, and removed again unless Close succeeds, so a
    // failed operation leaves no file behind that it made. A named pipe
    // opened as a stream waits for its writer.
    virtual std::unique_ptr<OpenFile> Open(const std::string& path, FileAccess access) = 0;
    // As Open, but creates nothing and gives null when no file has the name
    // (as the system's existence check would say); other failures throw.
    virtual std::unique_ptr<OpenFile> OpenIfExists(const std::string& path, FileAccess access) = 0;
    // Whether a file or folder has the name.
    virtual bool Exists(const std::string& path) = 0;
    // The path of the file `path` names with every symbolic link on the way
    // followed, absolute; throws FileError when no file has the name.
    virtual std::string FinalPath(const std::string& path) = 0;
    // Gives `each` the names in `folder` but "." and "..", each with whether
    // it is a folder (not a link to one). Returns 0, or the system's error
    // number when the folder cannot be listed; a read error part way ends the
    // listing with the names read so far.
    virtual int List(const std::string& folder,
                     const std::function<void(std::string_view name, bool folder)>& each) = 0;

    // A new, empty regular file in the folder of `path`, under a name that no
    // file had (made with O_EXCL), to be written and then renamed to `path`.
    // It has the permissions of the regular file at `path` where one is (a
    // symbolic link there is not followed), and its owner and group where the
    // system lets the program give them, else those of any new file.
    // Removed again unless Close succeeds. Failures name `path`.
    virtual std::unique_ptr<OpenFile> CreateBeside(const std::string& path) = 0;
    // Gives the file `from` the name `to` in one step, replacing what had
    // that name: a symbolic link itself, never the file it leads to.
    virtual void Rename(const std::string& from, const std::string& to) = 0;
    // Gives the regular file `from` the name `to`, which no other file may
    // have: it never replaces one (EEXIST), stays on one file system (EXDEV)
    // and moves no symbolic link. A name that differs from `from` in letter
    // case alone, on a file system that ignores case, is no other file.
    virtual void Move(const std::string& from, const std::string& to) = 0;
    // Makes the folder `path` in a folder that is there, and syncs that one;
    // a folder already there is left as it is (false). Nothing is made or
    // used through a symbolic link: one at `path` or its folder is refused.
    virtual bool MakeFolder(const std::string& path) = 0;
    // Takes away the folder `path` if it is empty (true) and syncs its
    // folder; one that holds anything, or is not there, is left (false).
    virtual bool RemoveEmptyFolder(const std::string& path) = 0;
    // Removes a file given up after a failure; a failure of its own is not
    // reported, since the failure before it is the one to tell.
    virtual void Remove(const std::string& path) = 0;
    // Waits until the folder that holds `path` has its names on the disk, so
    // that a rename in it lasts a crash.
    virtual void SyncFolderOf(const std::string& path) = 0;
    // The limits on names in `folder` and on paths, as the system gives them
    // for that folder (its file system may take shorter names than most);
    // where the system cannot say, those it is built with.
    virtual NameLimits LimitsIn(const std::string& folder) = 0;

  protected:
    FileSystem() = default;
    ~FileSystem() = default;
};

// The system's files, through its own calls.
FileSystem& SystemFiles();

}  // namespace ombrix
