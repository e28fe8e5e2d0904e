#pragma once

#include <string>

#include "core/prompts.h"

namespace ombrix {

// Answers the file chooser with a path the user has already chosen, such as a
// file dropped onto the window, and passes every other prompt on. With it a
// command runs exactly as from its menu item, without the chooser.
class ChosenFilePrompts : public Prompts {
  public:
    ChosenFilePrompts(Prompts& prompts, std::string path)
        : prompts_(prompts), path_(std::move(path)) {}

    MessageAnswer ShowMessage(const std::string& text, const std::string& title, MessageIcon icon,
                              MessageButtons buttons) override {
        return prompts_.ShowMessage(text, title, icon, buttons);
    }
    std::string AskText(const std::string& prompt, const std::string& title,
                        const std::string& proposed) override {
        return prompts_.AskText(prompt, title, proposed);
    }
    std::string ChooseFile(ChooserMode, const std::string&, const std::string&) override {
        return path_;
    }

  private:
    Prompts& prompts_;
    std::string path_;
};

}  // namespace ombrix
