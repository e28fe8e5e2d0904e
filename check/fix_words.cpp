#include "check/fix_words.h"

#include <string_view>
#include <vector>

#include "core/byte_count.h"
#include "core/header_bytes.h"
#include "core/joined.h"
#include "gamedb/compared_field.h"

namespace ombrix {
namespace {

constexpr std::string_view arrow = " -> ";

// Whether a header of the format the fix leaves holds `field`: an iNES
// header its first seven, and the timing in its TV-system bit.
bool Holds(ComparedField field, bool nes20) {
    return nes20 || InInes(field) || field == ComparedField::timing;
}

// Whether CLEAN clears more than a damaged signature: the bytes a header not
// marked NES 2.0 holds after its fields. The TV-system bit of an iNES
// header is a field there, not junk.
bool CleansJunk(const CheckResult& result) {
    HeaderBytes fields = SignedHeader(WithoutInesTvSystem(result.header, result.version));
    return CleanedKeepingNes20(fields) != fields;
}

// What NES 2.0 adds is said once: "mapper 12 -> 268", not also "mapper 268".
bool AlreadySaid(const std::string& added, const std::vector<FieldDifference>& said) {
    for (const FieldDifference& difference : said) {
        if (added.starts_with(std::string(WordsOf(difference.field).name) + " ")) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::string FixWords(const CheckResult& result, const HeaderFix& fix) {
    if (!fix.leftOut.empty()) {
        return "no fix: " + fix.leftOut;
    }
    if (fix.addHeader) {
        return HasNes20Marker(*fix.addHeader) ? "header added (NES 2.0)" : "header added (iNES)";
    }
    if (fix.removeHeader) {
        return "header removed";
    }
    if (!fix.Any()) {
        return "";
    }
    const bool nes20 = fix.nes20.value_or(result.version == HeaderVersion::nes20);
    std::vector<std::string> words;
    if (fix.clean && result.damagedSignature) {
        words.push_back("signature repaired");
    }
    // The fix gives every field the format holds the game's value; what the
    // format does not hold goes with the format.
    std::vector<FieldDifference> said;
    for (const FieldDifference& difference : result.differences) {
        if (Holds(difference.field, nes20)) {
            words.push_back(DifferenceText(difference, arrow));
            said.push_back(difference);
        }
    }
    if (fix.nes20.value_or(false)) {
        for (const std::string& added : result.nes20WouldAdd) {
            if (!AlreadySaid(added, said)) {
                words.push_back(added);
            }
        }
    }
    if ((fix.clean && CleansJunk(result)) || fix.rewrite) {
        words.push_back("junk cleaned");
    }
    std::string text = Joined(words, ", ");
    if (!fix.nes20) {
        return text;
    }
    std::string to = *fix.nes20 ? "to NES 2.0" : "to iNES";
    return text.empty() ? to : to + ": " + text;
}

std::string FixWords(const CheckResult& result, const HeaderFix& fix, bool trim) {
    if (!trim || !fix.trimTo) {
        return FixWords(result, fix);
    }
    HeaderFix rest = fix;
    if (rest.removeHeaderAfterTrim) {
        // Left out for the bytes the trim cuts first.
        rest.leftOut.clear();
        rest.removeHeader = true;
    }
    std::string cut = ByteCount(result.trailing) + " cut off";
    std::string words = FixWords(result, rest);
    return words.empty() ? cut : cut + ", " + words;
}

}  // namespace ombrix
