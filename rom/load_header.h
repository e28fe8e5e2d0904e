#pragma once

#include <optional>
#include <string>

#include "core/file_system.h"
#include "rom/header_report.h"

namespace ombrix {

class FieldPanel;
class Prompts;

// Reads offsets 4 to 15 of the file and assigns, in this order, `mapper` (the
// name lookup runs), the five flag boxes, `chrs` and `prg`, then the NES 2.0
// fields and the format: `asLoaded`, and whether the header is marked NES 2.0.
// A header marked NES 2.0 (the marker bits alone, so a truncated dump counts)
// gives its 12-bit mapper, its sizes (in bytes where no count of units says
// them) and its NES 2.0 fields; any other header gives the fields of offsets
// 4 to 7 and leaves the NES 2.0 fields unset. Bytes beyond the end of a short
// file read as 0. Throws FileError before any field changes when the file
// cannot be opened or read; never creates a file.
// Through a dry run, what earlier dry writes left is read.
void LoadHeader(FieldPanel& panel, const std::string& path, FileSystem& files = SystemFiles());

// File, Load: asks for a ".nes" file, keeps the answer in `romPath` (also a
// cancel's "*.nes") and loads it unless the chooser was cancelled. The one
// open of the file also gives the report on its whole header and size;
// nothing when the chooser was cancelled.
std::optional<HeaderReport> LoadCommand(FieldPanel& panel, Prompts& prompts,
                                        FileSystem& files = SystemFiles());

}  // namespace ombrix
