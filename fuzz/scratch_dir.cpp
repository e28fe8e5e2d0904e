/*
 * Makes a private directory with a unique name, hands out its path through the object's lifetime
 * and deletes it with its contents at the end. Two free functions write and read whole files as
 * raw bytes. Failing to make the directory or to write a file aborts the process.
 */
#include "fuzz/scratch_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace ombrix::fuzzing {

ScratchDir::ScratchDir() {
    // RAM-backed when possible: every input writes files.
    std::filesystem::path base = std::filesystem::exists("/dev/shm")
                                     ? std::filesystem::path("/dev/shm")
                                     : std::filesystem::temp_directory_path();
    std::string pattern = (base / "ombrix-fuzz-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    // mkdtemp replaces the X characters in place, so it needs a writable, null-terminated copy.
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr) {
        std::abort();
    }
    path_ = buffer.data();
}

ScratchDir::~ScratchDir() {
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void ScratchDir::Empty() const {
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
        std::filesystem::remove_all(entry.path());
    }
}

void WriteBytes(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::abort();
    }
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace ombrix::fuzzing
