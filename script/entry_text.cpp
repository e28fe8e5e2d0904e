/*
 * Words how a script entry is named in messages, and why a malformed one stops the run.
 */
#include "script/entry_text.h"

namespace ombrix {
namespace {

constexpr std::size_t shownLength = 100;

}  // namespace

std::string EntryLabel(std::size_t number, std::string_view entry) {
    std::string label = "entry " + std::to_string(number) + ", ";
    // Exactly 100 still fits whole; 101 loses its last one to "...".
    if (entry.size() <= shownLength) {
        return label + std::string(entry);
    }
    return label + std::string(entry.substr(0, shownLength)) + "...";
}

std::string MalformedEntryReason(std::size_t number, std::string_view entry) {
    // Handled apart, as EntryLabel would end in a bare comma.
    if (entry.empty()) {
        return "entry " + std::to_string(number) +
               ": an empty entry (a blank line, or nothing between two commas)";
    }
    return EntryLabel(number, entry) + ": a command word needs a blank and an argument after it";
}

}  // namespace ombrix
