#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ombrix {

// What the first line of every part of a fix script says: the check that
// wrote it (the same for all its parts) and which part it is of how many.
// The check writes it; the runner reads it to refuse parts of two checks.
struct PartHead {
    std::string checkId;
    std::size_t part = 1;  // from 1
    std::size_t parts = 1;

    bool operator==(const PartHead&) const = default;
};

// "Corvalen Ombrix fix script: check 5F0C2A9E71B3D846 part 2 of 3": how the
// head line goes on after "REM "; the writer adds a blank and more words.
std::string PartHeadText(const PartHead& head);

// A new check id: 16 hexadecimal digits, random.
std::string NewCheckId();

// The head that `line` (a part's first line or entry) gives; nothing when it is none.
std::optional<PartHead> ReadPartHead(std::string_view line);

}  // namespace ombrix
