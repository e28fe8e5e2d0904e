/*
 * Gives benchmarks a temporary directory that lasts as long as its object and the bytes to fill
 * it, aborting the process when creating or writing fails but ignoring a failed removal.
 */
#include "bench/bench_files.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace ombrix::bench {

BenchDir::BenchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ombrix-bench-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs a writable, null-terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr) {
        std::abort();
    }
    path_ = buffer.data();
}

BenchDir::~BenchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void WriteBytes(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::abort();
    }
}

std::string RomBytes(std::size_t size) {
    std::string bytes = std::string("NES\x1a\x02\x01\x41\x00", 8) + std::string(8, '\0');
    bytes.reserve(size);
    for (std::size_t i = bytes.size(); i < size; ++i) {
        bytes += static_cast<char>(i * 31 % 251);
    }
    // A size below 16 skips the loop and cuts the header short here.
    bytes.resize(size);
    return bytes;
}

}  // namespace ombrix::bench
