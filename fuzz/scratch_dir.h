#pragma once

#include <string>
#include <string_view>

namespace ombrix::fuzzing {

// One private directory per fuzzing process, emptied before each input so
// that no input sees the files of the one before.
class ScratchDir {
  public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& path() const { return path_; }
    std::string File(std::string_view name) const { return path_ + "/" + std::string(name); }
    void Empty() const;

  private:
    std::string path_;
};

void WriteBytes(const std::string& path, std::string_view bytes);
// The whole file, or nothing when it does not exist.
std::string ReadBytes(const std::string& path);

}  // namespace ombrix::fuzzing
