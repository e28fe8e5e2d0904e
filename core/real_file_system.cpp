#include "core/real_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string_view>
#include <vector>

#include "core/failure.h"
#include "core/file_stamp.h"
#include "core/folder_of.h"
#include "core/may_give_owner.h"
#include "core/move_refusals.h"
#include "core/replace_whole.h"

namespace ombrix {
namespace {

// Runs a system call again while a signal interrupts it; any other failure
// throws FileError with the system's reason.
template <typename Call>
auto Retried(const std::string& path, Call call) {
    for (;;) {
        auto result = call();
        if (result >= 0) {
            return result;
        }
        if (errno != EINTR) {
            throw FileError::FromErrno(path, errno);
        }
    }
}

// Never waits for the writer of a named pipe, and never makes a terminal the
// controlling one; a regular file reads and writes the same with O_NONBLOCK.
constexpr int openFlags = O_CLOEXEC | O_NOCTTY;
constexpr int regularOnly = O_NONBLOCK;

int Flags(FileAccess access) {
    switch (access) {
        case FileAccess::read:
            return O_RDONLY | regularOnly;
        case FileAccess::stream:
            return O_RDONLY;
        case FileAccess::update:
            return O_RDWR | regularOnly;
    }
    return O_RDONLY;
}

void RefuseNul(const std::string& path) {
    // The system would see the path cut at the NUL and name another file.
    if (path.find('\0') != std::string::npos) {
        throw FileError(path, "A file name cannot hold a NUL byte");
    }
}

// Whether a failed open says that no file has the name, as the system's own
// existence check (access F_OK) would: a folder on the way that may not be
// searched does, a file that may not be opened does not.
bool DoesNotExist(const std::string& path, int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return true;
        case EACCES:
            return ::access(path.c_str(), F_OK) != 0;
        default:
            return false;
    }
}

class RealFile final : public OpenFile {
  public:
    RealFile(const std::string& path, int descriptor, bool created)
        : OpenFile(path), descriptor_(descriptor), created_(created) {}

    ~RealFile() override {
        if (descriptor_ >= 0) {
            ::close(descriptor_);
        }
        if (created_) {
            ::unlink(path().c_str());
        }
        if (holder_ >= 0) {
            ::close(holder_);
        }
    }

    // A new file that is to take another's place: it is locked (flock) for
    // as long as this object lives, past Close and the rename, so that a later
    // run tells it from a leftover of a run that died. An unnamed file
    // (O_TMPFILE) gets its name, path(), only when Close finds it whole.
    void Hold(bool unnamed) {
        holder_ = Retried(path(), [&] { return ::fcntl(descriptor_, F_DUPFD_CLOEXEC, 3); });
        Retried(path(), [&] { return ::flock(holder_, LOCK_EX); });
        unnamed_ = unnamed;
    }

    std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> bytes) override {
        std::size_t done = 0;
        while (done < bytes.size()) {
            ssize_t count = Retried(path(), [&] {
                return ::pread(descriptor_, bytes.data() + done, bytes.size() - done,
                               static_cast<off_t>(offset + done));
            });
            if (count == 0) {
                break;
            }
            done += static_cast<std::size_t>(count);
        }
        return done;
    }

    std::size_t ReadNext(std::span<char> bytes) override {
        return static_cast<std::size_t>(
            Retried(path(), [&] { return ::read(descriptor_, bytes.data(), bytes.size()); }));
    }

