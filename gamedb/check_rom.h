#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/header_bytes.h"
#include "gamedb/game_database.h"
#include "gamedb/ines_field.h"
#include "gamedb/rom_hashes.h"
#include "gamedb/verdict.h"

namespace ombrix {

// One field whose header value is not the database's. Mirroring is 1 for
// vertical; the flags are 1 when set.
struct FieldDifference {
    InesField field;
    int header;
    int database;

    bool operator==(const FieldDifference&) const = default;
};
// "mapper 1->4", "PRG 4->8", "mirroring H->V", "battery no->yes", ...
std::string DifferenceText(const FieldDifference& difference);

// Which of the file's digests found the game.
enum class FoundBy {
    nothing,
    declaredData,  // the data the header declares
    wholeData,     // everything after the header
    prgAndChr,     // the PRG and CHR ROM alone
};

struct CheckResult {
    Verdict verdict = Verdict::unknown;
    const GameEntry* entry = nullptr;
    FoundBy foundBy = FoundBy::nothing;
    HeaderBytes header{};
    // The CRC-32 of everything after the header: with `header`, what a fix
    // script's EXPECT finds in the file it was made from.
    std::uint32_t dataCrc32 = 0;
    std::vector<FieldDifference> differences;
    // What the game needs that an iNES 1.0 header cannot hold ("submapper 1").
    std::vector<std::string> nes20Only;
    // Why the database's fields cannot be written by SET and SAVE; "" when they can.
    std::string unwritable;
    // How the game was found when not plainly, and the reason of an error.
    std::vector<std::string> remarks;
};

// Looks the digests up and compares the header with the game found.
CheckResult CheckHashes(const GameDatabase& database, const RomHashes& hashes);

// Hashes the file and checks it; a file that cannot be read or is no ROM is
// the error verdict with the reason as its remark.
CheckResult CheckRomFile(const GameDatabase& database, const std::string& path);

}  // namespace ombrix
