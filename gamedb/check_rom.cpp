#include "gamedb/check_rom.h"

#include <algorithm>
#include <bit>
#include <span>
#include <tuple>

#include "core/character_class.h"
#include "core/file_stamp.h"
#include "core/header_bytes.h"
#include "core/hex_bytes.h"
#include "core/ines_signature.h"
#include "core/nes20_names.h"
#include "core/saturating.h"
#include "core/size_against_header.h"
#include "gamedb/mirroring_bits.h"

namespace ombrix {
namespace {

constexpr std::uint64_t maxInesCount = FieldLimit(HeaderField::prgRom, HeaderVersion::ines);
constexpr std::uint64_t maxNes20Count = LargestRomCount(HeaderField::prgRom, HeaderVersion::nes20);
constexpr std::uint64_t maxNes20Mapper = FieldLimit(HeaderField::mapper, HeaderVersion::nes20);
// The timings an iNES header's TV-system bit says: 0 NTSC, 1 PAL.
constexpr std::uint64_t inesTimings = FieldLimit(HeaderField::inesTvSystem, HeaderVersion::ines);

std::size_t Index(ComparedField field) {
    return static_cast<std::size_t>(field);
}

// A ROM size as an iNES count, when it is a whole number of units that fits.
std::optional<std::uint64_t> Count(std::uint64_t size, std::uint64_t unit) {
    // With a unit of 8 KiB, 24 KiB gives 3, while 2 MiB would be 256 units, one more than a byte
    // holds, and gives nothing. A size of 0 is a valid count of 0.
    if (size % unit != 0 || size / unit > maxInesCount) {
        return std::nullopt;
    }
    return size / unit;
}

// A count of units, or 2 to the power E times 1, 3, 5 or 7.
bool Nes20HoldsRomSize(std::uint64_t size, std::uint64_t unit) {
    if (size % unit == 0 && size / unit <= maxNes20Count) {
        return true;
    }
    // Shifting out the trailing zero bits leaves the odd factor, so "at most 7" means 1, 3, 5 or
    // 7: 40 KiB is 5 times 2 to the power 13 and leaves 5. A size of 0 has returned above as a
    // whole count, which matters because the shift would then be by 64 bits, undefined for this
    // type.
    std::uint64_t odd = size >> std::countr_zero(size);
    return odd <= 7;
}

// 0, or a power of two from 128 bytes to 64 << 15.
bool Nes20HoldsRamSize(std::uint64_t size) {
    // 8 KiB is 64 << 7 and passes; 6 KiB lies in the range but has two bits set and fails.
    return size == 0 || (std::has_single_bit(size) && size >= RamSize(1) && size <= RamSize(15));
}

std::string TimingText(const GameEntry& entry) {
    return "timing " +
           ShortValueText(ComparedField::timing, static_cast<std::uint64_t>(entry.region));
}

// Type 1 is spelled out with its PPU and hardware, which only that type has. Other types, 2
// included, are looked up by their own number among the names of the extended console types.
std::string ConsoleText(const GameEntry& entry) {
    auto number = [](int value) { return static_cast<std::uint32_t>(value); };
    if (entry.consoleType == 1) {
        return "Vs. System (PPU " + Nes20ValueText(HeaderField::vsPpu, number(entry.vsPpu)) +
               ", hardware " + Nes20ValueText(HeaderField::vsHardware, number(entry.vsHardware)) +
               ")";
    }
    return Nes20ValueText(HeaderField::extendedConsoleType, number(entry.consoleType));
}

// An iNES header is compared in its own fields, and in the sizes it can
// count; what it cannot say goes into the note of what NES 2.0 would add.
// Its TV-system bit is its timing, NTSC or PAL; an archaic header's byte 9
// may be anything.
std::vector<FieldDifference> Differences(const GameEntry& entry, const FieldValues& game,
                                         const HeaderBytes& bytes, HeaderVersion version) {
    FieldValues header = HeaderValues(bytes, version);
    FieldValues database = game;
    if (version == HeaderVersion::ines) {
        header[Index(ComparedField::timing)] =
            FieldValue(bytes, HeaderField::inesTvSystem, HeaderVersion::ines);
        if (static_cast<std::uint64_t>(entry.region) > inesTimings) {
            database[Index(ComparedField::timing)].reset();
        }
    }
    if (version != HeaderVersion::nes20) {
        if (!Count(entry.prg.size, prgRomUnit)) {
            database[Index(ComparedField::prg)].reset();
        }
        if (entry.chr && !Count(entry.chr->size, chrRomUnit)) {
            database[Index(ComparedField::chr)].reset();
        }
    }
    std::vector<FieldDifference> differences;
    for (std::size_t i = 0; i < comparedFieldCount; ++i) {
        if (header[i] && database[i] && *header[i] != *database[i]) {
            differences.push_back({static_cast<ComparedField>(i), *header[i], *database[i]});
        }
    }
    return differences;
}

// The games whose PRG and CHR ROM both have the file's digests, in file order.
std::vector<const GameEntry*> GamesWithPrgAndChr(const GameDatabase& database,
                                                 const RomHashes& hashes) {
    if (!hashes.prg) {
        return {};
    }
    std::vector<const GameEntry*> games = database.FindPrg(*hashes.prg);
    // The PRG ROM is matched by its SHA-1 too; the CHR ROM by its size and CRC-32.
    std::erase_if(games, [&](const GameEntry* game) {
        return game->chr ? game->chr->size != hashes.chrSize || game->chr->crc32 != hashes.chrCrc32
                         : hashes.chrSize.has_value();
    });
    return games;
}

// The one game whose PRG and CHR ROM both have the file's digests.
const GameEntry* FindByPrgAndChr(const GameDatabase& database, const RomHashes& hashes,
                                 std::vector<std::string>& remarks) {
    std::vector<const GameEntry*> games = GamesWithPrgAndChr(database, hashes);
    if (games.size() > 1) {
        remarks.push_back(std::to_string(games.size()) +
                          " games have this PRG and CHR ROM, and none has all of the file's data");
        return nullptr;
    }
    return games.empty() ? nullptr : games.front();
}

// `text` and "B" (line 20), a few named.
std::string NamedGames(std::string text, const std::vector<const GameEntry*>& rivals) {
    constexpr std::size_t named = 3;
    for (std::size_t i = 0; i < rivals.size() && i < named; ++i) {
        text += (i == 0 ? "\"" : ", \"") + DisplayName(*rivals[i]) + "\" (line " +
                std::to_string(rivals[i]->line) + ")";
    }
    if (rivals.size() > named) {
        text += " and " + std::to_string(rivals.size() - named) + " more";
    }
    return text;
}

std::string RivalsText(const std::vector<const GameEntry*>& rivals) {
    return NamedGames("the database has this data with other fields as ", rivals);
}

// The other games with the PRG and CHR ROM of a file found by the data its
// header declares whose misc ROMs would fit in the bytes that follow it: a
// dump of one of them, those bytes damaged, is as likely as the game found.
std::vector<const GameEntry*> MiscRomRivals(const GameDatabase& database, const RomHashes& hashes,
                                            const CheckResult& result) {
    if (result.foundBy != FoundBy::declaredData || !hashes.declared) {
        return {};
    }
    std::uint64_t rest = hashes.fileSize - headerSize - hashes.declared->size;
    std::vector<const GameEntry*> games = GamesWithPrgAndChr(database, hashes);
    std::erase_if(games, [&](const GameEntry* game) {
        return game == result.entry || !game->misc || game->misc->size > rest;
    });
    return games;
}

// The data after the first 16 bytes looked up: all of it, the part the
// header declares, or its PRG and CHR ROM alone. All of it comes first: a
// dump with misc ROMs holds the data of the release it shares its PRG and
// CHR ROM with, followed by more of its own.
void FindGame(const GameDatabase& database, const RomHashes& hashes, CheckResult& result) {
    bool declaredIsWhole = hashes.declared == hashes.whole;
    if ((result.entry = database.FindRom(hashes.whole))) {
        result.foundBy = declaredIsWhole ? FoundBy::declaredData : FoundBy::wholeData;
    } else if (hashes.declared && !declaredIsWhole &&
               (result.entry = database.FindRom(*hashes.declared))) {
        result.foundBy = FoundBy::declaredData;
        std::uint64_t rest = hashes.fileSize - headerSize - hashes.declared->size;
        if (rest > 0) {
            result.remarks.push_back(std::to_string(rest) +
                                     " bytes follow the data the header declares");
        }
    } else if ((result.entry = FindByPrgAndChr(database, hashes, result.remarks))) {
        result.foundBy = FoundBy::prgAndChr;
        result.remarks.push_back(
            "found by its PRG and CHR ROM; the rest of its data is not the "
            "database's");
    }
}

// Why a file with the signature is no game the database knows, where its
// size tells: shorter or longer than its header says, or data that is no
// whole number of 8 KiB banks where the header declares whole ones. An NES
// 2.0 header with miscellaneous ROMs declares no end.
std::vector<std::string> SizeReasons(const RomHashes& hashes) {
    constexpr std::uint64_t bank = chrRomUnit;
    DeclaredSizes declared = DeclaredSizesOf(hashes.header);
    std::uint64_t trainer = declared.trainer ? trainerSize : 0;
    std::uint64_t romData = SaturatingSum(declared.prg, declared.chr);
    std::uint64_t expected = SaturatingSum(romData, trainer);
    std::uint64_t data = hashes.fileSize - headerSize;
    bool miscRoms = HasNes20Marker(hashes.header) &&
                    FieldValue(hashes.header, HeaderField::miscRoms, HeaderVersion::nes20) != 0;
    std::vector<std::string> reasons;
    if (std::string size = SizeAgainstHeader(data, expected);
        !size.empty() && (data < expected || !miscRoms)) {
        reasons.push_back(size);
    }
    std::uint64_t dataAfterTrainer = data - std::min(data, trainer);
    if (!miscRoms && romData % bank == 0 && dataAfterTrainer % bank != 0) {
        reasons.push_back("data is not whole 8 KiB units");
    }
    return reasons;
}

std::string Characters(std::span<const std::uint8_t> bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// What in a header is no field, which CLEAN clears: text from byte 7 on,
// else whatever a header not marked NES 2.0 holds in bytes 8 to 15 ("junk in
// bytes 8 to 15: 69 73 6B 44 75 64 65 21 ("iskDude!")") but the TV-system
// bit of an iNES header. "" for nothing.
std::string JunkNote(HeaderBytes header, HeaderVersion version) {
    if (std::string text = TextFromByte7(header, version); !text.empty()) {
        return "byte 7 holds text (\"" + text + "\"), so its high nibble is not a mapper";
    }
    if (HasNes20Marker(header)) {
        return "";
    }
    header = WithoutInesTvSystem(header, version);
    std::size_t first = tailOffset;
    while (first < headerSize && header[first] == 0) {
        ++first;
    }
    if (first == headerSize) {
        return "";
    }
    std::size_t last = headerSize - 1;
    while (header[last] == 0) {
        --last;
    }
    std::span<const std::uint8_t> junk = std::span(header).subspan(first, last + 1 - first);
    std::string note =
        first == last ? "junk in byte " + std::to_string(first)
                      : "junk in bytes " + std::to_string(first) + " to " + std::to_string(last);
    note += ": " + HexBytes(junk, " ");
    if (std::all_of(junk.begin(), junk.end(), IsPrintableAscii)) {
        note += " (\"" + Characters(junk) + "\")";
    }
    return note;
}

}  // namespace

std::vector<std::string> Nes20WouldAdd(const GameEntry& entry,
                                       std::span<const ComparedField> leftOut) {
    auto added = [&](ComparedField field) {
        return std::find(leftOut.begin(), leftOut.end(), field) == leftOut.end();
    };
    std::vector<std::string> adds = InesCannotSay(entry);
    // Few readers look at the iNES TV-system bit.
    if (entry.region != 0 && static_cast<std::uint64_t>(entry.region) <= inesTimings &&
        added(ComparedField::timing)) {
        adds.push_back(TimingText(entry));
    }
    if (entry.misc && added(ComparedField::miscRoms)) {
        adds.push_back("misc ROM " + SizeText(entry.misc->size));
    }
    bool defaultChrRam = !entry.chr && entry.chrRam == inesRamUnit;
    for (auto [size, name, assumed, field] :
         {std::tuple{entry.prgRam, "PRG-RAM", entry.prgRam == inesRamUnit, ComparedField::prgRam},
          {entry.prgNvram, "PRG-NVRAM", entry.prgNvram == inesRamUnit && entry.battery,
           ComparedField::prgNvram},
          {entry.chrRam, "CHR-RAM", defaultChrRam, ComparedField::chrRam},
          {entry.chrNvram, "CHR-NVRAM", false, ComparedField::chrNvram}}) {
        if (size != 0 && !assumed && added(field)) {
            adds.push_back(std::string(name) + " " + SizeText(size));
        }
    }
    constexpr int standardControllers = 1;
    if (entry.expansion > standardControllers && added(ComparedField::expansionDevice)) {
        adds.push_back("expansion device " +
                       ShortValueText(ComparedField::expansionDevice,
                                      static_cast<std::uint64_t>(entry.expansion)));
    }
    return adds;
}

HeaderBytes WithoutInesTvSystem(HeaderBytes header, HeaderVersion version) {
    if (version == HeaderVersion::ines) {
        SetFieldValue(header, HeaderField::inesTvSystem, 0, version);
    }
    return header;
}

std::string TextFromByte7(const HeaderBytes& header, HeaderVersion version) {
    constexpr std::size_t shortest = 4;
    if (version == HeaderVersion::nes20) {
        return "";
    }
    std::size_t end = flags7Offset;
    while (end < headerSize && IsPrintableAscii(header[end])) {
        ++end;
    }
    if (end - flags7Offset < shortest) {
        return "";
    }
    return Characters(std::span(header).subspan(flags7Offset, end - flags7Offset));
}

std::vector<std::string> DifferenceTexts(const CheckResult& result) {
    std::vector<std::string> texts;
    // The damaged signature is no InesField and so has no entry in the differences; it is put
    // first, as the bytes found and the bytes expected.
    if (result.damagedSignature) {
        texts.push_back("signature " +
                        HexBytes(std::span(result.header).first(inesSignature.size()), " ") + "->" +
                        HexBytes(inesSignature, " "));
    }
    for (const FieldDifference& difference : result.differences) {
        texts.push_back(DifferenceText(difference));
    }
    return texts;
}

std::string DifferenceText(const FieldDifference& difference, std::string_view arrow) {
    const ComparedFieldWords& words = WordsOf(difference.field);
    std::string header = ShortValueText(difference.field, difference.header);
    std::string database = ShortValueText(difference.field, difference.database);
    // A count beside a size would read as two different things.
    if (words.form == ValueForm::romSize &&
        (difference.header % words.unit != 0 || difference.database % words.unit != 0)) {
        header = SizeText(difference.header);
        database = SizeText(difference.database);
    }
    return std::string(words.name) + " " + header + std::string(arrow) + database;
}

FieldValues HeaderValues(const HeaderBytes& header, HeaderVersion version) {
    // Anything but NES 2.0 is read as iNES: the fields of an archaic header's
    // bytes 7 to 15 are as good as the check can tell.
    bool nes20 = version == HeaderVersion::nes20;
    HeaderFields fields(header, nes20 ? HeaderVersion::nes20 : HeaderVersion::ines);
    FieldValues values;
    auto set = [&](ComparedField field, std::uint64_t value) { values[Index(field)] = value; };
    set(ComparedField::mapper, fields[HeaderField::mapper]);
    set(ComparedField::prg, PrgRomSize(header, nes20 ? version : HeaderVersion::ines));
    set(ComparedField::chr, ChrRomSize(header, nes20 ? version : HeaderVersion::ines));
    set(ComparedField::mirroring, fields[HeaderField::verticalMirroring]);
    set(ComparedField::battery, fields[HeaderField::battery]);
    set(ComparedField::trainer, fields[HeaderField::trainer]);
    set(ComparedField::fourScreen, fields[HeaderField::fourScreen]);
    if (!nes20) {
        return values;
    }
    set(ComparedField::submapper, fields[HeaderField::submapper]);
    set(ComparedField::prgRam, RamSize(fields[HeaderField::prgRamShift]));
    set(ComparedField::prgNvram, RamSize(fields[HeaderField::prgNvramShift]));
    set(ComparedField::chrRam, RamSize(fields[HeaderField::chrRamShift]));
    set(ComparedField::chrNvram, RamSize(fields[HeaderField::chrNvramShift]));
    set(ComparedField::consoleType, fields[HeaderField::consoleType]);
    set(ComparedField::extendedConsoleType, fields[HeaderField::extendedConsoleType]);
    set(ComparedField::vsPpu, fields[HeaderField::vsPpu]);
    set(ComparedField::vsHardware, fields[HeaderField::vsHardware]);
    set(ComparedField::timing, fields[HeaderField::timing]);
    set(ComparedField::miscRoms, fields[HeaderField::miscRoms]);
    set(ComparedField::expansionDevice, fields[HeaderField::expansionDevice]);
    return values;
}

FieldValues EntryValues(const GameEntry& entry) {
    FieldValues values;
    auto set = [&](ComparedField field, std::uint64_t value) { values[Index(field)] = value; };
    auto number = [](int value) { return static_cast<std::uint64_t>(value); };
    set(ComparedField::mapper, number(entry.mapper));
    set(ComparedField::prg, entry.prg.size);
    set(ComparedField::chr, entry.chr ? entry.chr->size : 0);
    if (std::optional<MirroringBits> bits = MirroringBitsOf(entry.mirroring, entry.mapper)) {
        set(ComparedField::mirroring, bits->vertical);
        set(ComparedField::fourScreen, bits->fourScreen);
    }
    set(ComparedField::battery, entry.battery);
    set(ComparedField::trainer, entry.trainer.has_value());
    set(ComparedField::submapper, number(entry.submapper));
    set(ComparedField::prgRam, entry.prgRam);
    set(ComparedField::prgNvram, entry.prgNvram);
    set(ComparedField::chrRam, entry.chrRam);
    set(ComparedField::chrNvram, entry.chrNvram);
    // Types from 3 up are byte 7's 3 and the extended type in byte 13.
    constexpr int extended = 3;
    set(ComparedField::consoleType, number(std::min(entry.consoleType, extended)));
    if (entry.consoleType >= extended) {
        set(ComparedField::extendedConsoleType, number(entry.consoleType));
    }
    if (entry.consoleType == 1) {
        set(ComparedField::vsPpu, number(entry.vsPpu));
        set(ComparedField::vsHardware, number(entry.vsHardware));
    }
    set(ComparedField::timing, number(entry.region));
    set(ComparedField::miscRoms, number(entry.miscCount));
    set(ComparedField::expansionDevice, number(entry.expansion));
    return values;
}

std::vector<FieldDifference> HeaderDifferences(const GameEntry& entry, const HeaderBytes& header,
                                               HeaderVersion version) {
    return Differences(entry, EntryValues(entry), header, version);
}

std::vector<std::string> InesCannotSay(const GameEntry& entry) {
    std::vector<std::string> needs;
    if (entry.mapper > static_cast<int>(maxInesCount)) {
        needs.push_back("mapper " + std::to_string(entry.mapper));
    }
    if (entry.submapper != 0) {
        needs.push_back("submapper " + std::to_string(entry.submapper));
    }
    if (!Count(entry.prg.size, prgRomUnit)) {
        needs.push_back("PRG ROM " + SizeText(entry.prg.size));
    }
    if (entry.chr && !Count(entry.chr->size, chrRomUnit)) {
        needs.push_back("CHR ROM " + SizeText(entry.chr->size));
    }
    if (entry.consoleType != 0) {
        needs.push_back(ConsoleText(entry));
    }
    if (static_cast<std::uint64_t>(entry.region) > inesTimings) {
        needs.push_back(TimingText(entry));
    }
    return needs;
}

// Returns the first obstacle found as a text for the user, or "" when the entry passes every test.
// The order decides which one is named when there are several.
std::string Nes20CannotHold(const GameEntry& entry) {
    if (entry.mapper > static_cast<int>(maxNes20Mapper)) {
        return "mapper " + std::to_string(entry.mapper) + " is beyond what a header holds";
    }
    if (!Nes20HoldsRomSize(entry.prg.size, prgRomUnit)) {
        return "a PRG ROM of " + SizeText(entry.prg.size) + " is no size a header holds";
    }
    if (entry.chr && !Nes20HoldsRomSize(entry.chr->size, chrRomUnit)) {
        return "a CHR ROM of " + SizeText(entry.chr->size) + " is no size a header holds";
    }
    // Without header bits for the mirroring code there would be nothing to write into the header,
    // so this counts as an obstacle as well.
    if (!MirroringBitsOf(entry.mirroring, entry.mapper)) {
        return std::string("the database's mirroring code ") + entry.mirroring +
               " means nothing for mapper " + std::to_string(entry.mapper);
    }
    for (auto [size, name] : {std::pair{entry.prgRam, "PRG-RAM"},
                              {entry.prgNvram, "PRG-NVRAM"},
                              {entry.chrRam, "CHR-RAM"},
                              {entry.chrNvram, "CHR-NVRAM"}}) {
        if (!Nes20HoldsRamSize(size)) {
            return std::string("a ") + name + " of " + SizeText(size) +
                   " is no size a header holds";
        }
    }
    return "";
}

namespace {

// The bytes after the trainer, PRG and CHR ROM the header declares.
std::uint64_t TrailingBytes(const RomHashes& hashes) {
    DeclaredSizes declared = DeclaredSizesOf(hashes.header);
    std::uint64_t expected = SaturatingSum(SaturatingSum(declared.prg, declared.chr),
                                           declared.trainer ? trainerSize : 0);
    std::uint64_t data = hashes.fileSize - headerSize;
    return data > expected ? data - expected : 0;
}

}  // namespace

CheckResult CheckHashes(const GameDatabase& database, const RomHashes& hashes) {
    CheckResult result;
    result.header = hashes.header;
    result.dataCrc32 = hashes.dataCrc32;
    result.fileSize = hashes.fileSize;
    bool signedFile = StartsWithInesSignature(hashes.header);
    FindGame(database, hashes, result);
    if (result.entry == nullptr && hashes.headerless &&
        (result.entry = database.FindRom(*hashes.headerless))) {
        result.foundBy = FoundBy::headerless;
        result.remarks.clear();
    }
    if (result.entry == nullptr) {
        if (!signedFile) {
            result.verdict = Verdict::error;
            result.remarks = {"not an iNES file: it does not start with \"NES\" and 1A"};
            return result;
        }
        result.verdict = Verdict::unknown;
        result.trailing = TrailingBytes(hashes);
        std::vector<std::string> reasons = SizeReasons(hashes);
        result.remarks.insert(result.remarks.end(), reasons.begin(), reasons.end());
        return result;
    }
    result.game = EntryValues(*result.entry);
    bool headerless = result.foundBy == FoundBy::headerless;
    result.trailing = headerless ? 0 : TrailingBytes(hashes);
    result.damagedSignature = !signedFile && !headerless;
    if (std::vector<const GameEntry*> rivals = database.Rivals(*result.entry); !rivals.empty()) {
        result.verdict = Verdict::ambiguous;
        result.remarks.push_back(RivalsText(rivals));
        return result;
    }
    if (std::vector<const GameEntry*> rivals = MiscRomRivals(database, hashes, result);
        !rivals.empty()) {
        result.verdict = Verdict::ambiguous;
        result.remarks.push_back(NamedGames("they may be the misc ROMs of ", rivals));
        return result;
    }
    if (headerless) {
        result.verdict = Verdict::headerless;
        return result;
    }
    result.version = VersionOf(hashes.header, hashes.fileSize);
    result.differences = Differences(*result.entry, result.game, hashes.header, result.version);
    result.verdict =
        result.differences.empty() && !result.damagedSignature ? Verdict::match : Verdict::differs;
    if (result.version != HeaderVersion::nes20) {
        result.nes20WouldAdd = Nes20WouldAdd(*result.entry);
    }
    if (std::string junk = JunkNote(hashes.header, result.version); !junk.empty()) {
        result.remarks.push_back(junk);
    }
    return result;
}

CheckResult CheckRomFile(const GameDatabase& database, const std::string& path, FileSystem& files) {
    try {
        RomHashes hashes = HashRomFile(path, files);
        CheckResult result = CheckHashes(database, hashes);
        result.stamp = hashes.stamp;
        result.status = hashes.status;
        return result;
    } catch (const FileError& failure) {
        CheckResult result;
        result.verdict = Verdict::error;
        result.remarks.push_back(failure.reason());
        // A file that is there yet no ROM: a later look tells a change of it too.
        result.stamp = StampOf(path);
        return result;
    }
}

}  // namespace ombrix
