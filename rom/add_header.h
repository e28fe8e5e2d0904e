#pragma once

#include <cstdint>
#include <string>

#include "core/file_system.h"
#include "core/header_bytes.h"
#include "rom/rewrite_rom.h"

namespace ombrix {

class FieldPanel;

// The header a save of the panel, planned for a file that has none, gives it:
// NES 2.0 when the panel's format asks for it, iNES otherwise, the signature
// in front and nothing else in it. Throws Overflow for a value it cannot
// hold, as a save does.
HeaderBytes FreshHeader(const FieldPanel& panel);

// What giving a file a header did (in a dry run, would do).
struct AddedHeader {
    std::string finalPath;  // the file the path leads to, every link followed
    HeaderBytes header{};
    std::uint64_t sizeBefore = 0;
    std::uint64_t sizeAfter = 0;
    std::uint32_t dataCrc32After = 0;  // of the new file's bytes after its first 16
};

// Gives a headerless ROM the panel's header: a new file holds the header and
// then the old content byte for byte, and takes the old one's place as
// RewriteRom puts it there, under its refusals. With RemoveHeader, the one
// write that puts more than header bytes into a ROM. Refused too, with
// nothing changed: a file that starts with the iNES signature and an empty
// file. The header is computed before the file is opened; after the rename
// the panel is reset, as after a save.
AddedHeader AddHeader(FieldPanel& panel, const std::string& path, FileSystem& files = SystemFiles(),
                      const std::optional<CheckedContent>& checked = std::nullopt);

// What taking a header off did (in a dry run, would do).
struct RemovedHeader {
    std::string finalPath;  // the file the path leads to, every link followed
    HeaderBytes header{};   // the 16 bytes taken off
    std::uint64_t sizeBefore = 0;
    std::uint64_t sizeAfter = 0;
    std::uint32_t dataCrc32After = 0;  // of the new file's bytes after its first 16
};

// Takes the 16-byte header off a ROM, AddHeader's reverse: a new file holds
// the old content from byte 16 on, a trainer included, and takes the old
// one's place as RewriteRom puts it there, under its refusals. Refused too,
// with nothing changed: a file that does not start with the iNES signature
// and one with nothing after its header. The panel is not touched.
RemovedHeader RemoveHeader(const std::string& path, FileSystem& files = SystemFiles(),
                           const std::optional<CheckedContent>& checked = std::nullopt);

}  // namespace ombrix
