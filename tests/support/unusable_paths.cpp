#include "tests/support/unusable_paths.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <stdexcept>

#include "tests/support/temp_dir.h"

namespace ombrix::testing {
namespace {

// Private nodes in the fixture, never the machine's own devices, which a
// regression could write or replace: the numbers of the null, zero and full
// devices, and a RAM disk's, a block device that root may open.
struct DeviceNode {
    const char* name;
    const char* path;
    mode_t kind;
    dev_t numbers;
};

const DeviceNode deviceNodes[] = {
    {"a node of the null device", "null.nes", S_IFCHR, ::makedev(1, 3)},
    {"a node of the zero device", "zero.nes", S_IFCHR, ::makedev(1, 5)},
    {"a node of the full device", "full.nes", S_IFCHR, ::makedev(1, 7)},
    {"a block device node", "disk.nes", S_IFBLK, ::makedev(1, 0)},
};

bool MakeDeviceNode(const TempDir& dir, const DeviceNode& node) {
    return ::mknod(dir.File(node.path).c_str(), node.kind | 0666, node.numbers) == 0;
}

// Root may make device nodes; anyone else goes without those paths.
bool DeviceNodesCanBeMade() {
    static const bool can = [] {
        TempDir dir;
        return MakeDeviceNode(dir, deviceNodes[0]);
    }();
    return can;
}

}  // namespace

std::vector<UnusablePath> UnusablePaths() {
    std::vector<UnusablePath> paths{
        {"a folder", "roms"},
        {"a missing parent folder", "missing/game.nes"},
        {"a path through a regular file", "game.nes/inner.nes"},
        {"a named pipe", "pipe.nes"},
        // The system would see "game.nes".
        {"a NUL byte inside the path", std::string("game.nes\0.bak", 13)},
    };
    if (DeviceNodesCanBeMade()) {
        for (const DeviceNode& node : deviceNodes) {
            paths.push_back({node.name, node.path});
        }
    }
    return paths;
}

void MakeUnusablePathFixture(const TempDir& dir, std::string_view romBytes) {
    WriteFileBytes(dir.File("game.nes"), romBytes);
    std::filesystem::create_directory(dir.File("roms"));
    WriteFileBytes(dir.File("roms/inside.nes"), romBytes);
    if (::mkfifo(dir.File("pipe.nes").c_str(), 0666) != 0) {
        throw std::runtime_error("cannot make a named pipe in " + dir.path());
    }
    if (DeviceNodesCanBeMade()) {
        for (const DeviceNode& node : deviceNodes) {
            if (!MakeDeviceNode(dir, node)) {
                throw std::runtime_error("cannot make the device node " + dir.File(node.path));
            }
        }
    }
}

std::string InFixture(const TempDir& dir, const UnusablePath& unusable) {
    return unusable.path[0] == '/' ? unusable.path : dir.File(unusable.path);
}

}  // namespace ombrix::testing
