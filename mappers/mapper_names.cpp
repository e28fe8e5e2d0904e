#include "mappers/mapper_names.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <system_error>
#include <tuple>
#include <utility>
#include <vector>

#include "core/failure.h"
#include "core/field_reader.h"
#include "core/folder_of.h"
#include "core/numeric_value.h"
#include "core/program_files.h"
#include "core/prompts.h"
#include "core/rounding.h"
#include "panel/field_panel.h"

namespace ombrix {
namespace {

constexpr std::size_t lowNames = 256;

void ReadLowNames(const std::string& path, MapperNames& names) {
    FieldReader reader = FieldReader::OpenFile(path);
    for (std::size_t k = 1; k <= lowNames; ++k) {
        names[k] = reader.ReadField();
    }
    reader.Close();
}

// A mapper number of the high file: decimal digits alone, above 255, within
// NES 2.0's twelve bits and above the number before it, so that a name whose
// unquoted comma split it shows as the fault it is instead of shifting the rest.
std::optional<std::size_t> HighNumber(const std::string& field, std::size_t previous) {
    std::size_t number = 0;
    auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), number);
    if (error != std::errc() || end != field.data() + field.size() || number < lowNames ||
        number <= previous || number + 1 >= std::tuple_size_v<MapperNames>) {
        return std::nullopt;
    }
    return number;
}

// The names of the high file, or none of them when any line is not as it should be.
void ReadHighNames(const std::string& path, MapperNames& names) {
    std::vector<std::pair<std::size_t, std::string>> read;
    try {
        FieldReader reader = FieldReader::OpenFile(path);
        while (!reader.AtEnd()) {
            std::optional<std::size_t> number =
                HighNumber(reader.ReadField(), read.empty() ? 0 : read.back().first);
            if (!number || reader.AtEnd()) {
                return;
            }
            read.emplace_back(*number, reader.ReadField());
        }
        reader.Close();
    } catch (const Failure&) {
        return;
    }
    for (auto& [number, name] : read) {
        names[number + 1] = std::move(name);
    }
}

MapperNames LoadNames(const std::string& path, const std::string& highPath, Prompts& prompts) {
    MapperNames names;
    try {
        ReadLowNames(path, names);
    } catch (const Failure&) {
        prompts.ShowMessage("mappers.dat not found", "Error", MessageIcon::critical,
                            MessageButtons::ok);
        std::fill(names.begin() + 1, names.begin() + lowNames + 1, "unknown");
    }
    ReadHighNames(highPath, names);
    return names;
}

}  // namespace

MapperNames LoadMapperNames(const std::string& path, Prompts& prompts) {
    return LoadNames(path, FolderOf(path) + "/" + highMapperNamesFile, prompts);
}

MapperNames LoadMapperNames(Prompts& prompts) {
    std::string path;
    std::string highPath;
    try {
        path = FindProgramFile("mappers.dat", ProgramPart::data);
        highPath = FindProgramFile(highMapperNamesFile, ProgramPart::data);
    } catch (const FileError&) {
        // With no program directory the file cannot be found; say so as for a missing file.
    }
    return LoadNames(path, highPath, prompts);
}

void ShowMapperName(FieldPanel& panel, const MapperNames& names) {
    // Cleared first, so both ways out without an entry leave no stale name behind.
    panel.SetMapname("");
    std::int32_t index;
    try {
        // Mapper 4 reads entry 5, and 255 reads the last one, 256.
        index = RoundToLong(NumericValue(panel.mapper()) + 1);
    } catch (const Overflow&) {
        return;  // too large to have an entry
    }
    if (index >= 0 && index < static_cast<std::int32_t>(names.size())) {
        panel.SetMapname(names[static_cast<std::size_t>(index)]);
    }
}

void ConnectMapperNames(FieldPanel& panel, const MapperNames& names) {
    panel.AddListener([&panel, &names](PanelField field) {
        if (field == PanelField::mapper) {
            ShowMapperName(panel, names);
        }
    });
}

}  // namespace ombrix
