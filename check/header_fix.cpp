#include "check/header_fix.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "core/byte_count.h"
#include "core/header_bytes.h"
#include "core/joined.h"
#include "gamedb/compared_field.h"
#include "gamedb/mirroring_bits.h"

namespace ombrix {
namespace {

// Every field of the game for a header becoming NES 2.0: those iNES holds
// where the header has them otherwise, and every field only NES 2.0 holds,
// so nothing is left to what the bytes held before.
std::vector<FieldDifference> EveryField(const CheckResult& result) {
    FieldValues header = HeaderValues(result.header, HeaderVersion::ines);
    const FieldValues& database = result.game;
    std::vector<FieldDifference> sets;
    for (std::size_t i = 0; i < comparedFieldCount; ++i) {
        auto field = static_cast<ComparedField>(i);
        if (database[i] && (!InInes(field) || header[i] != database[i])) {
            sets.push_back({field, header[i].value_or(0), *database[i]});
        }
    }
    return sets;
}

// Why no NES 2.0 header can hold the game's fields: a size or mapper beyond
// its codes, or a number wider than its bits (a submapper of 16 in a
// nibble, a console type of 16, an expansion device of 64), whose SET would
// fail in the run; "" when one can.
std::string HeaderCannotHold(const CheckResult& result) {
    if (std::string why = Nes20CannotHold(*result.entry); !why.empty()) {
        return why;
    }
    for (std::size_t i = 0; i < comparedFieldCount; ++i) {
        const ComparedFieldWords& words = WordsOf(static_cast<ComparedField>(i));
        std::uint64_t limit = FieldLimit(words.header, HeaderVersion::nes20);
        if (words.form == ValueForm::number && result.game[i] && *result.game[i] > limit) {
            return std::string("the database's ") + words.name + " " +
                   std::to_string(*result.game[i]) + " is more than a header holds (at most " +
                   std::to_string(limit) + ")";
        }
    }
    return "";
}

HeaderFix ToNes20(const CheckResult& result) {
    HeaderFix fix;
    if (result.version == HeaderVersion::nes20 && result.differences.empty()) {
        return fix;
    }
    fix.leftOut = HeaderCannotHold(result);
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

// The fields an iNES header holds only in part or not at all: an NES 2.0
// header's own values for them are set to the game's while it is still NES
// 2.0 (the timing is its TV-system bit once iNES).
constexpr std::array<ComparedField, 3> inesRefuses{
    ComparedField::submapper, ComparedField::consoleType, ComparedField::timing};

constexpr std::size_t timingIndex = static_cast<std::size_t>(ComparedField::timing);
constexpr int palTiming = 1;

// Few readers look at the iNES TV-system bit: a PAL game is kept NES 2.0 or
// made so, unless iNES is asked for.
bool NeedsNes20(const GameEntry& entry) {
    return !InesCannotSay(entry).empty() || entry.region == palTiming;
}

// An iNES header that stays iNES holds the game's timing in its TV-system
// bit, which CLEAN clears: set unless the header keeps the right one.
void AimTvSystem(HeaderFix& fix, const CheckResult& result) {
    std::erase_if(fix.sets, [](const FieldDifference& difference) {
        return difference.field == ComparedField::timing;
    });
    std::optional<std::uint64_t> game = result.game[timingIndex];
    std::uint64_t kept =
        fix.clean ? 0 : FieldValue(result.header, HeaderField::inesTvSystem, HeaderVersion::ines);
    if (game && *game != kept) {
        fix.sets.push_back({ComparedField::timing, kept, *game});
    }
}

HeaderFix ToInes(const CheckResult& result) {
    HeaderFix fix;
    if (result.differences.empty() && !HasNes20Marker(result.header)) {
        return fix;
    }
    if (std::vector<std::string> needs = InesCannotSay(*result.entry); !needs.empty()) {
        fix.leftOut = "an iNES header cannot say " + Joined(needs, ", ");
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
    const FieldValues& database = result.game;
    for (ComparedField field : inesRefuses) {
        std::size_t i = static_cast<std::size_t>(field);
        if (header[i].value_or(0) != database[i].value_or(0)) {
            fix.before.push_back({field, header[i].value_or(0), database[i].value_or(0)});
        }
    }
    for (const FieldDifference& difference : result.differences) {
        if (InInes(difference.field)) {
            fix.sets.push_back(difference);
        }
    }
    return fix;
}

HeaderFix FieldsFix(const CheckResult& result, TargetFormat format) {
    switch (format) {
        case TargetFormat::keep:
            // A header marked NES 2.0 stays so when written, whatever else it says.
            if (result.version == HeaderVersion::nes20 || HasNes20Marker(result.header) ||
                NeedsNes20(*result.entry)) {
                return ToNes20(result);
            }
            return ToInes(result);
        case TargetFormat::nes2:
            return ToNes20(result);
        case TargetFormat::ines:
        case TargetFormat::none:
            break;
    }
    return ToInes(result);
}

// A headered ROM's fix under the headerless target: its header comes off,
// where what is left is the game's data as a file without a header holds it.
HeaderFix RemoveHeaderFix(const CheckResult& result) {
    const GameEntry& entry = *result.entry;
    HeaderFix fix;
    if (entry.trainer) {
        // An iNES file holds the trainer first; a file without a header, last.
        fix.leftOut =
            "its game has a trainer, and nothing tells where a file without a header "
            "holds it";
    } else if (result.damagedSignature) {
        fix.leftOut = "its signature is damaged, so nothing says its first 16 bytes are a header";
    } else if (result.foundBy == FoundBy::prgAndChr) {
        fix.leftOut =
            "only its PRG and CHR ROM are the game's, so without its header it would "
            "be no game the database knows";
    } else if (std::uint64_t data = result.stamp ? result.stamp->size - headerSize : 0;
               data > entry.rom.size) {
        fix.leftOut = std::to_string(data - entry.rom.size) +
                      " bytes follow the game's data, which a file without a header would keep "
                      "as part of it";
        fix.removeHeaderAfterTrim = true;
    } else {
        fix.removeHeader = true;
    }
    return fix;
}

// The header a headerless ROM gets: iNES unless the game needs NES 2.0 to
// run or the target asks for it.
HeaderFix HeaderlessFix(const CheckResult& result, HeaderTarget target) {
    const GameEntry& entry = *result.entry;
    HeaderFix fix;
    if (entry.trainer) {
        // Its data is hashed with the trainer last, where an iNES file never holds it.
        fix.leftOut =
            "its game has a trainer, and nothing tells where a file without a header "
            "holds it";
        return fix;
    }
    std::vector<std::string> needs = InesCannotSay(entry);
    TargetFormat format = ProfileOf(target).format;
    bool nes20 =
        format == TargetFormat::nes2 || (format == TargetFormat::keep && NeedsNes20(entry));
    if (!nes20 && !needs.empty()) {
        fix.leftOut = "an iNES header cannot say " + Joined(needs, ", ");
        return fix;
    }
    fix.leftOut =
        nes20 || !MirroringBitsOf(entry.mirroring, entry.mapper) ? HeaderCannotHold(result) : "";
    if (fix.leftOut.empty()) {
        fix.addHeader = HeaderOf(result.game, nes20 ? HeaderVersion::nes20 : HeaderVersion::ines);
    }
    return fix;
}

}  // namespace

HeaderBytes HeaderOf(const FieldValues& game, HeaderVersion version) {
    using enum HeaderField;
    bool nes20 = version == HeaderVersion::nes20;
    HeaderBytes header = SignedHeader({});
    if (nes20) {
        SetFieldValue(header, formatMarker, nes20Marker, version);
    } else {
        SetFieldValue(header, inesTvSystem,
                      static_cast<std::uint32_t>(
                          game[static_cast<std::size_t>(ComparedField::timing)].value_or(0)),
                      version);
    }
    // In the order of the fields, which sets the console type before the
    // rows of byte 13 that depend on it.
    for (std::size_t i = 0; i < comparedFieldCount; ++i) {
        auto field = static_cast<ComparedField>(i);
        if (!nes20 && !InInes(field)) {
            continue;
        }
        const ComparedFieldWords& words = WordsOf(field);
        std::uint64_t value = game[i].value_or(0);
        if (words.form == ValueForm::ramSize) {
            SetRamSize(header, words.header, value);
        } else if (words.form == ValueForm::romSize && nes20) {
            SetRomSize(header, words.header, value);
        } else if (words.form == ValueForm::romSize) {
            SetFieldValue(header, words.header, static_cast<std::uint32_t>(value / words.unit),
                          version);
        } else {
            SetFieldValue(header, words.header, static_cast<std::uint32_t>(value), version);
        }
    }
    return header;
}

namespace {

// The Analogue Nt Mini's 2017 firmware refuses a header with anything in byte 14 or 15.
constexpr std::array<ComparedField, 2> bytes14And15{ComparedField::miscRoms,
                                                    ComparedField::expansionDevice};

// In the order of HeaderTarget, so a target is its row's index.
constexpr std::array<TargetProfile, 5> targetProfiles{{
    {HeaderTarget::keep, "keep", "Each header's own format", TargetFormat::keep, {}},
    {HeaderTarget::nes2, "nes2", "NES 2.0", TargetFormat::nes2, {}},
    {HeaderTarget::ines, "ines", "iNES", TargetFormat::ines, {}},
    {HeaderTarget::headerless, "headerless", "No header", TargetFormat::none, {}},
    {HeaderTarget::ntmini, "ntmini", "NES 2.0 without bytes 14-15 (Nt Mini)", TargetFormat::nes2,
     bytes14And15},
}};

constexpr bool InTargetOrder() {
    for (std::size_t i = 0; i < targetProfiles.size(); ++i) {
        if (static_cast<std::size_t>(targetProfiles[i].target) != i) {
            return false;
        }
    }
    return true;
}
static_assert(InTargetOrder());

}  // namespace

std::span<const TargetProfile> TargetProfiles() {
    return targetProfiles;
}

const TargetProfile& ProfileOf(HeaderTarget target) {
    return targetProfiles[static_cast<std::size_t>(target)];
}

std::optional<HeaderTarget> TargetNamed(std::string_view name) {
    for (const TargetProfile& profile : targetProfiles) {
        if (profile.word == name) {
            return profile.target;
        }
    }
    return std::nullopt;
}

void SeeAsTarget(CheckResult& result, HeaderTarget target) {
    const TargetProfile& profile = ProfileOf(target);
    if (profile.format == TargetFormat::none && result.verdict == Verdict::headerless) {
        result.verdict = Verdict::match;
        return;
    }
    if (profile.format == TargetFormat::none &&
        (result.verdict == Verdict::match || result.verdict == Verdict::differs)) {
        // The header comes off whatever it holds, so its fields say nothing of
        // the fix; a damaged signature still does, as it leaves the fix out.
        result.differences.clear();
        result.nes20WouldAdd.clear();
        result.verdict = result.damagedSignature ? Verdict::differs : Verdict::match;
        return;
    }
    if (profile.zeroed.empty() || result.entry == nullptr) {
        return;
    }
    if (!result.nes20WouldAdd.empty()) {
        result.nes20WouldAdd = Nes20WouldAdd(*result.entry, profile.zeroed);
    }
    FieldValues header = HeaderValues(result.header, result.version);
    for (ComparedField field : profile.zeroed) {
        std::size_t i = static_cast<std::size_t>(field);
        if (result.game[i]) {
            result.game[i] = 0;
        }
        std::erase_if(result.differences,
                      [&](const FieldDifference& difference) { return difference.field == field; });
        if (header[i].value_or(0) != 0) {
            // In the order of the fields, as the check lists them.
            auto at = std::find_if(result.differences.begin(), result.differences.end(),
                                   [&](const FieldDifference& difference) {
                                       return static_cast<std::size_t>(difference.field) > i;
                                   });
            result.differences.insert(at, {field, *header[i], 0});
        }
    }
    if (result.verdict == Verdict::match || result.verdict == Verdict::differs) {
        result.verdict = result.differences.empty() && !result.damagedSignature ? Verdict::match
                                                                                : Verdict::differs;
    }
}

namespace {

// The fix of the header alone.
HeaderFix HeaderFieldsFix(const CheckResult& result, HeaderTarget target) {
    if (result.entry == nullptr) {
        return {};
    }
    TargetFormat format = ProfileOf(target).format;
    if (result.verdict == Verdict::headerless) {
        return HeaderlessFix(result, target);
    }
    if (result.verdict != Verdict::match && result.verdict != Verdict::differs) {
        return {};
    }
    if (format == TargetFormat::none) {
        return result.foundBy == FoundBy::headerless ? HeaderFix{} : RemoveHeaderFix(result);
    }
    bool text = !TextFromByte7(result.header, result.version).empty();
    if (text && HasNes20Marker(result.header)) {
        // CLEAN keeps what a header marked NES 2.0 holds, and a load reads the text as fields.
        HeaderFix fix;
        fix.leftOut = "byte 7 holds text that marks the header NES 2.0, which CLEAN keeps";
        return fix;
    }
    HeaderFix fix = FieldsFix(result, format);
    if (fix.leftOut.empty()) {
        // A fixed ROM has a clean header, whatever else its fix does.
        HeaderBytes fields = WithoutInesTvSystem(result.header, result.version);
        fix.clean = CleanedKeepingNes20(fields) != fields;
        if (!fix.nes20 && !HasNes20Marker(result.header)) {
            AimTvSystem(fix, result);
        }
        fix.rewrite = text && !fix.WritesFields();
    }
    return fix;
}

// Where a trim cuts the ROM, or why it leaves the bytes after its data.
void AimTrim(HeaderFix& fix, const CheckResult& result) {
    if (result.trailing == 0 || result.verdict == Verdict::headerless ||
        result.verdict == Verdict::error) {
        return;
    }
    std::string bytes = ByteCount(result.trailing);
    if (result.entry == nullptr) {
        fix.notTrimmed = "the database does not know it, so nothing tells whether the " + bytes +
                         " after the data its header declares are junk";
    } else if (HasNes20Marker(result.header) &&
               FieldValue(result.header, HeaderField::miscRoms, HeaderVersion::nes20) != 0) {
        fix.notTrimmed = "its NES 2.0 header declares misc ROMs, which the " + bytes +
                         " after its PRG and CHR ROM may be";
    } else if (result.entry->miscCount != 0 || result.entry->misc) {
        fix.notTrimmed =
            "its game has misc ROMs, which the " + bytes + " after its PRG and CHR ROM may be";
    } else if (result.verdict == Verdict::ambiguous) {
        fix.notTrimmed = "the database holds its data as more than one game, so the " + bytes +
                         " after it may be another's";
    } else if (result.foundBy != FoundBy::declaredData) {
        fix.notTrimmed =
            "the data its header declares is not the game's, so nothing tells where "
            "the game's data ends";
    } else {
        fix.trimTo = result.fileSize - result.trailing;
    }
}

}  // namespace

HeaderFix FixFor(const CheckResult& result, HeaderTarget target) {
    HeaderFix fix = HeaderFieldsFix(result, target);
    AimTrim(fix, result);
    return fix;
}

}  // namespace ombrix
