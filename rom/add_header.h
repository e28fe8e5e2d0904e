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

// What giving a file a header or taking its header off did (in a dry run,
// would do): the ROM rewritten, and the 16 bytes put in front or taken off.
struct HeaderRewrite : RewrittenRom {
    HeaderBytes header{};
};

// Gives a headerless ROM the panel's header: a new file holds the header and
// then the old content byte for byte, and takes the old one's place as
// RewriteRom puts it there, under its refusals. With RemoveHeader, the one
// write that puts more than header bytes into a ROM. Refused too, with
// nothing changed: a file that starts with the iNES signature and an empty
// file. The header is computed before the file is opened; after the rename
// the panel is reset, as after a save.
HeaderRewrite AddHeader(FieldPanel& panel, const std::string& path,
                        FileSystem& files = SystemFiles(),
                        const std::optional<CheckedContent>& checked = std::nullopt);

// Takes the 16-byte header off a ROM, AddHeader's reverse: a new file holds
// the old content from byte 16 on, a trainer included, and takes the old
// one's place as RewriteRom puts it there, under its refusals. Refused too,
// with nothing changed: a file that does not start with the iNES signature
// and one with nothing after its header. The panel is not touched.
HeaderRewrite RemoveHeader(const std::string& path, FileSystem& files = SystemFiles(),
                           const std::optional<CheckedContent>& checked = std::nullopt);

}  // namespace ombrix
