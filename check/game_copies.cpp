/*
 * Tells which ROMs hold a game that an earlier one holds. NoteCopies runs the list in order
 * through one GameCopies, whose map keeps the first ROM seen for each game entry.
 */
#include "check/game_copies.h"

namespace ombrix {

std::string GameCopies::Note(const CheckedRom& rom) {
    const CheckResult& result = rom.result;
    Verdict verdict = result.verdict;
    if (result.entry == nullptr || (verdict != Verdict::match && verdict != Verdict::differs &&
                                    verdict != Verdict::headerless)) {
        return "";
    }
    First seen{rom.path, result.header, result.foundBy != FoundBy::headerless,
               result.stamp ? result.stamp->size : 0, result.dataCrc32};
    // An entry already there is left as it is, so with ROMs A, B and C of one game, C is compared
    // with A, not with B.
    auto [found, fresh] = first_.try_emplace(result.entry, seen);
    if (fresh) {
        return "";
    }
    const First& earlier = found->second;
    std::string note = "same game as " + earlier.path;
    // The size and the CRC-32 after the first 16 bytes the check found: the same data.
    if (seen.headered && earlier.headered && result.stamp && seen.size == earlier.size &&
        seen.dataCrc32 == earlier.dataCrc32) {
        note += seen.header == earlier.header ? ", the same bytes" : ", differs only in its header";
    }
    return note;
}

void NoteCopies(std::vector<CheckedRom>& roms) {
    GameCopies copies;
    for (CheckedRom& rom : roms) {
        rom.copyOf = copies.Note(rom);
    }
}

}  // namespace ombrix
