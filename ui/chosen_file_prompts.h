#pragma once

#include <string>

#include "ui/forwarding_prompts.h"

namespace ombrix {

// Answers the file chooser with a path the user has already chosen, such as a
// file dropped onto the window, and passes every other prompt on. With it a
// command runs exactly as from its menu item, without the chooser.
class ChosenFilePrompts : public ForwardingPrompts {
  public:
    ChosenFilePrompts(Prompts& prompts, std::string path)
        : ForwardingPrompts(prompts), path_(std::move(path)) {}

    std::string ChooseFile(ChooserMode, const std::string&, const std::string&) override {
        return path_;
    }

  private:
    std::string path_;
};

}  // namespace ombrix
