#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ombrix::testing {

class TempDir;

// A path that no header or infosheet operation can use, for root too.
struct UnusablePath {
    std::string name;
    std::string path;  // inside the fixture directory unless absolute
};

// A folder, a missing parent folder, a path through a regular file, a named
// pipe, a NUL byte inside the path, and where the system lets the test make
// them, character device nodes with the numbers of the null, zero and full
// devices and a block device node.
std::vector<UnusablePath> UnusablePaths();

// The fixture the relative paths of UnusablePaths name: game.nes and
// roms/inside.nes holding `romBytes`, the named pipe pipe.nes and the device
// nodes.
void MakeUnusablePathFixture(const TempDir& dir, std::string_view romBytes);

// A path of UnusablePaths as it names a file: relative ones in `dir`.
std::string InFixture(const TempDir& dir, const UnusablePath& unusable);

}  // namespace ombrix::testing
