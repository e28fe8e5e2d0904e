/*
 * Looks games up by the digests of their ROM data and tells when that data alone cannot settle
 * which game it is. The constructor builds two sorted arrays of CRC-32 and entry index; a lookup
 * narrows one by CRC and then compares full digests. It also marks the groups of equal data whose
 * fields disagree, which lets Rivals return at once for other games. Results point into the entry
 * list and are valid only while it lives.
 */
#include "gamedb/game_database.h"

#include <algorithm>
#include <tuple>

namespace ombrix {
namespace {

// Compares the CRC alone, so the 0 paired with it is only a filler and entries of every index
// under that CRC fall in the range.
template <typename Index>
auto Range(const Index& index, std::uint32_t crc32) {
    return std::equal_range(index.begin(), index.end(), std::pair{crc32, std::uint32_t{0}},
                            [](const auto& a, const auto& b) { return a.first < b.first; });
}

constexpr std::size_t maxConflictWarnings = 100;

std::string Named(const GameEntry& game) {
    return "\"" + DisplayName(game) + "\" (line " + std::to_string(game.line) + ")";
}

}  // namespace

GameDatabase::GameDatabase(std::string path, std::string date, std::vector<GameEntry> entries,
                           std::vector<std::string> warnings)
    : path_(std::move(path)),
      date_(std::move(date)),
      entries_(std::move(entries)),
      warnings_(std::move(warnings)) {
    romByCrc32_.reserve(entries_.size());
    prgByCrc32_.reserve(entries_.size());
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        romByCrc32_.emplace_back(entries_[i].rom.crc32, static_cast<std::uint32_t>(i));
        prgByCrc32_.emplace_back(entries_[i].prg.crc32, static_cast<std::uint32_t>(i));
    }
    // Sorted by CRC-32, then by position: equal CRCs stay in file order.
    std::sort(romByCrc32_.begin(), romByCrc32_.end());
    std::sort(prgByCrc32_.begin(), prgByCrc32_.end());
    WarnOfConflicts();
}

// Games with the same ROM data side by side, each group in file order; the
// first of a group stands for it. Once for each game whose fields are not
// the first's, in file order.
void GameDatabase::WarnOfConflicts() {
    std::vector<std::uint32_t> byRom(entries_.size());
    for (std::uint32_t i = 0; i < byRom.size(); ++i) {
        byRom[i] = i;
    }
    // std::sort is not stable, so the entry index as last key is what puts the earliest game of a
    // group first.
    std::sort(byRom.begin(), byRom.end(), [&](std::uint32_t a, std::uint32_t b) {
        return std::tie(entries_[a].rom.crc32, entries_[a].rom.size, entries_[a].rom.sha1, a) <
               std::tie(entries_[b].rom.crc32, entries_[b].rom.size, entries_[b].rom.sha1, b);
    });
    ambiguous_.assign(entries_.size(), false);
    // (game, the first game with its data)
    std::vector<std::pair<std::uint32_t, std::uint32_t>> conflicts;
    for (std::size_t first = 0, next; first < byRom.size(); first = next) {
        const GameEntry& leader = entries_[byRom[first]];
        bool ambiguous = false;
        for (next = first + 1; next < byRom.size() && entries_[byRom[next]].rom == leader.rom;
             ++next) {
            if (!SameFields(entries_[byRom[next]], leader)) {
                ambiguous = true;
                conflicts.emplace_back(byRom[next], byRom[first]);
            }
        }
        // The mark goes to the whole group, the leader included, because each member of a
        // disagreeing group has at least one rival.
        for (std::size_t i = first; i < next; ++i) {
            ambiguous_[byRom[i]] = ambiguous;
        }
    }
    std::sort(conflicts.begin(), conflicts.end());
    // With 130 conflicts this writes 100 lines, and the line after the loop counts the other 30.
    for (std::size_t i = 0; i < conflicts.size() && i < maxConflictWarnings; ++i) {
        const GameEntry& game = entries_[conflicts[i].first];
        warnings_.push_back(path_ + ":" + std::to_string(game.line) + ": " + Named(game) +
                            " has the same data as " + Named(entries_[conflicts[i].second]) +
                            " and other fields; a ROM with this data is ambiguous");
    }
    if (conflicts.size() > maxConflictWarnings) {
        warnings_.push_back(path_ + ": " + std::to_string(conflicts.size() - maxConflictWarnings) +
                            " more games are in conflict with an earlier one");
    }
}

const GameEntry* GameDatabase::FindRom(const RomDigest& rom) const {
    auto [begin, end] = Range(romByCrc32_, rom.crc32);
    for (auto it = begin; it != end; ++it) {
        // Different data can share a CRC-32, so the whole digest decides; the first hit is the
        // earliest in the file because equal CRCs are in index order.
        if (entries_[it->second].rom == rom) {
            return &entries_[it->second];
        }
    }
    return nullptr;
}

std::vector<const GameEntry*> GameDatabase::Rivals(const GameEntry& game) const {
    std::vector<const GameEntry*> rivals;
    // The position comes from the address, so game has to be an element of entries_, as the
    // pointers from FindRom and FindPrg are; a copy of an entry will not do.
    auto index = static_cast<std::size_t>(&game - entries_.data());
    if (index >= entries_.size() || !ambiguous_[index]) {
        return rivals;
    }
    auto [begin, end] = Range(romByCrc32_, game.rom.crc32);
    for (auto it = begin; it != end; ++it) {
        const GameEntry& other = entries_[it->second];
        // If games A and B agree and C has other fields, Rivals of A gives C alone, while Rivals
        // of C gives A and B.
        if (other.rom == game.rom && !SameFields(other, game)) {
            rivals.push_back(&other);
        }
    }
    return rivals;
}

std::vector<const GameEntry*> GameDatabase::FindPrg(const RomDigest& prg) const {
    std::vector<const GameEntry*> found;
    auto [begin, end] = Range(prgByCrc32_, prg.crc32);
    for (auto it = begin; it != end; ++it) {
        if (entries_[it->second].prg == prg) {
            found.push_back(&entries_[it->second]);
        }
    }
    return found;
}

}  // namespace ombrix
