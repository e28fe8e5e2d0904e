#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/header_bytes.h"

namespace ombrix {

// Header bytes and the format they are read in.
struct ReadHeader {
    HeaderBytes bytes{};
    HeaderVersion version = HeaderVersion::ines;
};

// One field of a header as a reader looks for it: its name and the value of
// each header in words ("vertical", "128 KiB", "NTSC"); nothing for a header
// whose format, or console type, has no such field.
struct HeaderFieldRow {
    const char* name;
    std::optional<std::string> before;
    std::optional<std::string> after;

    bool Changed() const { return before != after; }
};

// Every field either header holds, the format first, then the mapper and
// submapper, the sizes, the flags, the console and the rest; `after` empty
// where only `before` is shown. A field is read through the header model's
// field table, so a field the model gains shows without a word here.
std::vector<HeaderFieldRow> HeaderFieldRows(const ReadHeader& before,
                                            const std::optional<ReadHeader>& after = {});

}  // namespace ombrix
