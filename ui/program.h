#pragma once

#include <string>

#include "script/workspace.h"
#include "ui/main_form.h"
#include "ui/qt_prompts.h"

namespace ombrix {

// The running program, built in start-up order: the prompts, then the
// workspace, whose mapper name table shows its message while there is no
// window yet, then the window.
struct Program {
    // Reads "mappers.dat" beside the running program.
    Program();
    explicit Program(const std::string& mapperNamesPath);
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Shows the window in the middle of its screen, then opens `path` in it
    // when one is given, as a dropped file or folder opens.
    void Start(const std::string& path = "");

    QtPrompts prompts;
    Workspace workspace;
    MainForm form;

  private:
    void ConnectPrompts();
};

}  // namespace ombrix
