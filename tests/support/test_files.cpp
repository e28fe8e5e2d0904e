/*
 * Writes each file system call down as a line of text in one list, then passes it to the file
 * system below. Files opened or created here come back wrapped, so that reads, writes, syncs and
 * closes made through them land in the same list, in the order they happened. A call is recorded
 * before it is refused or forwarded, so one that fails shows in the list too. The wrappers hold a
 * reference to the object that made them, which must outlive them.
 */
#include "tests/support/test_files.h"

#include "core/failure.h"
#include "core/file_stamp.h"

namespace ombrix::testing {

// Reads `writeLimit`, `refused` and `refusal` anew at each call, so a test may change them while
// the file is open.
class TestFiles::WatchedFile final : public OpenFile {
  public:
    // The base is built before the members: the path is read from `file` before the move empties
    // it.
    WatchedFile(TestFiles& files, std::unique_ptr<OpenFile> file)
        : OpenFile(file->path()), files_(files), file_(std::move(file)) {}

    std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> bytes) override {
        Record("ReadAt", offset, bytes.size());
        return file_->ReadAt(offset, bytes);
    }
    std::size_t ReadNext(std::span<char> bytes) override {
        files_.calls.push_back("ReadNext " + path());
        return file_->ReadNext(bytes);
    }
    void WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
        Record("WriteAt", offset, bytes.size());
        std::uint64_t limit = files_.writeLimit;
        // With a limit of 100, 20 bytes at offset 90 would end at 110: the first 10 are written,
        // then the error is thrown. At offset 100 nothing is written. A write that ends exactly at
        // the limit passes whole.
        if (offset + bytes.size() <= limit) {
            file_->WriteAt(offset, bytes);
            return;
        }
        if (offset < limit) {
            file_->WriteAt(offset, bytes.first(limit - offset));
        }
        throw FileError::FromErrno(path(), files_.refusal);
    }
    void Truncate(std::uint64_t length) override {
        Record("Truncate", length);
        // A length past the limit is refused before the file is touched; one equal to it passes.
        if (length > files_.writeLimit) {
            throw FileError::FromErrno(path(), files_.refusal);
        }
        file_->Truncate(length);
    }
    void Sync() override {
        files_.calls.push_back("Sync " + path());
        files_.Refuse("Sync", path());
        file_->Sync();
    }
    void Close() override {
        files_.calls.push_back("Close " + path());
        // As a close that fails: the file is closed when dropped, and a file
        // that its open made is removed then.
        files_.Refuse("Close", path());
        file_->Close();
    }
    // These questions about the file go straight to it and leave no line in `calls`.
    std::uint64_t size() const override { return file_->size(); }
    bool regular() const override { return file_->regular(); }
    FileIdentity identity() const override { return file_->identity(); }
    FileStamp stamp() const override { return file_->stamp(); }
    FileStatus status() const override { return file_->status(); }

  private:
    // Joins the numbers with blanks in the order given: ("WriteAt", 16, 4) becomes "WriteAt PATH
    // 16 4".
    template <typename... Numbers>
    void Record(const char* kind, Numbers... numbers) {
        std::string call = kind + (" " + path());
        ((call += " " + std::to_string(numbers)), ...);
        files_.calls.push_back(call);
    }

    TestFiles& files_;
    std::unique_ptr<OpenFile> file_;
};

TestFiles::TestFiles() : below_(SystemFiles()) {}

std::vector<std::string> TestFiles::Calls(const std::string& kind) const {
    std::vector<std::string> found;
    for (const std::string& call : calls) {
        // The blank after the kind keeps "Open" from finding the "OpenIfExists" lines. Searching
        // backwards from position 0 tests the start of the line alone.
        if (call.rfind(kind + " ", 0) == 0) {
            found.push_back(call);
        }
    }
    return found;
}

std::unique_ptr<OpenFile> TestFiles::Open(const std::string& path, FileAccess access) {
    calls.push_back("Open " + path);
    return std::make_unique<WatchedFile>(*this, below_.Open(path, access));
}

std::unique_ptr<OpenFile> TestFiles::OpenIfExists(const std::string& path, FileAccess access) {
    calls.push_back("OpenIfExists " + path);
    std::unique_ptr<OpenFile> file = below_.OpenIfExists(path, access);
    // A missing file stays null and is not wrapped, as the wrapper reads the path of the file it
    // is given.
    return file ? std::make_unique<WatchedFile>(*this, std::move(file)) : nullptr;
}

bool TestFiles::Exists(const std::string& path) {
    calls.push_back("Exists " + path);
    return below_.Exists(path);
}

std::string TestFiles::FinalPath(const std::string& path) {
    calls.push_back("FinalPath " + path);
    return below_.FinalPath(path);
}

// Takes effect just for the kinds of call that ask here: a kind such as "Open" or "Remove" put in
// `refused` changes nothing.
void TestFiles::Refuse(const std::string& kind, const std::string& path) const {
    if (refused.count(kind) != 0) {
        throw FileError::FromErrno(path, refusal);
    }
}

std::unique_ptr<OpenFile> TestFiles::CreateBeside(const std::string& path) {
    calls.push_back("CreateBeside " + path);
    return std::make_unique<WatchedFile>(*this, below_.CreateBeside(path));
}

void TestFiles::Rename(const std::string& from, const std::string& to) {
    calls.push_back("Rename " + from + " " + to);
    // The error names the new path, not the one renamed.
    Refuse("Rename", to);
    below_.Rename(from, to);
}

void TestFiles::Move(const std::string& from, const std::string& to) {
    calls.push_back("Move " + from + " " + to);
    Refuse("Move", to);
    below_.Move(from, to);
}

bool TestFiles::MakeFolder(const std::string& path) {
    calls.push_back("MakeFolder " + path);
    return below_.MakeFolder(path);
}

bool TestFiles::RemoveEmptyFolder(const std::string& path) {
    calls.push_back("RemoveEmptyFolder " + path);
    return below_.RemoveEmptyFolder(path);
}

void TestFiles::Remove(const std::string& path) {
    calls.push_back("Remove " + path);
    below_.Remove(path);
}

void TestFiles::SyncFolderOf(const std::string& path) {
    calls.push_back("SyncFolderOf " + path);
    Refuse("SyncFolderOf", path);
    below_.SyncFolderOf(path);
}

NameLimits TestFiles::LimitsIn(const std::string& folder) {
    calls.push_back("LimitsIn " + folder);
    // With `limits` set, the file system below is not asked, though the call is still recorded.
    return limits ? *limits : below_.LimitsIn(folder);
}

int TestFiles::List(const std::string& folder,
                    const std::function<void(std::string_view name, bool folder)>& each) {
    calls.push_back("List " + folder);
    return below_.List(folder, each);
}

}  // namespace ombrix::testing