    void WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
        std::size_t done = 0;
        while (done < bytes.size()) {
            ssize_t count = Retried(path(), [&] {
                return ::pwrite(descriptor_, bytes.data() + done, bytes.size() - done,
                                static_cast<off_t>(offset + done));
            });
            if (count == 0) {
                throw FileError(path(), "no byte could be written");
            }
            done += static_cast<std::size_t>(count);
        }
    }

    void Truncate(std::uint64_t length) override {
        Retried(path(), [&] { return ::ftruncate(descriptor_, static_cast<off_t>(length)); });
    }

    void Sync() override {
        Retried(path(), [&] { return ::fsync(descriptor_); });
    }

    void Close() override {
        if (unnamed_ && descriptor_ >= 0) {
            std::string open = "/proc/self/fd/" + std::to_string(descriptor_);
            Retried(path(), [&] {
                return ::linkat(AT_FDCWD, open.c_str(), AT_FDCWD, path().c_str(),
                                AT_SYMLINK_FOLLOW);
            });
            unnamed_ = false;
            created_ = true;  // named now, and removed again if the close fails
        }
        int descriptor = descriptor_;
        descriptor_ = -1;
        if (descriptor >= 0 && ::close(descriptor) < 0 && errno != EINTR) {
            throw FileError::FromErrno(path(), errno);
        }
        created_ = false;
    }

    std::uint64_t size() const override { return size_; }
    bool regular() const override { return regular_; }
    FileIdentity identity() const override { return stamp_.identity; }

    FileStatus status() const override {
        struct stat status {};
        Retried(path(), [&] { return ::fstat(descriptor_, &status); });
        return {status.st_uid, status.st_gid, static_cast<std::uint32_t>(status.st_mode & 07777),
                static_cast<std::uint64_t>(status.st_nlink)};
    }

    FileStamp stamp() const override { return stamp_; }

    // What the open found: the file's kind, size and stamp.
    void Found(bool regular, std::uint64_t size, const FileStamp& stamp) {
        regular_ = regular;
        size_ = size;
        stamp_ = stamp;
    }

  private:
    int descriptor_;
    bool regular_ = false;
    std::uint64_t size_ = 0;
    FileStamp stamp_;
    bool created_;  // by this open, and so removed when it is not closed well
    bool unnamed_ = false;
    int holder_ = -1;  // holds the lock of a new file
};

// The checks of an open descriptor: a folder, or a file of another kind
// where `flags` ask for a regular one, fails. From here the file owns the
// descriptor and, if it made the file, removes it on a throw.
std::unique_ptr<RealFile> Adopt(const std::string& path, int descriptor, int flags, bool created) {
    auto file = std::make_unique<RealFile>(path, descriptor, created);
    struct stat status {};
    Retried(path, [&] { return ::fstat(descriptor, &status); });
    if (S_ISDIR(status.st_mode)) {
        throw FileError::FromErrno(path, EISDIR);
    }
    bool regular = S_ISREG(status.st_mode);
    if ((flags & regularOnly) != 0 && !regular) {
        throw FileError(path, "Not a regular file");
    }
    file->Found(regular, regular ? static_cast<std::uint64_t>(status.st_size) : 0,
                StampOfStatus(status));
    return file;
}

// A socket cannot be opened at all ("No such device or address"); where a
// regular file is asked for, it is named as a named pipe is.
FileError OpenFailure(const std::string& path, int error, int flags) {
    struct stat status {};
    if (error == ENXIO && (flags & regularOnly) != 0 && ::stat(path.c_str(), &status) == 0 &&
        S_ISSOCK(status.st_mode)) {
        return FileError(path, "Not a regular file");
    }
    return FileError::FromErrno(path, error);
}

// Throws for a folder, and for a file of any other kind but a regular one.
void RefuseUnlessRegular(const std::string& path, mode_t mode) {
    if (S_ISDIR(mode)) {
        throw FileError::FromErrno(path, EISDIR);
    }
    if (!S_ISREG(mode)) {
        throw FileError(path, "Not a regular file");
    }
}

// A folder or a file of another kind where a regular file is asked for, told
// by its name alone: opening a device or a named pipe may already do something.
// An exclusive create needs no look: it makes a regular file or fails, and
// comes only after an open that found no file by the name.
void RefuseByName(const std::string& path, int flags) {
    struct stat status {};
    if ((flags & regularOnly) == 0 || (flags & O_EXCL) != 0 || ::stat(path.c_str(), &status) != 0) {
        return;
    }
    RefuseUnlessRegular(path, status.st_mode);
}

std::unique_ptr<OpenFile> OpenWith(const std::string& path, int flags, bool created) {
    RefuseNul(path);
    RefuseByName(path, flags);
    int descriptor;
    do {
        descriptor = ::open(path.c_str(), flags | openFlags, 0666);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) {
        throw OpenFailure(path, errno, flags);
    }
    return Adopt(path, descriptor, flags, created);
}

