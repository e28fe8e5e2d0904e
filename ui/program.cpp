#include "ui/program.h"

namespace ombrix {

Program::Program() : workspace(prompts), form(workspace) {
    prompts.SetDialogParent(&form);
}

Program::Program(const std::string& mapperNamesPath)
    : workspace(prompts, mapperNamesPath), form(workspace) {
    prompts.SetDialogParent(&form);
}

}  // namespace ombrix
