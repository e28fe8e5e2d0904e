/*
 * Keeps writes, moves and new folders in memory and lays them over the real files when these are
 * read back. An open finds the path's record in `files_` and returns a DryFile, which passes reads
 * straight to the real file until a record exists and merges the two from then on. When each file
 * is looked at once, a SeenFile drawing on `seen_` takes the real file's place beneath the
 * DryFile. A file replaced whole starts in CreateBeside under a name of its own, and Rename then
 * passes its record to the final name. Open files point into the maps of their DryRun, so it must
 * outlive them.
 */
#include "core/dry_run.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <span>
#include <vector>

#include "core/failure.h"
#include "core/file_stamp.h"
#include "core/folder_of.h"
#include "core/header_bytes.h"
#include "core/move_refusals.h"

namespace ombrix {

// A file on disk as it was first seen: its first bytes are at hand, and only
// a read beyond them, or of its owner, opens the file again.
class DryRun::SeenFile final : public OpenFile {
  public:
    SeenFile(RealFileSystem& real, std::string path, const Seen& seen, FileAccess access)
        : OpenFile(std::move(path)), real_(real), seen_(seen), access_(access) {}

    std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> bytes) override {
        const std::vector<std::uint8_t>& head = seen_.head;
        bool wholeHeld = head.size() == seen_.size;
        // The held bytes answer if they cover the read, if they are the whole file, or if the read
        // starts past the end. With 16 bytes held of 100, 4 bytes at 10 come from memory, 10 bytes
        // at 10 open the real file, and a read at 200 gives 0. With all 10 bytes of a short file
        // held, 16 bytes at 4 give 6.
        if (offset + bytes.size() > head.size() && !(wholeHeld || offset >= seen_.size)) {
            return Real().ReadAt(offset, bytes);
        }
        if (offset >= head.size()) {
            return 0;
        }
        std::size_t count = std::min<std::uint64_t>(bytes.size(), head.size() - offset);
        std::span<const std::uint8_t> held = std::span(head).subspan(offset, count);
        std::copy(held.begin(), held.end(), bytes.begin());
        return count;
    }
    std::size_t ReadNext(std::span<char> bytes) override { return Real().ReadNext(bytes); }
    // A dry file keeps its writes itself; nothing writes through to this one.
    void WriteAt(std::uint64_t, std::span<const std::uint8_t>) override {
        throw FileError(path(), "a dry run writes nothing");
    }
    void Truncate(std::uint64_t) override { throw FileError(path(), "a dry run writes nothing"); }
    void Sync() override {}
    void Close() override {
        if (file_) {
            file_->Close();
        }
    }
    std::uint64_t size() const override { return seen_.size; }
    bool regular() const override { return seen_.regular; }
    FileIdentity identity() const override { return seen_.stamp.identity; }
    // Seen keeps no status, so this opens the real file even when no byte beyond the head is
    // wanted.
    FileStatus status() const override { return Real().status(); }
    FileStamp stamp() const override { return seen_.stamp; }

  private:
    // Opens the file at the first call and keeps it for later ones. `file_` is mutable because the
    // const status() comes through here too. A failure of this open surfaces in the read or status
    // call, not where the SeenFile was handed out.
    OpenFile& Real() const {
        if (!file_) {
            file_ = real_.OpenExisting(path(), access_);
        }
        return *file_;
    }

    RealFileSystem& real_;
    // Refers to an entry of the run's `seen_`. A std::map leaves its entries in place as others
    // are added, so the reference holds while the DryRun lives.
    const Seen& seen_;
    FileAccess access_;
    mutable std::unique_ptr<OpenFile> file_;
};

// An open file of a dry run: the real file below, when there is one, and the
// run's record of it, made at the first write.
class DryRun::DryFile final : public OpenFile {
  public:
    // At least one of `real` and `record` must be given: without a record, size, stamp and reads
    // go to `real_`, and without a real file the identity and status come from the record.
    DryFile(DryRun& run, std::string path, std::unique_ptr<OpenFile> real, File* record)
        : OpenFile(std::move(path)), run_(run), real_(std::move(real)), record_(record) {}

