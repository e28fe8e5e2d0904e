// Arbitrary bytes as an NES 2.0 database. Either the games are read, each
// starting on a line the file has, with warnings that name the file and a line
// of it, or one DatabaseError names the file and a line of it; and a ROM
// checked against what was read gives a verdict.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/scratch_dir.h"
#include "gamedb/check_rom.h"
#include "gamedb/read_game_database.h"

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ombrix::testing::TempDir& dir = ombrix::fuzzing::ScratchDir();
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string path = dir.File("nes20db.xml");
    ombrix::testing::WriteFileBytes(path, text);
    // Line ends as expat counts them: LF, CR LF, or CR alone.
    std::uint64_t lines = 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) {
            ++lines;
        }
    }
    try {
        ombrix::GameDatabase database = ombrix::ReadGameDatabase(path);
        // A warning names the file, and a line of it where it speaks of one game.
        for (const std::string& warning : database.warnings()) {
            Require(warning.compare(0, path.size() + 1, path + ":") == 0);
            std::uint64_t line = std::strtoull(warning.c_str() + path.size() + 1, nullptr, 10);
            Require(warning[path.size() + 1] == ' ' || (line >= 1 && line <= lines));
        }
        for (const ombrix::GameEntry& game : database.entries()) {
            Require(game.line >= 1 && game.line <= lines);
            Require(database.FindRom(game.rom) != nullptr);
        }
        std::string rom = std::string("NES\x1a\x01\x00\x00\x00", 8) + std::string(8 + 16384, '\0');
        ombrix::testing::WriteFileBytes(dir.File("rom.nes"), rom);
        ombrix::CheckResult result = ombrix::CheckRomFile(database, dir.File("rom.nes"));
        Require(result.verdict != ombrix::Verdict::error);
        Require((result.entry == nullptr) == (result.verdict == ombrix::Verdict::unknown));
    } catch (const ombrix::DatabaseError& error) {
        std::string message = error.what();
        std::string prefix = path + ":" + std::to_string(error.line()) + ": ";
        Require(error.line() >= 1 && error.line() <= lines);
        Require(message.size() > prefix.size() && message.compare(0, prefix.size(), prefix) == 0);
    }
    return 0;
}
