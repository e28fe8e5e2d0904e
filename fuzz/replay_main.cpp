// The main of a fuzz target in the test build: runs the target once on every seed in
// the folders (or files) it is given, in name order, so the seeds are regression tests
// and the targets are built and run with every change. A target that finds a fault
// aborts, and the last seed named on standard error is the input that made it.
// libFuzzer supplies its own main instead when `make fuzz` builds the targets.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
// Optional, as for libFuzzer: only some targets set something up first.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

std::vector<std::filesystem::path> Seeds(const std::filesystem::path& given) {
    std::vector<std::filesystem::path> seeds;
    if (!std::filesystem::is_directory(given)) {
        seeds.push_back(given);
        return seeds;
    }
    for (const auto& entry : std::filesystem::directory_iterator(given)) {
        if (entry.is_regular_file()) {
            seeds.push_back(entry.path());
        }
    }
    std::sort(seeds.begin(), seeds.end());
    return seeds;
}

bool ReadSeed(const std::filesystem::path& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad() && in.is_open();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s SEED_FOLDER_OR_FILE...\n", argv[0]);
        return 2;
    }
    if (LLVMFuzzerInitialize) {
        LLVMFuzzerInitialize(&argc, &argv);
    }
    std::size_t replayed = 0;
    for (int i = 1; i < argc; ++i) {
        for (const std::filesystem::path& seed : Seeds(argv[i])) {
            std::string bytes;
            if (!ReadSeed(seed, bytes)) {
                std::fprintf(stderr, "cannot read the seed %s\n", seed.c_str());
                return 1;
            }
            std::fprintf(stderr, "replaying %s\n", seed.c_str());
            LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                   bytes.size());
            ++replayed;
        }
    }
    // A missing or empty seed folder must not pass as a target that works.
    if (replayed == 0) {
        std::fprintf(stderr, "no seeds found\n");
        return 1;
    }
    std::printf("%zu seeds replayed\n", replayed);
    return 0;
}
