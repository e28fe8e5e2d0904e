#include "check/fresh_header_fix.h"

#include <cstddef>

namespace ombrix {

std::vector<FieldDifference> FreshHeaderSets(const FieldValues& game, bool nes20) {
    std::vector<FieldDifference> sets;
    for (std::size_t i = 0; i < comparedFieldCount; ++i) {
        auto field = static_cast<ComparedField>(i);
        // An iNES header says PAL in its TV-system bit, which is clear without it.
        bool inesTiming = field == ComparedField::timing && game[i] != 0u;
        if (game[i] && (nes20 || InInes(field) || inesTiming)) {
            sets.push_back({field, 0, *game[i]});
        }
    }
    return sets;
}

}  // namespace ombrix
