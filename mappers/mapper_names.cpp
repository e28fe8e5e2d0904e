#include "mappers/mapper_names.h"

#include <cstdint>

#include "core/failure.h"
#include "core/field_reader.h"
#include "core/numeric_value.h"
#include "core/program_files.h"
#include "core/prompts.h"
#include "core/rounding.h"
#include "panel/field_panel.h"

namespace ombrix {
namespace {

MapperNames ReadNames(const std::string& path) {
    MapperNames names;
    FieldReader reader = FieldReader::OpenFile(path);
    for (std::size_t k = 1; k < names.size(); ++k) {
        names[k] = reader.ReadField();
    }
    reader.Close();
    return names;
}

}  // namespace

MapperNames LoadMapperNames(const std::string& path, Prompts& prompts) {
    try {
        return ReadNames(path);
    } catch (const Failure&) {
        prompts.ShowMessage("mappers.dat not found", "Error", MessageIcon::critical,
                            MessageButtons::ok);
    }
    MapperNames names;
    names.fill("unknown");
    names[0] = "";
    return names;
}

MapperNames LoadMapperNames(Prompts& prompts) {
    std::string path;
    try {
        path = FindProgramFile("mappers.dat", ProgramPart::data);
    } catch (const FileError&) {
        // With no program directory the file cannot be found; say so as for a missing file.
    }
    return LoadMapperNames(path, prompts);
}

void ShowMapperName(FieldPanel& panel, const MapperNames& names) {
    panel.SetMapname("");
    std::int32_t index;
    try {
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
