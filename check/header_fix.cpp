#include "check/header_fix.h"

#include <array>
#include <utility>

#include "gamedb/ines_fields.h"

namespace ombrix {
namespace {

std::string Joined(const std::vector<std::string>& parts) {
    std::string joined;
    for (const std::string& part : parts) {
        joined += (joined.empty() ? "" : ", ") + part;
    }
    return joined;
}

// Every field of the game for a header becoming NES 2.0: those iNES holds
// where the header has them otherwise, and every field only NES 2.0 holds,
// so nothing is left to what the bytes held before.
std::vector<FieldDifference> EveryField(const CheckResult& result) {
    FieldValues header = HeaderValues(result.header, HeaderVersion::ines);
    FieldValues database = EntryValues(*result.entry);
    std::vector<FieldDifference> sets;
    for (std::size_t i = 0; i < inesFieldCount; ++i) {
        auto field = static_cast<InesField>(i);
        if (database[i] && (!InInes(field) || header[i] != database[i])) {
            sets.push_back({field, header[i].value_or(0), *database[i]});
        }
    }
    return sets;
}

HeaderFix ToNes20(const CheckResult& result) {
    HeaderFix fix;
    if (result.version == HeaderVersion::nes20 && result.differences.empty()) {
        return fix;
    }
    fix.leftOut = Nes20CannotHold(*result.entry);
    if (!fix.leftOut.empty()) {
        return fix;
    }
    if (result.version == HeaderVersion::nes20) {
        fix.sets = result.differences;
    } else {
        fix.nes20 = true;
        fix.sets = EveryField(result);
    }
    return fix;
}

// The fields an iNES header must not hold when it is written: an NES 2.0
// header's own values for them are cleared while it is still NES 2.0.
constexpr std::array<InesField, 3> inesRefuses{InesField::submapper, InesField::consoleType,
                                               InesField::timing};

HeaderFix ToInes(const CheckResult& result) {
    HeaderFix fix;
    if (result.differences.empty() && !HasNes20Marker(result.header)) {
        return fix;
    }
    if (std::vector<std::string> needs = InesCannotSay(*result.entry); !needs.empty()) {
        fix.leftOut = "an iNES header cannot say " + Joined(needs);
        return fix;
    }
    if (!MirroringBitsOf(result.entry->mirroring, result.entry->mapper)) {
        fix.leftOut = Nes20CannotHold(*result.entry);
        return fix;
    }
    if (!HasNes20Marker(result.header)) {
        fix.sets = result.differences;
        return fix;
    }
    fix.nes20 = false;
    FieldValues header = HeaderValues(result.header, HeaderVersion::nes20);
    FieldValues database = EntryValues(*result.entry);
    for (InesField field : inesRefuses) {
        std::size_t i = static_cast<std::size_t>(field);
        if (header[i].value_or(0) != 0) {
            fix.before.push_back({field, *header[i], database[i].value_or(0)});
        }
    }
    for (const FieldDifference& difference : result.differences) {
        if (InInes(difference.field)) {
            fix.sets.push_back(difference);
        }
    }
    return fix;
}

}  // namespace

std::optional<HeaderTarget> TargetNamed(std::string_view name) {
    constexpr std::array<std::pair<std::string_view, HeaderTarget>, 3> names{{
        {"keep", HeaderTarget::keep},
        {"nes2", HeaderTarget::nes2},
        {"ines", HeaderTarget::ines},
    }};
    for (auto [word, target] : names) {
        if (word == name) {
            return target;
        }
    }
    return std::nullopt;
}

HeaderFix FixFor(const CheckResult& result, HeaderTarget target) {
    if (result.entry == nullptr ||
        (result.verdict != Verdict::match && result.verdict != Verdict::differs)) {
        return {};
    }
    switch (target) {
        case HeaderTarget::keep:
            // A header marked NES 2.0 stays so when written, whatever else it says.
            if (result.version == HeaderVersion::nes20 || HasNes20Marker(result.header) ||
                !InesCannotSay(*result.entry).empty()) {
                return ToNes20(result);
            }
            return ToInes(result);
        case HeaderTarget::nes2:
            return ToNes20(result);
        case HeaderTarget::ines:
            break;
    }
    return ToInes(result);
}

}  // namespace ombrix