    std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> bytes) override {
        if (record_ == nullptr) {
            return real_->ReadAt(offset, bytes);
        }
        const File& file = *record_;
        std::size_t count =
            offset >= file.size ? 0 : std::min<std::uint64_t>(bytes.size(), file.size - offset);
        if (count == 0) {
            return 0;
        }
        if (!file.onDisk) {
            // Through a span, whose bounds the library checks in the test build.
            std::span<const std::uint8_t> held = std::span(file.whole).subspan(offset, count);
            std::copy(held.begin(), held.end(), bytes.begin());
            return count;
        }
        std::span<std::uint8_t> read = bytes.first(count);
        // Three layers, lowest first: zeros, real bytes below `realLimit`, written bytes. With
        // size 20, realLimit 8 and a byte written at 10, a read of 8 at 4 zeroes all 8, takes 4
        // from the real file, and sets read[6] to the written byte. Another order would let old
        // bytes cover new ones.
        std::fill(read.begin(), read.end(), 0);
        if (real_ && offset < file.realLimit) {
            real_->ReadAt(offset,
                          read.first(std::min<std::uint64_t>(count, file.realLimit - offset)));
        }
        for (auto byte = file.written.lower_bound(offset);
             byte != file.written.end() && byte->first < offset + count; ++byte) {
            read[byte->first - offset] = byte->second;
        }
        return count;
    }

    std::size_t ReadNext(std::span<char> bytes) override { return real_->ReadNext(bytes); }

    void WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
        File& file = Record();
        if (!file.onDisk) {
            // Resizing fills any gap with zeros: 2 bytes written at 6 into a file of 4 make it 8
            // long, with bytes 4 and 5 zero.
            if (file.whole.size() < offset + bytes.size()) {
                file.whole.resize(offset + bytes.size());
            }
            std::ranges::copy(bytes, std::span(file.whole).subspan(offset, bytes.size()).begin());
            file.size = file.whole.size();
            return;
        }
        // One map entry for each byte, so a second write to an offset replaces the first.
        // `realLimit` need not change, since ReadAt lays these bytes over the real ones.
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            file.written[offset + i] = bytes[i];
        }
        file.size = std::max(file.size, offset + bytes.size());
    }

    void Truncate(std::uint64_t length) override {
        File& file = Record();
        if (!file.onDisk) {
            file.whole.resize(length);
        }
        file.size = length;
        // The limit only ever falls. A real file of 100 bytes cut to 40 and then extended to 100
        // reads as zeros from 40 on, as it would on disk; the old bytes must not come back.
        // Written bytes past the cut are erased for the same reason.
        file.realLimit = std::min(file.realLimit, length);
        file.written.erase(file.written.lower_bound(length), file.written.end());
    }

    void Sync() override {}

    void Close() override {
        if (real_) {
            real_->Close();
        }
    }

    std::uint64_t size() const override {
        return record_ != nullptr ? record_->size : real_->size();
    }
    bool regular() const override { return real_ ? real_->regular() : true; }
    // A file the run made has no device: its number among the files the run made stands in.
    FileIdentity identity() const override {
        return real_ ? real_->identity() : FileIdentity{madeDevice, record_->made};
    }
    FileStatus status() const override { return real_ ? real_->status() : record_->status; }
    FileStamp stamp() const override {
        // The real stamp describes the file only while it has no record. After a write or a move
        // just the identity and the size are filled in, and the other fields keep their defaults.
        if (real_ && record_ == nullptr) {
            return real_->stamp();
        }
        return FileStamp{.identity = identity(), .size = size()};
    }

  private:
    // Makes the record at the first Write or Truncate, under the path in `files_`, where later
    // opens find it. Its size and limit both start at the real size, so that before any change all
    // bytes still come from the real file.
    File& Record() {
        if (record_ == nullptr) {
            record_ = &run_.files_[path()];
            record_->size = real_->size();
            record_->realLimit = real_->size();
        }
        return *record_;
    }

    DryRun& run_;
    std::unique_ptr<OpenFile> real_;  // null for a file made by this run
    File* record_;
};

