#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_system.h"
#include "core/header_bytes.h"
#include "gamedb/compared_field.h"
#include "gamedb/game_database.h"
#include "gamedb/rom_hashes.h"
#include "gamedb/verdict.h"

namespace ombrix {

// One field whose header value is not the database's. Sizes are in bytes,
// mirroring is 1 for vertical, the flags are 1 when set.
struct FieldDifference {
    ComparedField field;
    std::uint64_t header;
    std::uint64_t database;

    bool operator==(const FieldDifference&) const = default;
};
// "mapper 1->4", "PRG 4->8", "mirroring H->V", "battery no->yes", "PRG-RAM 0->8 KiB", ...;
// a sentence's words take " -> ".
std::string DifferenceText(const FieldDifference& difference, std::string_view arrow = "->");

// Which of the file's digests found the game.
enum class FoundBy {
    nothing,
    declaredData,  // the data the header declares, all of the file's or followed by more
    wholeData,     // everything after the header, which is not what the header declares
    prgAndChr,     // the PRG and CHR ROM alone
    headerless,    // the whole file, which has no header
};

// A value for each field; nothing where there is none to compare.
using FieldValues = std::array<std::optional<std::uint64_t>, comparedFieldCount>;

struct CheckResult {
    Verdict verdict = Verdict::unknown;
    const GameEntry* entry = nullptr;
    // What the game has in each field (EntryValues), worked out once when it
    // is found, for the comparison and for every fix made from this check.
    FieldValues game{};
    FoundBy foundBy = FoundBy::nothing;
    // The first 16 bytes of the file, which for a headerless ROM are data.
    HeaderBytes header{};
    // The CRC-32 of everything after those 16 bytes: with `header`, what a
    // fix script's EXPECT finds in the file it was made from.
    std::uint32_t dataCrc32 = 0;
    // The file's length, and how many of its bytes follow the data its header
    // declares (trainer, PRG and CHR ROM): trailing junk or an overdump where
    // the game was found by that data, which a trim would cut. Misc ROMs an
    // NES 2.0 header counts are among them; 0 for a headerless ROM.
    std::uint64_t fileSize = 0;
    std::uint64_t trailing = 0;
    // The file does not start with "NES" and 1A, yet what follows its first
    // 16 bytes is a game's: the header is there, its signature damaged.
    bool damagedSignature = false;
    // How the header was read: an NES 2.0 header is compared in every field,
    // any other in the fields iNES holds.
    HeaderVersion version = HeaderVersion::ines;
    std::vector<FieldDifference> differences;
    // For a header that is not NES 2.0: what NES 2.0 would add ("submapper 1").
    std::vector<std::string> nes20WouldAdd;
    // How the game was found when not plainly, what in the header is junk,
    // why a ROM is unknown, and the reason of an error.
    std::vector<std::string> remarks;
    // The file as the check's open found it; for an error, as the system saw
    // it then, and nothing when it could not be looked at.
    std::optional<FileStamp> stamp;
    // Its owner, group, permissions and links as the check's open found
    // them, for a fix that would put a new file in its place.
    std::optional<FileStatus> status;
};

// Every difference as the report names it: a damaged signature first
// ("signature 58 45 53 1A->4E 45 53 1A"), then the fields.
std::vector<std::string> DifferenceTexts(const CheckResult& result);

// What the header holds in each field, read as `version`: the fields only
// NES 2.0 has are nothing in any other.
FieldValues HeaderValues(const HeaderBytes& header, HeaderVersion version);

// What the game has in each field. Nothing for a mirroring code the mapper
// has no meaning for, and for the Vs. and extended console fields of a game
// of another console type.
FieldValues EntryValues(const GameEntry& entry);

// The fields in which `header`, read as `version`, is not the game; an iNES
// header is compared only in the sizes it can count.
std::vector<FieldDifference> HeaderDifferences(const GameEntry& entry, const HeaderBytes& header,
                                               HeaderVersion version);

// What the game needs to run that an iNES header cannot say: a mapper above
// 255, a submapper, a console type of its own, a timing other than the NTSC
// or PAL of the TV-system bit, a ROM size that is no count of units an iNES
// header holds ("mapper 268", "PRG ROM 24 KiB").
std::vector<std::string> InesCannotSay(const GameEntry& entry);

// What NES 2.0 would add to an iNES header: what iNES cannot say, and the
// sizes and devices an iNES reader cannot know ("submapper 1", "misc ROM 8
// KiB"). The RAM an iNES reader assumes (8 KiB PRG-RAM, 8 KiB CHR-RAM without
// CHR ROM) and standard controllers go unsaid, and so do the `leftOut`
// fields, which the header will not hold.
std::vector<std::string> Nes20WouldAdd(const GameEntry& entry,
                                       std::span<const ComparedField> leftOut = {});

// Why no NES 2.0 header holds the game's fields; "" when one can.
std::string Nes20CannotHold(const GameEntry& entry);

// `header` without the TV-system bit where it is read as iNES: that bit is a
// field there, while CLEAN clears it with the rest of bytes 8 to 15.
HeaderBytes WithoutInesTvSystem(HeaderBytes header, HeaderVersion version);

// The text some tools wrote from byte 7 on ("DiskDude!"): bytes 7 to 10 at
// least, all printable, in a header that is no NES 2.0 one; "" for none.
std::string TextFromByte7(const HeaderBytes& header, HeaderVersion version);

// Looks the digests up and compares the header with the game found. A file
// without the signature is a game's with a damaged signature when the data
// after its first 16 bytes is one, else a headerless game's when its whole
// content is one, else no ROM.
CheckResult CheckHashes(const GameDatabase& database, const RomHashes& hashes);

// Hashes the file and checks it; a file that cannot be read or is no ROM is
// the error verdict with the reason as its remark. Read on `files`.
CheckResult CheckRomFile(const GameDatabase& database, const std::string& path,
                         FileSystem& files = SystemFiles());

}  // namespace ombrix
