#pragma once

#include <cerrno>
#include <cstdint>
#include <limits>
#include <memory>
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
    // "Open PATH", "OpenIfExists PATH", "Exists PATH", "List PATH", and for
    // an open file "ReadAt PATH OFFSET COUNT", "ReadNext PATH",
    // "WriteAt PATH OFFSET COUNT", "Truncate PATH LENGTH", "Close PATH".
    std::vector<std::string> calls;

    // The calls that start with `kind` and a blank ("WriteAt", "List").
    std::vector<std::string> Calls(const std::string& kind) const;

    std::unique_ptr<OpenFile> Open(const std::string& path, FileAccess access) override;
    std::unique_ptr<OpenFile> OpenIfExists(const std::string& path, FileAccess access) override;
    bool Exists(const std::string& path) override;
    int List(const std::string& folder,
             const std::function<void(std::string_view name, bool folder)>& each) override;

  private:
    class WatchedFile;

    FileSystem& below_;
};

}  // namespace ombrix::testing
