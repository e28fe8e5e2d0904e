#pragma once

#include <cstdint>
#include <string>

#include "core/file_system.h"
#include "core/header_bytes.h"

namespace ombrix {

class FieldPanel;

// The header a save of the panel gives a file that has none: NES 2.0 when the
// panel's format asks for it, iNES otherwise, the signature in front and
// nothing else in it. Throws Overflow for a value it cannot hold, as a save does.
HeaderBytes FreshHeader(const FieldPanel& panel);

// What giving a file a header did (in a dry run, would do).
struct AddedHeader {
    std::string finalPath;  // the file the path leads to, every link followed
    HeaderBytes header{};
    std::uint64_t sizeBefore = 0;
    std::uint64_t sizeAfter = 0;
};

// Gives a headerless ROM the panel's header: a new file in the folder of the
// file the path leads to (a symbolic link is followed) holds the header and
// then the old content byte for byte, and is renamed over it, so the name
// holds the old file or the new one and never a mix. This is the one write
// that puts more than header bytes into a ROM. The new file keeps the old
// one's owner, group and permissions or is not made. Refused, with nothing
// changed: a file that starts with the iNES signature, an empty file, a file
// with more than one hard link (the others would keep the old content), and a
// file that the path no longer reaches when the new one is ready. The
// header is computed before the file is opened; after the rename the panel is
// reset, as after a save.
AddedHeader AddHeader(FieldPanel& panel, const std::string& path,
                      FileSystem& files = SystemFiles());

}  // namespace ombrix
