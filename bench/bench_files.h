#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ombrix::bench {

// A directory for one benchmark's files, removed afterwards.
class BenchDir {
  public:
    BenchDir();
    ~BenchDir();
    BenchDir(const BenchDir&) = delete;
    BenchDir& operator=(const BenchDir&) = delete;

    const std::string& path() const { return path_; }
    std::string File(std::string_view name) const { return path_ + "/" + std::string(name); }

  private:
    std::string path_;
};

void WriteBytes(const std::string& path, std::string_view bytes);
// An iNES file of `size` bytes: a header for mapper 4 and a data pattern.
std::string RomBytes(std::size_t size);

}  // namespace ombrix::bench
