#pragma once

#include <cerrno>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/file_system.h"

namespace ombrix::testing {

// The system's files (or those of `below`) as a test sees them: every call is
// recorded in `calls`, and a write at or past `writeLimit` is refused with
// `refusal` (EFBIG as under a file size limit, ENOSPC for a full disk). The
// part of a write before the limit goes through first, as the system's short
// write does, so a write cut short leaves what the system accepted.
class TestFiles final : public FileSystem {
  public:
    TestFiles();
    explicit TestFiles(FileSystem& below) : below_(below) {}

    std::uint64_t writeLimit = std::numeric_limits<std::uint64_t>::max();
    int refusal = EFBIG;
    // Kinds of call that fail with `refusal` before they reach the files
    // below: "Sync", "Close" (the file is closed when dropped, as after a
    // close that failed), "Rename", "Move", "SyncFolderOf".
    std::set<std::string> refused;
    // The limits on names and paths it gives instead of those below (a file
    // system of short names, say).
    std::optional<NameLimits> limits;
    // "Open PATH", "OpenIfExists PATH", "Exists PATH", "FinalPath PATH", "List PATH",
    // "CreateBeside PATH", "Rename FROM TO", "Move FROM TO", "Remove PATH", "SyncFolderOf
    // PATH", "LimitsIn FOLDER", and for an open file "ReadAt PATH OFFSET COUNT", "ReadNext PATH",
    // "WriteAt PATH OFFSET COUNT", "Truncate PATH LENGTH", "Sync PATH",
    // "Close PATH".
    std::vector<std::string> calls;

    // The calls that start with `kind` and a blank ("WriteAt", "List").
    std::vector<std::string> Calls(const std::string& kind) const;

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
    class WatchedFile;

    // Throws the refusal for `path` when calls of `kind` are refused.
    void Refuse(const std::string& kind, const std::string& path) const;

    FileSystem& below_;
};

}  // namespace ombrix::testing
