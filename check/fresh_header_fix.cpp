#include "check/fresh_header_fix.h"

#include <cstddef>

namespace ombrix {

std::vector<FieldDifference> FreshHeaderSets(const GameEntry& entry, bool nes20) {
    FieldValues values = EntryValues(entry);
    std::vector<FieldDifference> sets;
    for (std::size_t i = 0; i < comparedFieldCount; ++i) {
        auto field = static_cast<ComparedField>(i);
        if (values[i] && (nes20 || InInes(field))) {
            sets.push_back({field, 0, *values[i]});
        }
    }
    return sets;
}

}  // namespace ombrix
