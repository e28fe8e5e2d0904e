#pragma once

#include <cstdio>

#include "core/prompts.h"

namespace ombrix {

// Prompts for a run without a window: every message goes to a stream as
// "title: text", carriage returns as line feeds. Nobody is there to answer,
// so questions get the answer of a user who declines.
class ConsolePrompts : public Prompts {
  public:
    explicit ConsolePrompts(std::FILE* out) : out_(out) {}

    MessageAnswer ShowMessage(const std::string& text, const std::string& title, MessageIcon icon,
                              MessageButtons buttons) override;
    std::string AskText(const std::string& prompt, const std::string& title,
                        const std::string& proposed) override;
    std::string ChooseFile(ChooserMode mode, const std::string& filter,
                           const std::string& initial) override;

  private:
    std::FILE* out_;
};

}  // namespace ombrix
