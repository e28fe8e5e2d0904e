#include "script/rename_entry.h"

#include "core/failure.h"
#include "script/script_lines.h"

namespace ombrix {

RenameEntry ParseRenameEntry(const std::string& argument) {
    std::size_t arrow = argument.find(renameArrow);
    std::size_t after = arrow + renameArrow.size();
    if (arrow == std::string::npos || arrow == 0 || after >= argument.size() ||
        argument.find(renameArrow, arrow + 1) != std::string::npos) {
        throw InvalidArgument("RENAME takes a path, \" -> \" and the new path, the arrow once");
    }
    return {argument.substr(0, arrow), argument.substr(after)};
}

std::optional<std::string> RenameLine(const std::string& from, const std::string& to) {
    if (from.find(renameArrow) != std::string::npos || to.find(renameArrow) != std::string::npos) {
        return std::nullopt;
    }
    return EntryLine("RENAME " + from + std::string(renameArrow) + to);
}

}  // namespace ombrix
