#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ombrix {

// "entry 3, OPEN GAME.NES": an entry's number and its text, trimmed, cut after
// 100 characters so that a long entry still gives a short line.
std::string EntryLabel(std::size_t number, std::string_view entry);

// Why an entry without a blank stops a run, in the words of EntryLabel.
std::string MalformedEntryReason(std::size_t number, std::string_view entry);

}  // namespace ombrix