// The pointer stays good while other records come and go, until this one is erased. A record
// marked `gone` is returned too, so callers must test for it.
DryRun::File* DryRun::Known(const std::string& path) {
    auto known = files_.find(path);
    return known == files_.end() ? nullptr : &known->second;
}

void DryRun::RefuseUnderMadeFile(const std::string& path) {
    // Tests each folder on the way but not the path itself: "/a/b/c" tests "/a" and "/a/b".
    // Starting at 1 passes over the root's slash.
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        const File* file = Known(path.substr(0, slash));
        if (OwnFile(file)) {
            throw FileError::FromErrno(path, ENOTDIR);
        }
    }
}

std::unique_ptr<OpenFile> DryRun::OpenOnDisk(const std::string& path, FileAccess access) {
    if (!looksOnce_) {
        return real_.OpenExisting(path, access);
    }
    // Keyed by the real path, which for a moved file is its source. An open that throws leaves no
    // entry, so a missing name is asked for again next time.
    auto seen = seen_.find(path);
    if (seen == seen_.end()) {
        return Remember(path, real_.OpenExisting(path, access), access);
    }
    return std::make_unique<SeenFile>(real_, path, seen->second, access);
}

std::unique_ptr<OpenFile> DryRun::Remember(const std::string& path, std::unique_ptr<OpenFile> file,
                                           FileAccess access) {
    Seen first{file->regular(), file->size(), file->stamp(), {}};
    first.head.resize(headerSize);
    // Cut to the count actually read: a file of 5 bytes keeps 5, which equals its size and tells
    // SeenFile that it holds the whole file.
    first.head.resize(file->ReadAt(0, first.head));
    file->Close();
    const Seen& seen = seen_.insert_or_assign(path, std::move(first)).first->second;
    return std::make_unique<SeenFile>(real_, path, seen, access);
}

DryRun::File DryRun::Made(const std::string& path) {
    File file;
    file.onDisk = false;
    file.made = ++made_;
    // A new file in the place of one the run has there keeps that one's
    // status, as on disk; a real file the run moved there is still at its source.
    const File* known = Known(path);
    if (known != nullptr && !known->gone) {
        file.status = known->onDisk
                          ? real_.StatusBeside(known->source.empty() ? path : known->source)
                          : known->status;
    } else {
        file.status = real_.StatusBeside(path);
    }
    return file;
}

DryRun::File* DryRun::Create(const std::string& path) {
    // Checked before the record is made, so a refused creation leaves `files_` as it was.
    real_.CheckCreatable(path);
    return &(files_[path] = Made(path));
}

std::unique_ptr<OpenFile> DryRun::Open(const std::string& path, FileAccess access) {
    RefuseUnderMadeFile(path);
    if (access == FileAccess::stream) {
        return real_.Open(path, access);
    }
    File* file = Known(path);
    if (file != nullptr && file->gone) {
        if (access != FileAccess::update) {
            throw FileError::FromErrno(path, ENOENT);
        }
        // A file moved away leaves a name an update creates anew.
        files_.erase(path);
        return std::make_unique<DryFile>(*this, path, nullptr, Create(path));
    }
    // Without a record, or with one over a real file, the real file is opened, at its source if
    // the run moved it. A null `file` is passed on as it is, and DryFile makes the record if a
    // write comes.
    if (file == nullptr || file->onDisk) {
        try {
            // The same open as a real run's, for the same failures; it writes nothing.
            return std::make_unique<DryFile>(*this, path, OpenOnDisk(Below(path, file), access),
                                             file);
        } catch (const FileError& error) {
            // Only an update of a name that is missing and has no record goes on to create the
            // file. Other errors pass to the caller, as does a missing source behind a moved
            // file's record.
            if (access != FileAccess::update || error.errorNumber() != ENOENT || file != nullptr) {
                throw;
            }
        }
        file = Create(path);
    }
    return std::make_unique<DryFile>(*this, path, nullptr, file);
}

