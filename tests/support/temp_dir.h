#pragma once

#include <map>
#include <string>
#include <string_view>

namespace ombrix::testing {

// A fresh private directory, removed with everything in it afterwards. Tests,
// fuzz targets and benchmarks all work in one. Throws std::runtime_error when
// it cannot be made.
class TempDir {
  public:
    // Inside the system's temporary directory, or inside `base` when given.
    explicit TempDir(const std::string& base = "");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // The path of `name` inside the directory.
    std::string File(std::string_view name) const;
    // Removes everything inside, so that the next use starts from nothing.
    void Empty() const;

  private:
    std::string path_;
};

// Whole-file helpers; they throw std::runtime_error on an I/O error.
void WriteFileBytes(const std::string& path, std::string_view bytes);
std::string ReadFileBytes(const std::string& path);
bool FileExists(const std::string& path);
// Every file and folder below `directory`, files with their bytes: equal
// snapshots mean that nothing was created, removed or changed.
std::map<std::string, std::string> Snapshot(const std::string& directory);

}  // namespace ombrix::testing
