#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "gamedb/game_entry.h"
#include "gamedb/rom_digest.h"

namespace ombrix {

// The games of one NES 2.0 database file, indexed for looking ROM data up:
// by the CRC-32 of the whole ROM data (confirmed by its SHA-1 and size) and by
// the SHA-1 of the PRG ROM. Immutable once built, so threads may share it.
class GameDatabase {
  public:
    GameDatabase(std::string path, std::string date, std::vector<GameEntry> entries);
    GameDatabase(const GameDatabase&) = delete;
    GameDatabase& operator=(const GameDatabase&) = delete;
    GameDatabase(GameDatabase&&) = default;

    const std::string& path() const { return path_; }
    // The root's date attribute, "" when it has none.
    const std::string& date() const { return date_; }
    const std::vector<GameEntry>& entries() const { return entries_; }

    // The first game whose ROM data has exactly this digest, or nullptr.
    const GameEntry* FindRom(const RomDigest& rom) const;
    // Every game whose PRG ROM has exactly this digest, in file order.
    std::vector<const GameEntry*> FindPrg(const RomDigest& prg) const;

  private:
    std::string path_;
    std::string date_;
    std::vector<GameEntry> entries_;
    // (CRC-32, index of the game) pairs, sorted.
    using Index = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
    Index romByCrc32_;
    Index prgByCrc32_;
};

}  // namespace ombrix