std::unique_ptr<OpenFile> DryRun::OpenIfExists(const std::string& path, FileAccess access) {
    File* file = Known(path);
    if (access != FileAccess::stream && file != nullptr && file->gone) {
        return nullptr;
    }
    if (access != FileAccess::stream && file != nullptr && !file->onDisk) {
        return std::make_unique<DryFile>(*this, path, nullptr, file);
    }
    const std::string& below = Below(path, file);
    // A file already seen is known to exist, so the system is not asked again.
    if (looksOnce_ && access != FileAccess::stream && seen_.contains(below)) {
        return std::make_unique<DryFile>(*this, path, OpenOnDisk(below, access), file);
    }
    std::unique_ptr<OpenFile> real = real_.OpenIfExists(below, access);
    if (!real || access == FileAccess::stream) {
        return real;
    }
    if (looksOnce_) {
        real = Remember(below, std::move(real), access);
    }
    return std::make_unique<DryFile>(*this, path, std::move(real), file);
}

std::string DryRun::FinalPath(const std::string& path) {
    RefuseUnderMadeFile(path);
    const File* file = Known(path);
    if (file != nullptr && file->gone) {
        throw FileError::FromErrno(path, ENOENT);
    }
    // The run makes no links: a file it made or moved is where its name says.
    return OwnFile(file) ? path : real_.FinalPath(path);
}

bool DryRun::Exists(const std::string& path) {
    if (madeFolders_.count(path) != 0) {
        return true;
    }
    const File* file = Known(path);
    // Must come before the look at `seen_` and the disk, where a file the run moved away can still
    // be found under its old name.
    if (file != nullptr && file->gone) {
        return false;
    }
    return OwnFile(file) || seen_.contains(path) || real_.Exists(path);
}

std::unique_ptr<OpenFile> DryRun::CreateBeside(const std::string& path) {
    RefuseUnderMadeFile(path);
    if (Known(path) == nullptr) {
        real_.RefuseToReplace(path);
        real_.CheckKeepable(path);
    }
    real_.CheckCreatable(path);
    // Made for `path`, not for the name it is stored under, so the new file gets the status of the
    // one it is to replace. The third file made, beside "a.nes", is stored as "a.nes.dry-run-3".
    File record = Made(path);
    std::string name = path + ".dry-run-" + std::to_string(record.made);
    File* file = &(files_[name] = std::move(record));
    return std::make_unique<DryFile>(*this, name, nullptr, file);
}

void DryRun::Rename(const std::string& from, const std::string& to) {
    RefuseUnderMadeFile(to);
    if (Known(to) == nullptr) {
        real_.RefuseToReplace(to);
    }
    // Taking the node out and putting it back under the new key leaves the record at its address,
    // so a DryFile still open on it keeps working. The old record of `to` must be erased first, as
    // insert leaves an existing key alone.
    auto moved = files_.extract(from);
    if (moved.empty()) {
        throw FileError::FromErrno(from, ENOENT);
    }
    files_.erase(to);
    moved.key() = to;
    files_.insert(std::move(moved));
}

void DryRun::Move(const std::string& from, const std::string& to) {
    RefuseUnderMadeFile(to);
    const File* source = Known(from);
    if (source != nullptr && source->gone) {
        throw FileError::FromErrno(from, ENOENT);
    }
    // A folder the run made stands for one on the file system of the folder it is in.
    std::string folder = FolderOf(to);
    std::string checked = RealFolderFor(folder);
    // If the run made "/roms/new", a move to "/roms/new/a.nes" is checked as one to "/roms/a.nes",
    // because the disk does not have the inner folder.
    real_.CheckMovable(from, checked == folder ? to : checked + "/" + to.substr(folder.size() + 1));
    if (from == to) {
        return;
    }
    const File* target = Known(to);
    struct stat real {};
    struct stat named {};
    bool realFrom = source == nullptr && ::lstat(from.c_str(), &real) == 0;
    // A record outweighs the disk: a name whose file the run moved away is free, though lstat
    // would still find the file there.
    bool taken = target != nullptr ? !target->gone : ::lstat(to.c_str(), &named) == 0;
    if (taken) {
        // The real rules for two real names; a name the run gave a file is another's.
        bool same = target == nullptr && realFrom && named.st_dev == real.st_dev &&
                    named.st_ino == real.st_ino;
        if (!same) {
            throw NameTaken(to);
        }
        // Both names lead to one file here. The move goes on only when OtherCaseOnly holds and the
        // file has a single link; with more links the two names could be separate entries.
        if (!OtherCaseOnly(from, to) || real.st_nlink > 1) {
            throw SecondName(to);
        }
    }
    if (source == nullptr && !realFrom) {
        throw FileError::FromErrno(from, ENOENT);
    }
    File moved;
    if (source != nullptr) {
        moved = *source;
    } else {
        moved.size = moved.realLimit = static_cast<std::uint64_t>(real.st_size);
    }
    // Set at the first move only. After a move from a to b and then to c the source is still a,
    // where the bytes lie on disk. A file the run made carries its bytes along and needs no
    // source.
    if (moved.onDisk && moved.source.empty()) {
        moved.source = from;
    }
    files_[to] = std::move(moved);
    File left;
    left.gone = true;
    // Marks the old name instead of erasing its record; without the mark, lookups would fall
    // through to the real file still lying there.
    files_[from] = std::move(left);
}