// The names of a file's extended attributes (its ACLs among them); none
// where the file system keeps none. `list` makes llistxattr's or flistxattr's call.
template <typename List>
std::vector<std::string> AttributeNames(const std::string& path, List list) {
    for (;;) {
        ssize_t size = list(nullptr, 0);
        if (size < 0) {
            if (errno == ENOTSUP) {
                return {};
            }
            throw FileError::FromErrno(path, errno);
        }
        std::vector<char> names(static_cast<std::size_t>(size));
        ssize_t got = list(names.data(), names.size());
        if (got < 0 && errno == ERANGE) {
            continue;  // grown meanwhile
        }
        if (got < 0) {
            throw FileError::FromErrno(path, errno);
        }
        std::vector<std::string> result;
        for (std::size_t at = 0; at < static_cast<std::size_t>(got);) {
            std::string name(names.data() + at);
            at += name.size() + 1;
            result.push_back(std::move(name));
        }
        return result;
    }
}

std::vector<std::string> NamedAttributes(const std::string& path) {
    return AttributeNames(path, [&](char* names, std::size_t size) {
        return ::llistxattr(path.c_str(), names, size);
    });
}

bool StartsWith(std::string_view text, std::string_view start) {
    return text.substr(0, start.size()) == start;
}

FileError NotKept(const std::string& path, const std::string& what, const std::string& why) {
    return FileError(path, what + ", which a new file in its place could not keep (" + why +
                               "), so it is not replaced");
}

// Gives the new file exactly the extended attributes of the old one: its
// ACLs as well, and none that it took from its folder (a default ACL), so
// that no one gains access.
void KeepAttributes(const std::string& path, int descriptor) {
    std::vector<std::string> old = NamedAttributes(path);
    std::vector<std::string> taken = AttributeNames(
        path, [&](char* names, std::size_t size) { return ::flistxattr(descriptor, names, size); });
    for (const std::string& name : taken) {
        if (std::find(old.begin(), old.end(), name) == old.end() &&
            ::fremovexattr(descriptor, name.c_str()) != 0 && errno != ENODATA) {
            throw NotKept(path, "Has no extended attribute " + name, std::strerror(errno));
        }
    }
    for (const std::string& name : old) {
        ssize_t size = ::lgetxattr(path.c_str(), name.c_str(), nullptr, 0);
        std::vector<char> value(static_cast<std::size_t>(std::max<ssize_t>(size, 0)));
        if (size < 0 ||
            (size = ::lgetxattr(path.c_str(), name.c_str(), value.data(), value.size())) < 0) {
            throw FileError::FromErrno(path, errno);
        }
        if (::fsetxattr(descriptor, name.c_str(), value.data(), static_cast<std::size_t>(size),
                        0) != 0) {
            throw NotKept(path, "Has the extended attribute " + name, std::strerror(errno));
        }
    }
}

// A name beside `path` for the new file that will replace it, with a random tail.
std::string RandomNameBeside(const std::string& path) {
    static constexpr char letters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> letter(0, sizeof letters - 2);
    std::string tail;
    for (std::size_t i = 0; i < nameBesideTail; ++i) {
        tail += letters[letter(random)];
    }
    return NameBeside(path, tail);
}

// The names in `folder` that NameBeside could have given, listed once per
// folder and run: a run that replaces many files in a large folder lists it
// once, not once per file.
std::vector<std::string> TakeNamesBeside(const std::string& folder, const std::string& base) {
    static std::mutex guard;
    static std::map<std::string, std::vector<std::string>> listed;
    std::lock_guard<std::mutex> lock(guard);
    auto [names, fresh] = listed.try_emplace(folder);
    if (fresh) {
        if (DIR* listing = ::opendir(folder.c_str())) {
            while (const dirent* entry = ::readdir(listing)) {
                std::string_view name = entry->d_name;
                if (name.size() > nameBesideTail + 2 && name[0] == '.' &&
                    NamedBeside(name, name.substr(1, name.size() - nameBesideTail - 2))) {
                    names->second.emplace_back(name);
                }
            }
            ::closedir(listing);
        }
    }
    std::vector<std::string> taken;
    std::erase_if(names->second, [&](const std::string& name) {
        bool mine = NamedBeside(name, base);
        if (mine) {
            taken.push_back(folder + "/" + name);
        }
        return mine;
    });
    return taken;
}

// Removes the new files beside `path` that runs which died left (killed
// between the new file's name and the rename): each is a regular file under
// a name NameBeside gives, which no process holds locked, as every run holds
// its own new file until it has taken the old one's place.
void RemoveLeftovers(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    for (const std::string& name : TakeNamesBeside(FolderOf(path), base)) {
        struct stat named {};
        if (::lstat(name.c_str(), &named) != 0 || !S_ISREG(named.st_mode)) {
            continue;
        }
        int descriptor = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | openFlags);
        if (descriptor < 0) {
            continue;
        }
        struct stat open {};
        if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0 && ::fstat(descriptor, &open) == 0 &&
            open.st_dev == named.st_dev && open.st_ino == named.st_ino) {
            ::unlink(name.c_str());
        }
        ::close(descriptor);
    }
}

