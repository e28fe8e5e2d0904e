#pragma once

#include <optional>
#include <string>

#include "core/failure.h"
#include "core/header_bytes.h"
#include "panel/save_plan.h"

namespace ombrix {

class FieldPanel;

// The loaded file's 16 header bytes as they are on disk and as Save would
// write them (without cleaning), in hex, one line each: for users who check
// a header byte by byte. Save's bytes come from a dry run of the planned
// write, so they are the write's own; a panel it would refuse says why instead. "" while
// no file is chosen.
std::string HeaderBytesText(const FieldPanel& panel);

// The 16 bytes Save would write from the panel, by the same dry run; nothing
// while no file is chosen, for a panel it refuses, or when the write would
// fail, and then `why` (when given) says why.
std::optional<HeaderBytes> SavedHeader(const FieldPanel& panel, std::string* why = nullptr);
// The same without Save's own range checks, which are narrower than what a
// header holds (PRG 128 is refused, though an iNES header holds it): the
// header the fields make, for comparing them with a game.
std::optional<HeaderBytes> FieldsHeader(const FieldPanel& panel, std::string* why = nullptr);
// The field that stops a planned Save the panel's checks let through, found
// by the same dry run, so that the window can say so before it asks anything.
std::optional<FieldRefusal> SaveBlock(const SavePlan& plan);
// The file's first 16 bytes; nothing for a shorter file or one that cannot be read.
std::optional<HeaderBytes> DiskHeader(const std::string& path);

}  // namespace ombrix
