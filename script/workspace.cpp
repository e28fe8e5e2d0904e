/*
 * Loads the mapper name table while the members are built, then connects it to the panel in the
 * body, once both exist.
 */
#include "script/workspace.h"

namespace ombrix {

Workspace::Workspace(Prompts& userPrompts)
    : prompts(userPrompts), mapperNames(LoadMapperNames(userPrompts)) {
    ConnectMapperNames(panel, mapperNames);
}

Workspace::Workspace(Prompts& userPrompts, const std::string& mapperNamesPath)
    : prompts(userPrompts), mapperNames(LoadMapperNames(mapperNamesPath, userPrompts)) {
    ConnectMapperNames(panel, mapperNames);
}

}  // namespace ombrix
