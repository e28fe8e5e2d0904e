#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/dry_run.h"
#include "core/file_path.h"

namespace ombrix {

// An open file addressed by byte offset: the one place the program opens,
// reads, writes and closes files. Every failure throws FileError with the path
// and the system's reason. Nothing here truncates or copies a file unless the
// caller asks for it.
//
// Header and infosheet files must be regular files: a named pipe, a device or
// a folder is refused at once ("Not a regular file", "Is a directory"), so
// that nothing waits for a writer and nothing is written into a device.
//
// Given a DryRun, a handle reads and checks the real file but keeps its
// writes in the DryRun (and so creates no file).
class FileHandle {
  public:
    // An existing regular file for reading; never creates one, never waits.
    static FileHandle OpenForReading(const FilePath& name, DryRun* dryRun = nullptr);
    // An existing file of any kind that is read from its start to its end: a
    // regular file, a pipe, a terminal. A named pipe waits for its writer.
    static FileHandle OpenStream(const std::string& path);
    // A regular file for reading and writing in place. A missing file is
    // created empty, and removed again unless Close succeeds, so a failed
    // operation leaves no file behind that it made.
    static FileHandle OpenForUpdate(const FilePath& name, DryRun* dryRun = nullptr);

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
    void WriteAt(std::uint64_t offset, std::string_view text);
    // Cuts or extends the file to `length` bytes.
    void Truncate(std::uint64_t length);
    // Closes and reports a failure of the close itself (a late write error).
    void Close();

    const std::string& path() const { return path_; }
    // Whether the file is a regular file (a stream may be a pipe or a terminal).
    bool regular() const { return regular_; }
    // The size of a regular file when it was opened, or as the dry run has it.
    std::uint64_t size() const;

  private:
    FileHandle(std::string path, int descriptor, bool created);
    static FileHandle Open(const std::string& path, int flags, bool created);
    // As Open, but nothing, without a throw, when the path names no file.
    static std::optional<FileHandle> OpenIfNamed(const std::string& path, int flags);
    // The checks of an open descriptor: a folder, or a file of another kind
    // where `flags` ask for a regular one, fails.
    static FileHandle Adopt(const std::string& path, int descriptor, int flags, bool created);
    template <typename OpenPath>
    static std::optional<FileHandle> DryIfNamed(const std::string& path, OpenPath open);
    static FileHandle OpenUpdate(const std::string& path);
    template <typename Existing, typename OpenPath>
    static FileHandle OpenNamed(const FilePath& name, Existing existing, OpenPath open);
    // `create`: a missing file is made in the dry run, as an update would make it.
    static FileHandle OpenInDryRun(const std::string& path, bool forUpdate, bool create,
                                   DryRun& dryRun);
    std::size_t ReadRealAt(std::uint64_t offset, std::span<std::uint8_t> bytes);
    // The dry run's record of this file, made at its first write.
    DryRun::File& DryFile();

    std::string path_;
    int descriptor_;
    bool created_;  // by this handle, and so removed when it is not closed well
    bool regular_ = false;
    std::uint64_t size_ = 0;
    DryRun* dryRun_ = nullptr;
    DryRun::File* dryFile_ = nullptr;
};

}  // namespace ombrix
