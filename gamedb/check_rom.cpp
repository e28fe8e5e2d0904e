#include "gamedb/check_rom.h"

#include <optional>
#include <tuple>

#include "core/header_bytes.h"
#include "gamedb/ines_fields.h"

namespace ombrix {
namespace {

constexpr int maxCount = 255;

std::string ValueText(const InesFieldWords& words, int value) {
    if (words.shortOff == nullptr) {
        return std::to_string(value);
    }
    return value != 0 ? words.shortOn : words.shortOff;
}

std::string SizeText(std::uint64_t bytes) {
    return bytes % 1024 == 0 ? std::to_string(bytes / 1024) + " KiB"
                             : std::to_string(bytes) + " bytes";
}

// A ROM size as an iNES count, when it is a whole number of units that fits.
std::optional<int> Count(std::uint64_t size, std::uint64_t unit) {
    if (size % unit != 0 || size / unit > maxCount) {
        return std::nullopt;
    }
    return static_cast<int>(size / unit);
}

std::string ConsoleText(const GameEntry& entry) {
    constexpr std::array<const char*, 13> names{"",
                                                "Vs. System",
                                                "PlayChoice-10",
                                                "famiclone with decimal mode",
                                                "EPSM or plug-through cartridge",
                                                "VT01",
                                                "VT02",
                                                "VT03",
                                                "VT09",
                                                "VT32",
                                                "VT369",
                                                "UMC UM6578",
                                                "Famicom Network System"};
    if (entry.consoleType == 1) {
        return "Vs. System (PPU " + std::to_string(entry.vsPpu) + ", hardware " +
               std::to_string(entry.vsHardware) + ")";
    }
    if (entry.consoleType > 1 && entry.consoleType < static_cast<int>(names.size())) {
        return names[static_cast<std::size_t>(entry.consoleType)];
    }
    return "console type " + std::to_string(entry.consoleType);
}

// What an iNES 1.0 header cannot say about the game. The RAM an iNES 1.0
// reader assumes (8 KiB PRG-RAM, 8 KiB CHR-RAM without CHR ROM) goes unsaid.
std::vector<std::string> Nes20Only(const GameEntry& entry) {
    std::vector<std::string> needs;
    if (entry.mapper > maxCount) {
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
    if (entry.misc) {
        needs.push_back("misc ROM " + SizeText(entry.misc->size));
    }
    bool defaultChrRam = !entry.chr && entry.chrRam == inesRamUnit;
    for (auto [size, name, assumed] :
         {std::tuple{entry.prgRam, "PRG-RAM", entry.prgRam == inesRamUnit},
          {entry.prgNvram, "PRG-NVRAM", entry.prgNvram == inesRamUnit && entry.battery},
          {entry.chrRam, "CHR-RAM", defaultChrRam},
          {entry.chrNvram, "CHR-NVRAM", false}}) {
        if (size != 0 && !assumed) {
            needs.push_back(std::string(name) + " " + SizeText(size));
        }
    }
    if (entry.consoleType != 0) {
        needs.push_back(ConsoleText(entry));
    }
    return needs;
}

// Why SET and SAVE cannot give the header the database's fields.
std::string Unwritable(const GameEntry& entry, const HeaderBytes& header) {
    if (entry.mapper > maxCount) {
        return "mapper " + std::to_string(entry.mapper) + " needs an NES 2.0 header";
    }
    if (!Count(entry.prg.size, prgRomUnit)) {
        return "a PRG ROM of " + SizeText(entry.prg.size) + " is no iNES count of 16 KiB";
    }
    if (entry.chr && !Count(entry.chr->size, chrRomUnit)) {
        return "a CHR ROM of " + SizeText(entry.chr->size) + " is no iNES count of 8 KiB";
    }
    if (!MirroringBitsOf(entry.mirroring, entry.mapper)) {
        return std::string("the database's mirroring code ") + entry.mirroring +
               " means nothing for mapper " + std::to_string(entry.mapper);
    }
    // SAVE writes the low half of byte 7 as zero.
    if (HasNes20Marker(header)) {
        return "the header is NES 2.0, and SAVE would clear its NES 2.0 mark in byte 7";
    }
    HeaderFields fields(header, HeaderVersion::ines);
    if ((entry.consoleType == 1 && fields[HeaderField::vsUnisystem] != 0) ||
        (entry.consoleType == 2 && fields[HeaderField::playChoice10] != 0)) {
        return "SAVE would clear the " + ConsoleText(entry) + " flag in byte 7";
    }
    return "";
}

std::vector<FieldDifference> Differences(const GameEntry& entry, const HeaderBytes& bytes) {
    InesFields header = InesFieldsOf(bytes);
    // An NES 2.0 header holds the mapper's high bits in byte 8. The database's
    // mapper is compared whole: an iNES header whose mapper is its low byte
    // runs another board.
    int headerMapper = header.mapper;
    if (HasNes20Marker(bytes)) {
        headerMapper =
            static_cast<int>(FieldValue(bytes, HeaderField::mapper, HeaderVersion::nes20));
    }
    std::vector<FieldDifference> differences;
    auto compare = [&](InesField field, int headerValue, std::optional<int> databaseValue) {
        // A value iNES cannot hold is no difference of the iNES fields: Nes20Only says it.
        if (databaseValue && *databaseValue != headerValue) {
            differences.push_back({field, headerValue, *databaseValue});
        }
    };
    std::optional<MirroringBits> mirroring = MirroringBitsOf(entry.mirroring, entry.mapper);
    compare(InesField::mapper, headerMapper, entry.mapper);
    compare(InesField::prg, header.prg, Count(entry.prg.size, prgRomUnit));
    compare(InesField::chr, header.chr, entry.chr ? Count(entry.chr->size, chrRomUnit) : 0);
    compare(InesField::mirroring, header.vertical,
            mirroring ? std::optional<int>(mirroring->vertical) : std::nullopt);
    compare(InesField::battery, header.battery, entry.battery);
    compare(InesField::trainer, header.trainer, entry.trainer.has_value());
    compare(InesField::fourScreen, header.fourScreen,
            mirroring ? std::optional<int>(mirroring->fourScreen) : std::nullopt);
    return differences;
}

// The one game whose PRG and CHR ROM both have the file's digests.
const GameEntry* FindByPrgAndChr(const GameDatabase& database, const RomHashes& hashes,
                                 std::vector<std::string>& remarks) {
    if (!hashes.prg) {
        return nullptr;
    }
    std::vector<const GameEntry*> games = database.FindPrg(*hashes.prg);
    // The PRG ROM is matched by its SHA-1 too; the CHR ROM by its size and CRC-32.
    std::erase_if(games, [&](const GameEntry* game) {
        return game->chr ? game->chr->size != hashes.chrSize || game->chr->crc32 != hashes.chrCrc32
                         : hashes.chrSize.has_value();
    });
    if (games.size() > 1) {
        remarks.push_back(std::to_string(games.size()) +
                          " games have this PRG and CHR ROM, and none has all of the file's data");
        return nullptr;
    }
    return games.empty() ? nullptr : games.front();
}

// "the database has this data with other fields as "B" (line 20)", a few named.
std::string RivalsText(const std::vector<const GameEntry*>& rivals) {
    constexpr std::size_t named = 3;
    std::string text = "the database has this data with other fields as ";
    for (std::size_t i = 0; i < rivals.size() && i < named; ++i) {
        text += (i == 0 ? "\"" : ", \"") + DisplayName(*rivals[i]) + "\" (line " +
                std::to_string(rivals[i]->line) + ")";
    }
    if (rivals.size() > named) {
        text += " and " + std::to_string(rivals.size() - named) + " more";
    }
    return text;
}

}  // namespace

std::string DifferenceText(const FieldDifference& difference) {
    const InesFieldWords& words = WordsOf(difference.field);
    return std::string(words.name) + " " + ValueText(words, difference.header) + "->" +
           ValueText(words, difference.database);
}

CheckResult CheckHashes(const GameDatabase& database, const RomHashes& hashes) {
    CheckResult result;
    result.header = hashes.header;
    result.dataCrc32 = hashes.dataCrc32;
    if (hashes.declared && (result.entry = database.FindRom(*hashes.declared))) {
        result.foundBy = FoundBy::declaredData;
        std::uint64_t rest = hashes.fileSize - headerSize - hashes.declared->size;
        if (rest > 0) {
            result.remarks.push_back(std::to_string(rest) +
                                     " bytes follow the data the header declares");
        }
    } else if ((result.entry = database.FindRom(hashes.whole))) {
        result.foundBy = FoundBy::wholeData;
    } else if ((result.entry = FindByPrgAndChr(database, hashes, result.remarks))) {
        result.foundBy = FoundBy::prgAndChr;
        result.remarks.push_back(
            "found by its PRG and CHR ROM; the rest of its data is not the "
            "database's");
    }
    if (result.entry == nullptr) {
        result.verdict = Verdict::unknown;
        return result;
    }
    if (std::vector<const GameEntry*> rivals = database.Rivals(*result.entry); !rivals.empty()) {
        result.verdict = Verdict::ambiguous;
        result.remarks.push_back(RivalsText(rivals));
        return result;
    }
    result.differences = Differences(*result.entry, hashes.header);
    result.verdict = result.differences.empty() ? Verdict::match : Verdict::differs;
    result.nes20Only = Nes20Only(*result.entry);
    result.unwritable = Unwritable(*result.entry, hashes.header);
    return result;
}

CheckResult CheckRomFile(const GameDatabase& database, const std::string& path) {
    try {
        return CheckHashes(database, HashRomFile(path));
    } catch (const FileError& failure) {
        CheckResult result;
        result.verdict = Verdict::error;
        result.remarks.push_back(failure.reason());
        return result;
    }
}

}  // namespace ombrix
