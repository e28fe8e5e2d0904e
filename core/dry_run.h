#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace ombrix {

class FileHandle;

// The files of a dry run, which writes nothing. A FileHandle opened with a
// DryRun opens, checks and reads the real files as always, but its writes are
// kept here, over the real files, so that a later command reads what an
// earlier one would have left and the run ends as the real one would. A
// missing file that a real run would create is checked (its folder exists and
// may be written to) but not made.
class DryRun {
  public:
    DryRun() = default;
    DryRun(const DryRun&) = delete;
    DryRun& operator=(const DryRun&) = delete;

  private:
    friend class FileHandle;

    // A file that a dry write has touched, as a real run would have left it.
    // A byte not written comes from the real file below `realLimit`, else it
    // is zero.
    struct File {
        bool onDisk = true;  // false: made by this run
        std::uint64_t size = 0;
        std::uint64_t realLimit = 0;
        std::map<std::uint64_t, std::uint8_t> written;
    };

    std::map<std::string, File> files_;
};

}  // namespace ombrix