// What a new file in the place of `old` (null: no regular file there) is
// given: its permissions and, where they may be given, its owner and group;
// else the program's own and 0666.
FileStatus StatusFrom(const struct stat* old) {
    FileStatus status{::geteuid(), ::getegid(), 0666, 1};
    if (old != nullptr) {
        status.mode = old->st_mode & 0777;
        if (MayGiveOwner(old->st_uid, old->st_gid)) {
            status.owner = old->st_uid;
            status.group = old->st_gid;
        }
    }
    return status;
}

// CheckKeepable for the regular file at `path`, whose lstat is `old`.
void CheckKeepableFrom(const std::string& path, const struct stat& old) {
    // What a write in place could not change is not replaced either.
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
        throw FileError::FromErrno(path, errno);
    }
    if (!MayGiveOwner(old.st_uid, old.st_gid)) {
        throw NotKept(path, "Has another owner or group", "only root may give them");
    }
    if (::geteuid() == 0) {
        return;
    }
    // An owner may set the user attributes and the ACLs of a file, not the
    // ones of the system's security modules or root's trusted ones.
    for (const std::string& name : NamedAttributes(path)) {
        if (!StartsWith(name, "user.") && !StartsWith(name, "system.posix_acl_")) {
            throw NotKept(path, "Has the extended attribute " + name, "only root may set it");
        }
    }
}

// The status of the folder `path` goes into, which must be there, be a
// folder and may be written; a failure names `path`.
struct stat WritableFolderFor(const std::string& path) {
    std::string folder = FolderOf(path);
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0) {
        throw FileError::FromErrno(path, errno);
    }
    if (!S_ISDIR(status.st_mode)) {
        throw FileError::FromErrno(path, ENOTDIR);
    }
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        throw FileError::FromErrno(path, errno);
    }
    return status;
}

// A name longer than its folder takes fails the rename that gives it.
void RefuseNameTooLong(const std::string& path) {
    struct stat named {};
    if (::lstat(path.c_str(), &named) != 0 && errno == ENAMETOOLONG) {
        throw FileError::FromErrno(path, ENAMETOOLONG);
    }
}

}  // namespace

std::unique_ptr<OpenFile> RealFileSystem::OpenExisting(const std::string& path, FileAccess access) {
    return OpenWith(path, Flags(access), false);
}

std::unique_ptr<OpenFile> RealFileSystem::Open(const std::string& path, FileAccess access) {
    int flags = Flags(access);
    if (access != FileAccess::update) {
        return OpenWith(path, flags, false);
    }
    try {
        return OpenWith(path, flags, false);
    } catch (const FileError& error) {
        if (error.errorNumber() != ENOENT) {
            throw;
        }
    }
    try {
        return OpenWith(path, flags | O_CREAT | O_EXCL, true);
    } catch (const FileError& error) {
        if (error.errorNumber() != EEXIST) {
            throw;
        }
    }
    // Made by someone else meanwhile, or a symbolic link to a missing file that
    // this open creates: not ours to remove.
    return OpenWith(path, flags | O_CREAT, false);
}

std::unique_ptr<OpenFile> RealFileSystem::OpenIfExists(const std::string& path, FileAccess access) {
    RefuseNul(path);
    int flags = Flags(access);
    RefuseByName(path, flags);
    int descriptor;
    do {
        descriptor = ::open(path.c_str(), flags | openFlags, 0666);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) {
        int error = errno;
        if (DoesNotExist(path, error)) {
            return nullptr;
        }
        throw OpenFailure(path, error, flags);
    }
    return Adopt(path, descriptor, flags, false);
}

bool RealFileSystem::Exists(const std::string& path) {
    return ::access(path.c_str(), F_OK) == 0;
}

std::string RealFileSystem::FinalPath(const std::string& path) {
    RefuseNul(path);
    std::unique_ptr<char, decltype(&std::free)> final(::realpath(path.c_str(), nullptr),
                                                      &std::free);
    if (!final) {
        throw FileError::FromErrno(path, errno);
    }
    return final.get();
}

