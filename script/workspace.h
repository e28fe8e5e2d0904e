#pragma once

#include <string>

#include "mappers/mapper_names.h"
#include "panel/field_panel.h"

namespace ombrix {

class Prompts;

// What every owner of the commands wires together: the prompts, the mapper
// name table (read at once, its message shown first) and the panel whose
// mapper changes look the name up.
class Workspace {
  public:
    // Reads "mappers.dat" beside the running program.
    explicit Workspace(Prompts& prompts);
    // Reads the mapper name table from `mapperNamesPath`.
    Workspace(Prompts& prompts, const std::string& mapperNamesPath);
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    Prompts& prompts;
    const MapperNames mapperNames;
    FieldPanel panel;
};

}  // namespace ombrix