std::string DryRun::RealFolderFor(std::string folder) const {
    // Climbs through made folders: with "/r/a" and "/r/a/b" both made, "/r/a/b" gives "/r".
    while (madeFolders_.count(folder) != 0) {
        folder = FolderOf(folder);
    }
    return folder;
}

bool DryRun::MakeFolder(const std::string& path) {
    if (madeFolders_.count(path) != 0) {
        return false;
    }
    if (OwnFile(Known(path))) {
        throw FileError(path, "Is there and is no folder", ENOTDIR);
    }
    if (real_.FolderThere(path)) {
        return false;
    }
    // A parent that the run made is not on disk, so there is nothing real to check the new folder
    // against.
    if (madeFolders_.count(FolderOf(path)) == 0) {
        real_.CheckFolderMakeable(path);
    }
    madeFolders_.insert(path);
    return true;
}

bool DryRun::RemoveEmptyFolder(const std::string& path) {
    // The slash keeps "/r/ab" from counting as inside "/r/a".
    std::string within = path + "/";
    for (const auto& [name, file] : files_) {
        if (name.starts_with(within) && OwnFile(&file)) {
            return false;
        }
    }
    if (madeFolders_.erase(path) != 0) {
        return true;
    }
    if (!real_.FolderThere(path)) {
        return false;
    }
    bool empty = true;
    // List leaves out files the run moved away, so a real folder emptied by moves counts as empty.
    // Files the run put there were ruled out by the loop above.
    List(path, [&](std::string_view, bool) { empty = false; });
    return empty;
}

void DryRun::Remove(const std::string& path) {
    File* file = Known(path);
    // Dropping the record is all it takes to remove a file the run made. A DryFile still open on
    // it must not be read or written afterwards, as its record goes too.
    if (file != nullptr && !file->onDisk) {
        files_.erase(path);
    }
}

void DryRun::SyncFolderOf(const std::string&) {}

NameLimits DryRun::LimitsIn(const std::string& folder) {
    return real_.LimitsIn(folder);
}

int DryRun::List(const std::string& folder,
                 const std::function<void(std::string_view name, bool folder)>& each) {
    const File* file = Known(folder);
    if (file != nullptr && !file->onDisk) {
        return ENOTDIR;
    }
    if (madeFolders_.count(folder) != 0) {
        return 0;  // nothing is in it yet that a listing tells
    }
    try {
        // List reports failures as errno values, so the exception is turned into its number here.
        RefuseUnderMadeFile(folder);
    } catch (const FileError& error) {
        return error.errorNumber();
    }
    // Record keys hold full paths while a listing gives bare names. The test for a final slash
    // keeps "/" from becoming "//", which would match no key.
    std::string within = folder.ends_with('/') ? folder : folder + "/";
    return real_.List(folder, [&](std::string_view name, bool isFolder) {
        const File* listed = Known(within + std::string(name));
        if (listed == nullptr || !listed->gone) {
            each(name, isFolder);
        }
    });
}

}  // namespace ombrix
