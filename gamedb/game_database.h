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
    // `warnings`: what the reader left out; a warning for each game whose data
    // an earlier game has with other fields follows them.
    GameDatabase(std::string path, std::string date, std::vector<GameEntry> entries,
                 std::vector<std::string> warnings = {});
    GameDatabase(const GameDatabase&) = delete;
    GameDatabase& operator=(const GameDatabase&) = delete;
    GameDatabase(GameDatabase&&) = default;

    const std::string& path() const { return path_; }
    // The root's date attribute, "" when it has none, cut as for display.
    const std::string& date() const { return date_; }
    const std::vector<GameEntry>& entries() const { return entries_; }

    // Lines that say what in the file was passed over or is in doubt, each
    // with the file and a line: games left out, games in conflict.
    const std::vector<std::string>& warnings() const { return warnings_; }

    // The first game whose ROM data has exactly this digest, or nullptr.
    const GameEntry* FindRom(const RomDigest& rom) const;
    // The other games with the same ROM data as `game` and other fields, in
    // file order: while there are any, the data does not tell which game it is.
    std::vector<const GameEntry*> Rivals(const GameEntry& game) const;
    // Every game whose PRG ROM has exactly this digest, in file order.
    std::vector<const GameEntry*> FindPrg(const RomDigest& prg) const;

  private:
    void WarnOfConflicts();

    std::string path_;
    std::string date_;
    std::vector<GameEntry> entries_;
    std::vector<std::string> warnings_;
    // (CRC-32, index of the game) pairs, sorted.
    using Index = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
    Index romByCrc32_;
    Index prgByCrc32_;
    // For each game: another game has its data and other fields.
    std::vector<bool> ambiguous_;
};

}  // namespace ombrix
