// Writes the files of the database benchmarks: an NES 2.0 database of
// ENTRIES games in the real layout, and ROMS generated ROM files of 512 KiB
// (256 KiB PRG, 256 KiB CHR) whose games are the database's first ROMS.
// Usage: make_gamedb_bench DIR ENTRIES ROMS
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "gamedb/data_hash.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr std::size_t prgSize = 256 * 1024;
constexpr std::size_t chrSize = 256 * 1024;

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

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: make_gamedb_bench DIR ENTRIES ROMS\n", stderr);
        return 2;
    }
    std::string dir = argv[1];
    int entries = std::atoi(argv[2]);
    int roms = std::atoi(argv[3]);
    std::filesystem::create_directories(dir + "/roms");
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<nes20db date=\"2026-12-22\">\r\n";
    for (int i = 0; i < entries; ++i) {
        std::vector<std::uint8_t> prg =
            Pattern(static_cast<std::uint32_t>(2 * i + 1), i < roms ? prgSize : 64);
        std::vector<std::uint8_t> chr =
            Pattern(static_cast<std::uint32_t>(2 * i + 2), i < roms ? chrSize : 64);
        ombrix::DataHash rom;
        rom.Update(prg);
        rom.Update(chr);
        ombrix::RomDigest prgDigest = Digest(prg);
        ombrix::RomDigest chrDigest = Digest(chr);
        ombrix::RomDigest romDigest = rom.Digest();
        if (i >= roms) {
            // Sizes as a real game has them; only the hashes are made up.
            prgDigest.size = 131072;
            chrDigest.size = 131072;
            romDigest.size = 262144;
        }
        int mapper = i % 7 == 0 ? 1 : 4;
        xml += "\t<game><!-- Licensed North America\\Generated Game " + std::to_string(i) +
               " (USA) (Rev " + std::to_string(i % 3) + ").nes -->\r\n";
        xml += Area("prgrom", prgDigest, true) + Area("chrrom", chrDigest, true);
        xml += Area("rom", romDigest, false);
        xml += "\t\t<prgnvram size=\"8192\" />\r\n";
        xml += "\t\t<pcb mapper=\"" + std::to_string(mapper) +
               "\" submapper=\"0\" mirroring=\"H\" battery=\"1\" />\r\n";
        xml += "\t\t<console type=\"0\" region=\"0\" />\r\n\t\t<expansion type=\"1\" />\r\n";
        xml += "\t</game>\r\n";
        if (i < roms) {
            // Every fourth ROM has the wrong mapper and mirroring, as downloads do.
            std::uint8_t flags = i % 4 == 0 ? 0x01 : 0x02;
            int headerMapper = i % 4 == 0 ? 2 : mapper;
            std::vector<std::uint8_t> file{
                0x4E,
                0x45,
                0x53,
                0x1A,
                16,
                32,
                static_cast<std::uint8_t>((headerMapper & 0xF) << 4 | flags),
                static_cast<std::uint8_t>(headerMapper & 0xF0)};
            file.resize(16);
            file.insert(file.end(), prg.begin(), prg.end());
            file.insert(file.end(), chr.begin(), chr.end());
            char name[64];
            std::snprintf(name, sizeof name, "/roms/Game %05d.nes", i);
            ombrix::testing::WriteFileBytes(
                dir + name, {reinterpret_cast<const char*>(file.data()), file.size()});
        }
    }
    xml += "</nes20db>\r\n";
    ombrix::testing::WriteFileBytes(dir + "/nes20db.xml", xml);
    std::printf("%s/nes20db.xml: %d games, %zu bytes; %d ROMs in %s/roms\n", dir.c_str(), entries,
                xml.size(), roms, dir.c_str());
    return 0;
}
