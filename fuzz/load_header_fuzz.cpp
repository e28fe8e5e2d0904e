// Arbitrary short files through LoadHeader, then the loaded panel written back
// with WriteHeader and the file cleaned with CleanHeader. The first input
// byte sets the check boxes the panel held before; the rest is the file.
// Loading changes no byte. A header not marked NES 2.0 fills the panel from
// offsets 4 to 7 alone (missing bytes read as 0); saving writes those bytes
// back (offset 7 loses its low nibble) and cleaning writes exactly the
// signature and zeros. A header marked NES 2.0 gives its 12-bit mapper; saving
// writes offsets 4 to 15 back as they were and cleaning writes the signature
// alone. No other byte changes and nothing is shortened.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/scratch_dir.h"
#include "mappers/mapper_names.h"
#include "panel/field_panel.h"
#include "rom/clean_header.h"
#include "rom/load_header.h"
#include "rom/write_header.h"
#include "tests/support/scripted_prompts.h"

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

const ombrix::MapperNames& Names() {
    static const ombrix::MapperNames names = [] {
        ombrix::MapperNames table;
        for (std::size_t k = 1; k < table.size(); ++k) {
            table[k] = "mapper " + std::to_string(k - 1);
        }
        return table;
    }();
    return names;
}

std::uint8_t ByteAt(std::string_view file, std::size_t offset) {
    return offset < file.size() ? static_cast<std::uint8_t>(file[offset]) : 0;
}

// `file` with `bytes` written at `offset`, the gap before them filled with zeros.
std::string Written(std::string file, std::size_t offset, std::string_view bytes) {
    if (file.size() < offset + bytes.size()) {
        file.resize(offset + bytes.size(), '\0');
    }
    file.replace(offset, bytes.size(), bytes);
    return file;
}

bool MarkedNes20(std::string_view file) {
    return (ByteAt(file, 7) & 0x0C) == 0x08;
}

void CheckLoadedPanel(const ombrix::FieldPanel& panel, std::string_view file) {
    std::uint8_t b4 = ByteAt(file, 4), b5 = ByteAt(file, 5), b6 = ByteAt(file, 6),
                 b7 = ByteAt(file, 7);
    int mapper = (b7 & 0xF0) | (b6 >> 4);
    if (MarkedNes20(file)) {
        mapper |= (ByteAt(file, 8) & 0x0F) << 8;
        Require(panel.loadedNes20());
    } else {
        Require(panel.prg() == std::to_string(b4));
        Require(panel.chrs() == std::to_string(b5));
        Require(!panel.loadedNes20());
    }
    Require(panel.mapper() == std::to_string(mapper));
    auto index = static_cast<std::size_t>(mapper) + 1;
    Require(panel.mapname() == (index < Names().size() ? Names()[index] : ""));
    Require(panel.vm() == ((b6 & 1) != 0) && panel.hm() == ((b6 & 1) == 0));
    Require(panel.bat() == ((b6 & 2) != 0));
    Require(panel.train() == ((b6 & 4) != 0));
    Require(panel.vram() == ((b6 & 8) != 0));
    Require(panel.romPath().empty());
}

void CheckResetPanel(const ombrix::FieldPanel& panel) {
    Require(panel.prg().empty() && panel.chrs().empty() && panel.mapper().empty());
    Require(panel.mapname().empty() && panel.romPath().empty());
    Require(panel.vm() && !panel.hm() && !panel.bat() && !panel.train() && !panel.vram());
    Require(panel.format() == ombrix::PanelFormat::asLoaded && !panel.loadedNes20());
    for (std::size_t field = 0; field < ombrix::nes20FieldCount; ++field) {
        Require(!panel.Nes20(static_cast<ombrix::Nes20Field>(field)));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ombrix::testing::TempDir& dir = ombrix::fuzzing::ScratchDir();
    if (size == 0) {
        return 0;
    }
    std::uint8_t before = data[0];
    std::string_view file(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string path = dir.File("game.nes");
    ombrix::testing::WriteFileBytes(path, file);

    ombrix::FieldPanel panel;
    ombrix::ConnectMapperNames(panel, Names());
    panel.SetHm(before & 1);
    panel.SetVm(before & 2);
    panel.SetBat(before & 4);
    panel.SetTrain(before & 8);
    panel.SetVram(before & 16);
    ombrix::testing::ScriptedPrompts prompts;

    ombrix::LoadHeader(panel, path);
    Require(ombrix::testing::ReadFileBytes(path) == file);
    CheckLoadedPanel(panel, file);

    ombrix::WriteHeader(panel, PlanSave(panel), prompts, path, ombrix::Interaction::quiet);
    bool nes20 = MarkedNes20(file);
    std::string fields;
    for (std::size_t offset = 4; offset < (nes20 ? 16u : 8u); ++offset) {
        fields += static_cast<char>(ByteAt(file, offset));
    }
    if (!nes20) {
        fields[3] = static_cast<char>(fields[3] & 0xF0);
    }
    std::string saved = Written(std::string(file), 4, fields);
    Require(ombrix::testing::ReadFileBytes(path) == saved);
    CheckResetPanel(panel);

    ombrix::CleanHeader(path);
    std::string cleaned = Written(saved, 0, "NES\x1A");
    if (!nes20) {
        cleaned = Written(cleaned, 8, std::string(8, '\0'));
    }
    Require(ombrix::testing::ReadFileBytes(path) == cleaned);
    CheckResetPanel(panel);
    Require(prompts.calls.empty());
    return 0;
}
