#pragma once

#include <optional>
#include <string>

#include "core/header_bytes.h"

namespace ombrix {

class FieldPanel;

// The loaded file's 16 header bytes as they are on disk and as Save would
// write them (without cleaning), in hex, one line each: for users who check
// a header byte by byte. Save's bytes come from a dry run of the planned
// write, so they are the write's own; a panel it would refuse says why instead. "" while
// no file is chosen.
std::string HeaderBytesText(const FieldPanel& panel);

// The 16 bytes Save would write from the panel, by the same dry run; nothing
// while no file is chosen, for a panel it refuses, or when the write would fail.
std::optional<HeaderBytes> SavedHeader(const FieldPanel& panel);
// The file's first 16 bytes; nothing for a shorter file or one that cannot be read.
std::optional<HeaderBytes> DiskHeader(const std::string& path);

}  // namespace ombrix
