#include "gamedb/game_database.h"

#include <algorithm>

namespace ombrix {
namespace {

template <typename Index>
auto Range(const Index& index, std::uint32_t crc32) {
    return std::equal_range(index.begin(), index.end(), std::pair{crc32, std::uint32_t{0}},
                            [](const auto& a, const auto& b) { return a.first < b.first; });
}

}  // namespace

GameDatabase::GameDatabase(std::string path, std::string date, std::vector<GameEntry> entries)
    : path_(std::move(path)), date_(std::move(date)), entries_(std::move(entries)) {
    romByCrc32_.reserve(entries_.size());
    prgByCrc32_.reserve(entries_.size());
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        romByCrc32_.emplace_back(entries_[i].rom.crc32, static_cast<std::uint32_t>(i));
        prgByCrc32_.emplace_back(entries_[i].prg.crc32, static_cast<std::uint32_t>(i));
    }
    // Sorted by CRC-32, then by position: equal CRCs stay in file order.
    std::sort(romByCrc32_.begin(), romByCrc32_.end());
    std::sort(prgByCrc32_.begin(), prgByCrc32_.end());
}

const GameEntry* GameDatabase::FindRom(const RomDigest& rom) const {
    auto [begin, end] = Range(romByCrc32_, rom.crc32);
    for (auto it = begin; it != end; ++it) {
        if (entries_[it->second].rom == rom) {
            return &entries_[it->second];
        }
    }
    return nullptr;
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