int RealFileSystem::List(const std::string& folder,
                         const std::function<void(std::string_view name, bool folder)>& each) {
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr) {
        return errno;
    }
    while (const dirent* entry = ::readdir(listing)) {
        std::string_view name = entry->d_name;
        if (name != "." && name != "..") {
            each(name, entry->d_type == DT_DIR);
        }
    }
    ::closedir(listing);
    return 0;
}

std::unique_ptr<OpenFile> RealFileSystem::CreateBeside(const std::string& path) {
    // One lstat of the old file serves RefuseToReplace's checks, then
    // CheckKeepable's, then the new file's permissions and owner.
    RefuseNul(path);
    struct stat old {};
    bool found = ::lstat(path.c_str(), &old) == 0;
    if (found && !S_ISLNK(old.st_mode)) {
        RefuseUnlessRegular(path, old.st_mode);
    }
    bool hasOld = found && S_ISREG(old.st_mode);
    if (hasOld) {
        CheckKeepableFrom(path, old);
    }
    FileStatus given = StatusFrom(hasOld ? &old : nullptr);
    auto mode = static_cast<mode_t>(given.mode);
    RemoveLeftovers(path);
    // Without a name until it is whole where the system allows (the name
    // comes by a link through /proc); else under a hidden one from the start.
    bool unnamed = ::access("/proc/self/fd", X_OK) == 0;
    for (int attempt = 0;; ++attempt) {
        std::string name = RandomNameBeside(path);
        int descriptor = -1;
        if (unnamed) {
            descriptor = ::open(FolderOf(path).c_str(), O_RDWR | O_TMPFILE | openFlags, mode);
            unnamed = descriptor >= 0;
        }
        if (!unnamed) {
            descriptor =
                ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | openFlags, mode);
        }
        if (descriptor < 0) {
            int error = errno;
            // Someone else's file has the name: another is drawn.
            if (error == EINTR || (error == EEXIST && attempt < 100)) {
                continue;
            }
            throw FileError::FromErrno(path, error);
        }
        std::unique_ptr<RealFile> file = Adopt(name, descriptor, regularOnly, !unnamed);
        file->Hold(unnamed);
        if (hasOld) {
            // The owner and group (CheckKeepable saw that they may be given),
            // so that a file root rewrites stays its owner's; then the exact
            // permissions, whatever the umask took away, and the attributes.
            if ((given.owner != ::geteuid() || given.group != ::getegid()) &&
                ::fchown(descriptor, given.owner, given.group) != 0) {
                throw NotKept(path, "Has its owner and group", std::strerror(errno));
            }
            Retried(path, [&] { return ::fchmod(descriptor, mode); });
            KeepAttributes(path, descriptor);
        }
        return file;
    }
}

void RealFileSystem::Rename(const std::string& from, const std::string& to) {
    RefuseToReplace(to);
    Retried(to, [&] { return ::rename(from.c_str(), to.c_str()); });
}

void RealFileSystem::Move(const std::string& from, const std::string& to) {
    CheckMovable(from, to);
    if (from == to) {
        return;
    }
    struct stat source {};
    Retried(from, [&] { return ::lstat(from.c_str(), &source); });
    struct stat target {};
    if (::lstat(to.c_str(), &target) == 0) {
        if (target.st_dev != source.st_dev || target.st_ino != source.st_ino) {
            throw NameTaken(to);
        }
        // One name told in other letter case by a file system that ignores
        // case; two names of one file are hard links, which a rename leaves both.
        if (!OtherCaseOnly(from, to) || source.st_nlink > 1) {
            throw SecondName(to);
        }
        Retried(to, [&] { return ::rename(from.c_str(), to.c_str()); });
        return;
    }
    int result;
    do {
        result = ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
    } while (result < 0 && errno == EINTR);
    if (result == 0) {
        return;
    }
    switch (errno) {
        case EEXIST:
            throw NameTaken(to);
        case EXDEV:
            throw OtherFileSystem(from, to);
        case EINVAL:
        case ENOSYS:
            // A link and an unlink would leave two names after a crash between them.
            throw FileError(to,
                            "This file system cannot rename without the risk of replacing a "
                            "file, so nothing is renamed",
                            errno);
        default:
            throw FileError::FromErrno(to, errno);
    }
}

