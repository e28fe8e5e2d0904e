/*
 * Hands message, text and file prompts unchanged to another Prompts object and returns its
 * answers, so a subclass can override one call and leave the others to that object.
 */
#pragma once

#include <string>

#include "core/prompts.h"

namespace ombrix {

// Passes every prompt on to `prompts`; a subclass changes only what it must.
class ForwardingPrompts : public Prompts {
  public:
    explicit ForwardingPrompts(Prompts& prompts) : prompts_(prompts) {}

    MessageAnswer ShowMessage(const std::string& text, const std::string& title, MessageIcon icon,
                              MessageButtons buttons) override {
        return prompts_.ShowMessage(text, title, icon, buttons);
    }
    std::string AskText(const std::string& prompt, const std::string& title,
                        const std::string& proposed) override {
        return prompts_.AskText(prompt, title, proposed);
    }
    std::string ChooseFile(ChooserMode mode, const std::string& filter,
                           const std::string& initial) override {
        return prompts_.ChooseFile(mode, filter, initial);
    }

  private:
    // Held by reference and not owned, so the object passed in must outlive this one.
    Prompts& prompts_;
};

}  // namespace ombrix
