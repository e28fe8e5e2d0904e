// Random files and random panels through Save, Clean Header and both: the
// header bytes end up exactly as the fields say, and nothing else in the file
// changes. Seeded, so a failing case number reproduces.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <string_view>

#include "core/failure.h"
#include "core/hex_bytes.h"
#include "core/numeric_value.h"
#include "panel/field_panel.h"
#include "rom/clean_header.h"
#include "rom/write_header.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/temp_dir.h"

namespace ombrix {
namespace {

using testing::ScriptedPrompts;
using testing::TempDir;

constexpr std::uint32_t seed = 20261222;
constexpr int caseCount = 3000;
constexpr std::size_t largestFile = 64 * 1024;

enum class Operation { save, saveAndClean, clean, cleanThenSave, saveThenClean };

struct PanelState {
    std::string prg, chrs, mapper, mapname, romPath;
    bool hm, vm, bat, train, vram;
    bool operator==(const PanelState&) const = default;
};

void PrintTo(const PanelState& state, std::ostream* out) {
    *out << "prg '" << state.prg << "' chrs '" << state.chrs << "' mapper '" << state.mapper
         << "' mapname '" << state.mapname << "' romPath '" << state.romPath << "' hm " << state.hm
         << " vm " << state.vm << " bat " << state.bat << " train " << state.train << " vram "
         << state.vram;
}

PanelState StateOf(const FieldPanel& panel) {
    return {panel.prg(), panel.chrs(), panel.mapper(), panel.mapname(), panel.romPath(),
            panel.hm(),  panel.vm(),   panel.bat(),    panel.train(),   panel.vram()};
}

class RandomCases {
  public:
    std::string FileBytes() {
        // A third of the files are shorter than a header or just past it.
        std::size_t size = Below(3) == 0 ? Below(33) : Below(largestFile + 1);
        std::string bytes = pool_.substr(Below(largestFile + 1), size);
        // A header marked NES 2.0 is written by other rules, tested on their own;
        // both marker bits set make it archaic.
        constexpr std::size_t flags7 = 7;
        if (bytes.size() > flags7 && (bytes[flags7] & 0x0C) == 0x08) {
            bytes[flags7] = static_cast<char>(bytes[flags7] | 0x04);
        }
        return bytes;
    }

    // Texts a user or a script could put into a number field, valid or not.
    std::string FieldText() {
        switch (Below(9)) {
            case 0:
                return std::to_string(Below(256));
            case 1:
                return std::to_string(Below(65));
            case 2:
                // Above 255 or below 0.
                return std::to_string(Below(2) ? 256 + static_cast<int>(Below(5000))
                                               : -1 - static_cast<int>(Below(300)));
            case 3:
                return std::to_string(Below(300)) + ".5";
            case 4:
                return "&h" + std::string(1, "0123456789ABCDEF"[Below(16)]) + "F";
            case 5:
                return " " + std::to_string(Below(100)) + "x";
            case 6:
                return Below(2) ? "" : "abc";
            case 7:
                return Below(2) ? "1E999" : "-1e10";
            default:
                return std::to_string(Below(3000000000u)) + "e" + std::to_string(Below(3));
        }
    }

    void FillPanel(FieldPanel& panel) {
        panel.SetPrg(FieldText());
        panel.SetChrs(FieldText());
        panel.SetMapper(FieldText());
        // Each box on its own, so the pair rule leaves every mirroring combination.
        panel.SetHm(Below(2));
        panel.SetVm(Below(2));
        panel.SetBat(Below(2));
        panel.SetTrain(Below(2));
        panel.SetVram(Below(2));
        if (Below(4) == 0) {
            panel.SetHm(false);
            panel.SetVm(false);
        }
    }

    Operation PickOperation() { return static_cast<Operation>(Below(5)); }
    bool OneIn(std::uint32_t n) { return Below(n) == 0; }

  private:
    std::uint32_t Below(std::uint32_t n) {
        return std::uniform_int_distribution<std::uint32_t>(0, n - 1)(random_);
    }