bool RealFileSystem::FolderThere(const std::string& path) {
    RefuseNul(path);
    struct stat named {};
    if (::lstat(path.c_str(), &named) != 0) {
        if (errno == ENOENT) {
            return false;
        }
        throw FileError::FromErrno(path, errno);
    }
    if (S_ISLNK(named.st_mode)) {
        throw FileError(path, "Is a symbolic link: no folder is made or used through a link");
    }
    if (!S_ISDIR(named.st_mode)) {
        throw FileError(path, "Is there and is no folder", ENOTDIR);
    }
    return true;
}

void RealFileSystem::CheckFolderMakeable(const std::string& path) {
    std::string folder = FolderOf(path);
    if (!FolderThere(folder)) {
        throw FileError::FromErrno(path, ENOENT);
    }
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        throw FileError::FromErrno(path, errno);
    }
}

bool RealFileSystem::MakeFolder(const std::string& path) {
    if (FolderThere(path)) {
        return false;
    }
    CheckFolderMakeable(path);
    if (::mkdir(path.c_str(), 0777) != 0) {
        // Made meanwhile by another: a folder there is as good.
        if (errno == EEXIST && FolderThere(path)) {
            return false;
        }
        throw FileError::FromErrno(path, errno);
    }
    SyncFolderOf(path);
    return true;
}

bool RealFileSystem::RemoveEmptyFolder(const std::string& path) {
    if (!FolderThere(path)) {
        return false;
    }
    if (::rmdir(path.c_str()) != 0) {
        if (errno == ENOTEMPTY || errno == EEXIST) {
            return false;
        }
        throw FileError::FromErrno(path, errno);
    }
    SyncFolderOf(path);
    return true;
}

void RealFileSystem::Remove(const std::string& path) {
    ::unlink(path.c_str());
}

void RealFileSystem::SyncFolderOf(const std::string& path) {
    int folder = Retried(
        path, [&] { return ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    int result;
    do {
        result = ::fsync(folder);
    } while (result < 0 && errno == EINTR);
    int error = errno;
    ::close(folder);
    // Some file systems cannot sync a folder (EINVAL); their renames are as
    // lasting as they make them.
    if (result < 0 && error != EINVAL) {
        throw FileError::FromErrno(path, error);
    }
}

NameLimits RealFileSystem::LimitsIn(const std::string& folder) {
    // PATH_MAX counts the closing NUL.
    NameLimits limits{NAME_MAX, PATH_MAX - 1};
    if (long name = ::pathconf(folder.c_str(), _PC_NAME_MAX); name > 0) {
        limits.name = static_cast<std::size_t>(name);
    }
    if (long path = ::pathconf(folder.c_str(), _PC_PATH_MAX); path > 1) {
        limits.path = static_cast<std::size_t>(path - 1);
    }
    return limits;
}

void RealFileSystem::CheckCreatable(const std::string& path) {
    RefuseNul(path);
    WritableFolderFor(path);
    RefuseNameTooLong(path);
}

FileStatus RealFileSystem::StatusBeside(const std::string& path) {
    struct stat old {};
    bool regular = ::lstat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    return StatusFrom(regular ? &old : nullptr);
}

void RealFileSystem::CheckKeepable(const std::string& path) {
    RefuseNul(path);
    struct stat old {};
    if (::lstat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        CheckKeepableFrom(path, old);
    }
}

void RealFileSystem::CheckMovable(const std::string& from, const std::string& to) {
    RefuseNul(from);
    RefuseNul(to);
    struct stat source {};
    if (::lstat(from.c_str(), &source) == 0) {
        if (S_ISLNK(source.st_mode)) {
            throw LinkNotMoved(from);
        }
        RefuseUnlessRegular(from, source.st_mode);
    } else if (errno != ENOENT || ::stat(FolderOf(from).c_str(), &source) != 0) {
        throw FileError::FromErrno(from, errno);
    }
    // Both folders change: one loses the name, the other gains it.
    if (::access(FolderOf(from).c_str(), W_OK | X_OK) != 0) {
        throw FileError::FromErrno(from, errno);
    }
    if (WritableFolderFor(to).st_dev != source.st_dev) {
        throw OtherFileSystem(from, to);
    }
    RefuseNameTooLong(to);
}

void RealFileSystem::RefuseToReplace(const std::string& path) {
    RefuseNul(path);
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || S_ISLNK(status.st_mode)) {
        return;
    }
    RefuseUnlessRegular(path, status.st_mode);
}

FileSystem& SystemFiles() {
    static RealFileSystem files;
    return files;
}

}  // namespace ombrix
