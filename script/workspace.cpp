#include "script/workspace.h"

namespace ombrix {

Workspace::Workspace(Prompts& prompts) : prompts(prompts), mapperNames(LoadMapperNames(prompts)) {
    ConnectMapperNames(panel, mapperNames);
}

Workspace::Workspace(Prompts& prompts, const std::string& mapperNamesPath)
    : prompts(prompts), mapperNames(LoadMapperNames(mapperNamesPath, prompts)) {
    ConnectMapperNames(panel, mapperNames);
}

}  // namespace ombrix
