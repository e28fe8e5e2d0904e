/*
 * Gives each user a directory of its own on disk, plus helpers that write, read and compare whole
 * files. The directory lives as long as its TempDir object, so paths from File are of use only
 * until then.
 */
#include "tests/support/temp_dir.h"

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace ombrix::testing {

TempDir::TempDir(const std::string& base) {
    std::filesystem::path parent =
        base.empty() ? std::filesystem::temp_directory_path() : std::filesystem::path(base);
    std::string pattern = (parent / "ombrix-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs a writable buffer that ends in NUL;
    // the name it made is read back from there.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary directory in " + parent.string());
    }
    path_ = buffer.data();
}

TempDir::~TempDir() {
    // With an error code remove_all reports a failure instead of throwing, and an exception
    // leaving a destructor would end the program.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::File(std::string_view name) const {
    return path_ + "/" + std::string(name);
}

void TempDir::Empty() const {
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
        std::filesystem::remove_all(entry.path());
    }
}

void WriteFileBytes(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open leaves the stream in a failed state too, so this one test covers both the open
    // and the write.
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    // In blocks, not a character at a time: test files run to megabytes.
    std::string bytes;
    std::array<char, 64 * 1024> block;
    // The last block is usually short: read then fails, but gcount still tells how much came. A
    // file of 100000 bytes arrives as 65536 and 34464, and the next round gets 0 and ends the
    // loop.
    while (in.read(block.data(), block.size()) || in.gcount() > 0) {
        bytes.append(block.data(), static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad()) {
        throw std::runtime_error("cannot read " + path);
    }
    return bytes;
}

bool FileExists(const std::string& path) {
    return std::filesystem::exists(path);
}

std::map<std::string, std::string> Snapshot(const std::string& directory) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(directory)) {
        // Whatever is not a regular file is entered as "(folder)" without being opened.
        files[entry.path().string()] =
            entry.is_regular_file() ? ReadFileBytes(entry.path().string()) : "(folder)";
    }
    return files;
}

}  // namespace ombrix::testing
