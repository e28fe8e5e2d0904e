/*
 * Lists paths that do not lead to an ordinary ROM file, each with a description, and builds the
 * directory that the relative ones refer to. MakeUnusablePathFixture prepares that directory;
 * InFixture then turns an entry into a full path, leaving absolute ones such as devices as they
 * are.
 */
#include "tests/support/unusable_paths.h"

#include <sys/stat.h>

#include <filesystem>
#include <stdexcept>

#include "tests/support/temp_dir.h"

namespace ombrix::testing {

std::vector<UnusablePath> UnusablePaths() {
    // The length 13 counts the NUL between "game.nes" and ".bak"; without it the string would stop
    // at "game.nes".
    std::vector<UnusablePath> paths{
        {"a folder", "roms"},
        {"a missing parent folder", "missing/game.nes"},
        {"a path through a regular file", "game.nes/inner.nes"},
        {"a named pipe", "pipe.nes"},
        // The system would see "game.nes".
        {"a NUL byte inside the path", std::string("game.nes\0.bak", 13)},
    };
    // Only devices that exist are added, so the list can differ between machines.
    for (const char* device : {"/dev/null", "/dev/zero", "/dev/full"}) {
        if (FileExists(device)) {
            paths.push_back({device, device});
        }
    }
    // Root may open it; anyone else is refused it by the system.
    for (const auto& entry : std::filesystem::directory_iterator("/dev")) {
        if (entry.is_block_file()) {
            paths.push_back({"the block device " + entry.path().string(), entry.path()});
            break;
        }
    }
    return paths;
}

void MakeUnusablePathFixture(const TempDir& dir, std::string_view romBytes) {
    WriteFileBytes(dir.File("game.nes"), romBytes);
    // Has to come before the file inside it, as writing a file creates no folders.
    std::filesystem::create_directory(dir.File("roms"));
    WriteFileBytes(dir.File("roms/inside.nes"), romBytes);
    if (::mkfifo(dir.File("pipe.nes").c_str(), 0666) != 0) {
        throw std::runtime_error("cannot make a named pipe in " + dir.path());
    }
}

std::string InFixture(const TempDir& dir, const UnusablePath& unusable) {
    return unusable.path[0] == '/' ? unusable.path : dir.File(unusable.path);
}

}  // namespace ombrix::testing
