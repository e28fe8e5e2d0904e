#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "check/check_roms.h"

namespace ombrix {

// Finds the ROMs that hold a game an earlier ROM holds too, told one after
// the other in the check's order.
class GameCopies {
  public:
    // For a ROM that holds a game an earlier one holds: "same game as PATH",
    // then ", the same bytes", or ", differs only in its header" where the
    // data after the header is the same, or nothing more where the data
    // differs too (one is headerless, overdumped or has bytes after the
    // game); "" for the first ROM of a game and for any other.
    std::string Note(const CheckedRom& rom);

  private:
    struct First {
        std::string path;
        HeaderBytes header{};
        bool headered = false;
        std::uint64_t size = 0;
        std::uint32_t dataCrc32 = 0;
    };
    std::map<const GameEntry*, First> first_;
};

// Gives each of `roms` its GameCopies note (copyOf).
void NoteCopies(std::vector<CheckedRom>& roms);

}  // namespace ombrix
