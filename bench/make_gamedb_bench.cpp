// Writes the files of the database benchmarks: an NES 2.0 database of
// ENTRIES games in the real layout, and ROMS generated ROM files (256 KiB PRG
// and 256 KiB CHR unless PRG_KIB and CHR_KIB say) whose games are the
// database's first ROMS; ROMs beyond ENTRIES are unknown to it.
// Usage: make_gamedb_bench DIR ENTRIES ROMS [PRG_KIB CHR_KIB]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "gamedb/data_hash.h"
#include "tests/support/temp_dir.h"

namespace {

std::vector<std::uint8_t> Pattern(std::uint32_t seed, std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    std::uint32_t x = seed | 1;
    for (std::uint8_t& byte : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        byte = static_cast<std::uint8_t>(x >> 24);
    }
    return bytes;
}

std::string Area(const char* element, const ombrix::RomDigest& digest, bool sum16) {
    char crc[9];
    std::snprintf(crc, sizeof crc, "%08X", digest.crc32);
    std::string line = std::string("\t\t<") + element + " size=\"" + std::to_string(digest.size) +
                       "\" crc32=\"" + crc + "\" sha1=\"" + ombrix::Sha1Text(digest.sha1) + "\"";
    return line + (sum16 ? " sum16=\"1D0F\"" : "") + " />\r\n";
}

ombrix::RomDigest Digest(const std::vector<std::uint8_t>& bytes) {
    ombrix::DataHash hash;
    hash.Update(bytes);
    return hash.Digest();
}

// The database's game `i`. A game without a ROM file gets the sizes a real
// game has; only the hashes are made up then.
std::string GameXml(int i, int mapper, const std::vector<std::uint8_t>& prg,
                    const std::vector<std::uint8_t>& chr, bool hasFile) {
    ombrix::DataHash rom;
    rom.Update(prg);
    rom.Update(chr);
    ombrix::RomDigest prgDigest = Digest(prg);
    ombrix::RomDigest chrDigest = Digest(chr);
    ombrix::RomDigest romDigest = rom.Digest();
    if (!hasFile) {
        prgDigest.size = 131072;
        chrDigest.size = 131072;
        romDigest.size = 262144;
    }
    std::string xml = "\t<game><!-- Licensed North America\\Generated Game " + std::to_string(i) +
                      " (USA) (Rev " + std::to_string(i % 3) + ").nes -->\r\n";
    xml += Area("prgrom", prgDigest, true);
    if (chrDigest.size > 0) {
        xml += Area("chrrom", chrDigest, true);
    }
    xml += Area("rom", romDigest, false);
    xml += "\t\t<prgnvram size=\"8192\" />\r\n";
    xml += "\t\t<pcb mapper=\"" + std::to_string(mapper) +
           "\" submapper=\"0\" mirroring=\"H\" battery=\"1\" />\r\n";
    xml += "\t\t<console type=\"0\" region=\"0\" />\r\n\t\t<expansion type=\"1\" />\r\n";
    return xml + "\t</game>\r\n";
}

// An iNES file of game `i`; every fourth has the wrong mapper and mirroring,
// as downloads do.
std::string RomFile(int i, int mapper, const std::vector<std::uint8_t>& prg,
                    const std::vector<std::uint8_t>& chr) {
    std::uint8_t flags = i % 4 == 0 ? 0x01 : 0x02;
    int headerMapper = i % 4 == 0 ? 2 : mapper;
    std::string file{'N',
                     'E',
                     'S',
                     '\x1a',
                     static_cast<char>(prg.size() / (16 * 1024)),
                     static_cast<char>(chr.size() / (8 * 1024)),
                     static_cast<char>((headerMapper & 0xF) << 4 | flags),
                     static_cast<char>(headerMapper & 0xF0)};
    file.resize(16);
    file.append(prg.begin(), prg.end());
    file.append(chr.begin(), chr.end());
    return file;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 6) {
        std::fputs("usage: make_gamedb_bench DIR ENTRIES ROMS [PRG_KIB CHR_KIB]\n", stderr);
        return 2;
    }
    std::string dir = argv[1];
    int entries = std::atoi(argv[2]);
    int roms = std::atoi(argv[3]);
    int prgKib = argc == 6 ? std::atoi(argv[4]) : 256;
    int chrKib = argc == 6 ? std::atoi(argv[5]) : 256;
    // The header counts PRG ROM in 16 KiB units and CHR ROM in 8 KiB, up to 255 of each.
    if (prgKib <= 0 || prgKib % 16 != 0 || prgKib / 16 > 255 || chrKib < 0 || chrKib % 8 != 0 ||
        chrKib / 8 > 255) {
        std::fputs(
            "make_gamedb_bench: PRG_KIB must be 16 to 4080 in steps of 16, CHR_KIB 0 to "
            "2040 in steps of 8\n",
            stderr);
        return 2;
    }
    std::filesystem::create_directories(dir + "/roms");
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<nes20db date=\"2026-12-22\">\r\n";
    for (int i = 0; i < std::max(entries, roms); ++i) {
        bool hasFile = i < roms;
        std::vector<std::uint8_t> prg = Pattern(static_cast<std::uint32_t>(2 * i + 1),
                                                hasFile ? std::size_t(prgKib) * 1024 : 64);
        std::vector<std::uint8_t> chr = Pattern(static_cast<std::uint32_t>(2 * i + 2),
                                                hasFile ? std::size_t(chrKib) * 1024 : 64);
        int mapper = i % 7 == 0 ? 1 : 4;
        if (i < entries) {
            xml += GameXml(i, mapper, prg, chr, hasFile);
        }
        if (hasFile) {
            char name[64];
            std::snprintf(name, sizeof name, "/roms/Game %05d.nes", i);
            ombrix::testing::WriteFileBytes(dir + name, RomFile(i, mapper, prg, chr));
        }
    }
    xml += "</nes20db>\r\n";
    ombrix::testing::WriteFileBytes(dir + "/nes20db.xml", xml);
    std::printf("%s/nes20db.xml: %d games, %zu bytes; %d ROMs in %s/roms\n", dir.c_str(), entries,
                xml.size(), roms, dir.c_str());
    return 0;
}
