#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "core/file_stamp.h"
#include "core/file_system.h"

namespace ombrix {

// An open file addressed by byte offset, as the file operations hold it:
// opened through a FileSystem (the system's unless another is given), read,
// written and closed. Every failure throws FileError with the path and the
// reason. Nothing here truncates or copies a file unless the caller asks for
// it. See FileSystem for what each open accepts. A handle dropped without
// Close (an operation that failed) closes quietly, and removes a file that
// its open created.
class FileHandle {
  public:
    // An existing regular file for reading; never creates one, never waits.
    static FileHandle OpenForReading(const std::string& path, FileSystem& files = SystemFiles());
    // An existing file of any kind that is read from its start to its end: a
    // regular file, a pipe, a terminal. A named pipe waits for its writer.
    static FileHandle OpenStream(const std::string& path, FileSystem& files = SystemFiles());
    // A regular file for reading and writing in place. A missing file is
    // created empty, and removed again unless Close succeeds, so a failed
    // operation leaves no file behind that it made.
    static FileHandle OpenForUpdate(const std::string& path, FileSystem& files = SystemFiles());

    explicit FileHandle(std::unique_ptr<OpenFile> file) : file_(std::move(file)) {}

    // Reads up to bytes.size() bytes at `offset`; fewer only at the end of the
    // file. Returns the count read.
    std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> bytes) {
        return file_->ReadAt(offset, bytes);
    }
    // Reads the next bytes in sequence; 0 at the end of the file.
    std::size_t ReadNext(std::span<char> bytes) { return file_->ReadNext(bytes); }
    // Writes all of `bytes` at `offset`, extending the file when needed.
    void WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
        file_->WriteAt(offset, bytes);
    }
    void WriteAt(std::uint64_t offset, std::string_view text) {
        WriteAt(offset, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    }
    // Cuts or extends the file to `length` bytes.
    void Truncate(std::uint64_t length) { file_->Truncate(length); }
    // Closes and reports a failure of the close itself (a late write error).
    // The file stays readable for its path, kind and size.
    void Close() { file_->Close(); }

    const std::string& path() const { return file_->path(); }
    // Whether the file is a regular file (a stream may be a pipe or a terminal).
    bool regular() const { return file_->regular(); }
    // The size of a regular file when it was opened, or as the dry run has it.
    std::uint64_t size() const { return file_->size(); }
    FileStamp stamp() const { return file_->stamp(); }
    FileStatus status() const { return file_->status(); }

  private:
    std::unique_ptr<OpenFile> file_;
};

}  // namespace ombrix
