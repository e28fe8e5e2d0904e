#include "gamedb/game_database.h"

#include <algorithm>

namespace ombrix {

GameDatabase::GameDatabase(std::string path, std::string date, std::vector<GameEntry> entries)
    : path_(std::move(path)), date_(std::move(date)), entries_(std::move(entries)) {
    romByCrc32_.reserve(entries_.size());
    prgByCrc32_.reserve(entries_.size());
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        romByCrc32_.emplace(entries_[i].rom.crc32, i);
        prgByCrc32_.emplace(entries_[i].prg.crc32, i);
    }
}

const GameEntry* GameDatabase::FindRom(const RomDigest& rom) const {
    const GameEntry* first = nullptr;
    auto [begin, end] = romByCrc32_.equal_range(rom.crc32);
    for (auto it = begin; it != end; ++it) {
        const GameEntry& entry = entries_[it->second];
        if (entry.rom == rom && (first == nullptr || &entry < first)) {
            first = &entry;
        }
    }
    return first;
}

std::vector<const GameEntry*> GameDatabase::FindPrg(const RomDigest& prg) const {
    std::vector<const GameEntry*> found;
    auto [begin, end] = prgByCrc32_.equal_range(prg.crc32);
    for (auto it = begin; it != end; ++it) {
        if (entries_[it->second].prg == prg) {
            found.push_back(&entries_[it->second]);
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace ombrix
