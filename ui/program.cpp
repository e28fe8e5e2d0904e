/*
 * Links the prompts to the form and workspace once all three members exist, then shows the window.
 */
#include "ui/program.h"

namespace ombrix {

Program::Program() : workspace(prompts), form(workspace) {
    ConnectPrompts();
}

Program::Program(const std::string& mapperNamesPath)
    : workspace(prompts, mapperNamesPath), form(workspace) {
    ConnectPrompts();
}

void Program::Start(const std::string& path) {
    form.CenterOnScreen();
    form.show();
    if (!path.empty()) {
        form.Open(path);
    }
}

void Program::ConnectPrompts() {
    prompts.SetDialogParent(&form);
    // Asked at each save, so the path current then counts.
    prompts.SetSaveBeside([this] { return workspace.panel.romPath(); });
}

}  // namespace ombrix