    std::mt19937 random_{seed};
    // Random bytes made once; each file is a slice of them at a random offset.
    std::string pool_ = [this] {
        std::string bytes(2 * largestFile, '\0');
        for (char& byte : bytes) {
            byte = static_cast<char>(random_());
        }
        return bytes;
    }();
};

// Offsets 4 to 7 as a save writes them, worked out from the iNES layout;
// nothing when a field does not convert.
std::optional<std::array<std::uint8_t, 4>> SavedFields(const PanelState& panel) {
    auto byte = [](const std::string& text) -> std::optional<std::uint8_t> {
        double value = std::nearbyint(NumericValue(text));
        if (value < 0 || value > 255) {
            return std::nullopt;
        }
        return static_cast<std::uint8_t>(value);
    };
    try {
        std::optional<std::uint8_t> prg = byte(panel.prg);
        std::optional<std::uint8_t> chr = byte(panel.chrs);
        double mapper = std::nearbyint(NumericValue(panel.mapper));
        if (!prg || !chr || mapper < -2147483648.0 || mapper > 2147483647.0) {
            return std::nullopt;
        }
        // The mapper digits are the first two of its hexadecimal text, padded to two.
        char hex[16];
        std::snprintf(hex, sizeof hex, "%02" PRIX32,
                      static_cast<std::uint32_t>(static_cast<std::int32_t>(mapper)));
        auto digit = [](char c) { return c <= '9' ? c - '0' : c - 'A' + 10; };
        int flags = !panel.hm && !panel.vm
                        ? 0
                        : panel.vm | (panel.bat << 1) | (panel.train << 2) | (panel.vram << 3);
        return std::array<std::uint8_t, 4>{*prg, *chr,
                                           static_cast<std::uint8_t>(digit(hex[1]) << 4 | flags),
                                           static_cast<std::uint8_t>(digit(hex[0]) << 4)};
    } catch (const Overflow&) {
        return std::nullopt;
    }
}

// `file` after writing `bytes` at `offset`; a gap before them reads as zeros.
void Put(std::string& file, std::size_t offset, std::string_view bytes) {
    if (file.size() < offset + bytes.size()) {
        file.resize(offset + bytes.size(), '\0');
    }
    file.replace(offset, bytes.size(), bytes);
}

const std::string signature = "NES\x1a";
const std::string cleanTail(8, '\0');

// What one case leaves: the file (nothing when it never existed), and whether
// a save ran through, which resets the panel.
struct Expected {
    std::optional<std::string> file;
    bool saved = false;
    bool failed = false;
};

Expected Expect(Operation operation, std::optional<std::string> file, const PanelState& panel) {
    Expected expected{file};
    auto save = [&](bool alsoClean) {
        std::optional<std::array<std::uint8_t, 4>> fields = SavedFields(panel);
        if (!fields) {
            expected.failed = true;
            return false;
        }
        std::string& bytes = expected.file ? *expected.file : expected.file.emplace();
        if (alsoClean) {
            Put(bytes, 0, signature);
            Put(bytes, 8, cleanTail);
        }
        Put(bytes, 4, std::string(fields->begin(), fields->end()));
        expected.saved = true;
        return true;
    };
    auto clean = [&] {
        std::string& bytes = expected.file ? *expected.file : expected.file.emplace();
        Put(bytes, 0, signature);
        Put(bytes, 8, cleanTail);
        return true;
    };
    switch (operation) {
        case Operation::save:
            save(false);
            break;
        case Operation::saveAndClean:
            save(true);
            break;
        case Operation::clean:
            clean();
            break;
        case Operation::cleanThenSave:
            clean() && save(false);
            break;
        case Operation::saveThenClean:
            save(false) && clean();
            break;
    }
    return expected;
}

// A plain save comes from the menu (the question answered No) or from a script.
void RunOperation(Operation operation, bool fromMenu, FieldPanel& panel, const std::string& path) {
    ScriptedPrompts prompts;
    auto save = [&](bool alsoClean) {
        prompts.messageAnswers = {alsoClean ? MessageAnswer::yes : MessageAnswer::no};
        WriteHeader(panel, PlanSave(panel), prompts, path,
                    alsoClean || fromMenu ? Interaction::interactive : Interaction::quiet);
    };
    switch (operation) {
        case Operation::save:
            save(false);
            break;
        case Operation::saveAndClean:
            save(true);
            break;
        case Operation::clean:
            CleanHeader(path);
            break;
        case Operation::cleanThenSave:
            CleanHeader(path);
            save(false);
            break;
        case Operation::saveThenClean:
            save(false);
            CleanHeader(path);
            break;
    }
}

void WriteWhole(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

std::optional<std::string> ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        return std::nullopt;
    }
    std::string bytes(static_cast<std::size_t>(in.tellg()), '\0');
    in.seekg(0).read(bytes.data(), std::streamsize(bytes.size()));
    return bytes;
}

std::string Hex(std::string_view bytes) {
    std::string hex;
    for (char byte : bytes) {
        AppendHexByte(hex, static_cast<std::uint8_t>(byte));
        hex += ' ';
    }
    return hex;
}

TEST(Preservation, SaveAndCleanChangeOnlyTheHeaderBytesTheyWrite) {
    TempDir dir;
    RandomCases random;
    for (int number = 0; number < caseCount; ++number) {
        std::string path = dir.File("case" + std::to_string(number) + ".nes");
        std::optional<std::string> before = random.FileBytes();
        if (random.OneIn(20)) {
            before.reset();  // no file has this path yet
        } else {
            WriteWhole(path, *before);
        }
        FieldPanel panel;
        random.FillPanel(panel);
        panel.SetRomPath(path);
        PanelState panelBefore = StateOf(panel);
        Operation operation = random.PickOperation();
        bool fromMenu = random.OneIn(2);
        SCOPED_TRACE("case " + std::to_string(number) + " of seed " + std::to_string(seed) +
                     ", operation " + std::to_string(static_cast<int>(operation)) + ", prg '" +
                     panelBefore.prg + "' chr '" + panelBefore.chrs + "' mapper '" +
                     panelBefore.mapper + "'");

        Expected expected = Expect(operation, before, panelBefore);
        if (expected.failed) {
            EXPECT_THROW(RunOperation(operation, fromMenu, panel, path), Overflow);
        } else {
            EXPECT_NO_THROW(RunOperation(operation, fromMenu, panel, path));
        }

        std::optional<std::string> after = ReadWhole(path);
        ASSERT_EQ(after.has_value(), expected.file.has_value());
        if (after) {
            ASSERT_EQ(after->size(), expected.file->size());
            EXPECT_EQ(Hex(after->substr(0, 16)), Hex(expected.file->substr(0, 16)));
            EXPECT_TRUE(after->compare(std::min<std::size_t>(16, after->size()), std::string::npos,
                                       *expected.file,
                                       std::min<std::size_t>(16, expected.file->size())) == 0)
                << "a byte after the header changed";
        }
        // Only a save that ran through resets the panel; cleaning and a failed save leave it.
        if (expected.saved) {
            bool linked = panelBefore.hm || panelBefore.vm;
            EXPECT_EQ(StateOf(panel),
                      (PanelState{"", "", "", "", "", false, linked, false, false, false}));
        } else {
            EXPECT_EQ(StateOf(panel), panelBefore);
        }
        if (::testing::Test::HasFailure()) {
            return;  // one reproducible case is enough to look at
        }
        std::remove(path.c_str());
    }
}

}  // namespace
}  // namespace ombrix
