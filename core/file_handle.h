#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace ombrix {

// An open file addressed by byte offset: the one place the program opens,
// reads, writes and closes files. Every failure throws FileError with the path
// and the system's reason. Nothing here truncates or copies a file unless the
// caller asks for a fresh text file.
class FileHandle {
  public:
    // An existing file for reading; never creates one.
    static FileHandle OpenForReading(const std::string& path);
    // For reading and writing in place; a missing file is created empty.
    static FileHandle OpenForUpdate(const std::string& path);
    // A text file to be written from its start: created, or emptied.
    static FileHandle CreateForWriting(const std::string& path);

    FileHandle(FileHandle&& other) noexcept;
    FileHandle& operator=(FileHandle&&) = delete;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    // Closes quietly when Close was not called (an operation that failed).
    ~FileHandle();

    // Reads up to bytes.size() bytes at `offset`; fewer only at the end of the
    // file. Returns the count read.
    std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> bytes);
    // Reads the next bytes in sequence; 0 at the end of the file.
    std::size_t ReadNext(std::span<char> bytes);
    // Writes all of `bytes` at `offset`, extending the file when needed.
    void WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes);
    // Writes all of `bytes` at the current position.
    void WriteNext(std::span<const char> bytes);
    // Closes and reports a failure of the close itself (a late write error).
    void Close();

    const std::string& path() const { return path_; }

  private:
    FileHandle(std::string path, int descriptor)
        : path_(std::move(path)), descriptor_(descriptor) {}
    static FileHandle Open(const std::string& path, int flags);

    std::string path_;
    int descriptor_;
};

}  // namespace ombrix
