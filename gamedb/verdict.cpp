/*
 * Answers what word and what class belong to a verdict from one constant table indexed by the
 * verdict's own number, so a lookup needs no search.
 */
#include "gamedb/verdict.h"

#include <array>

namespace ombrix {
namespace {

struct VerdictRow {
    Verdict verdict;
    const char* word;
    VerdictClass weighs;
};

// In the order of the enum, so a verdict is its row's index.
constexpr std::array<VerdictRow, verdictCount> verdictRows{{
    {Verdict::match, "match", VerdictClass::agrees},
    {Verdict::differs, "differs", VerdictClass::toFix},
    {Verdict::unknown, "unknown", VerdictClass::unplaced},
    {Verdict::headerless, "headerless", VerdictClass::toFix},
    {Verdict::ambiguous, "ambiguous", VerdictClass::unplaced},
    {Verdict::error, "error", VerdictClass::unplaced},
}};

constexpr bool InEnumOrder() {
    for (std::size_t i = 0; i < verdictRows.size(); ++i) {
        if (static_cast<std::size_t>(verdictRows[i].verdict) != i) {
            return false;
        }
    }
    return true;
}
// A row out of place stops the build here. So does raising verdictCount to 7 without a new row:
// the empty row's verdict reads as 0, not 6.
static_assert(InEnumOrder());

// The index is not checked, so the verdict must be one of the enumerators.
const VerdictRow& RowOf(Verdict verdict) {
    return verdictRows[static_cast<std::size_t>(verdict)];
}

}  // namespace

const char* VerdictWord(Verdict verdict) {
    return RowOf(verdict).word;
}

VerdictClass ClassOf(Verdict verdict) {
    return RowOf(verdict).weighs;
}

}  // namespace ombrix
