#pragma once

#include <cstdio>

#include "core/cancelling_prompts.h"

namespace ombrix {

// Prompts for a run without a window: every message goes to a stream as
// "title: text", one line for each line of the message. Nobody is there to
// answer, so questions and choosers get the answers of a user who cancels.
class ConsolePrompts : public CancellingPrompts {
  public:
    explicit ConsolePrompts(std::FILE* out) : out_(out) {}

    MessageAnswer ShowMessage(const std::string& text, const std::string& title, MessageIcon icon,
                              MessageButtons buttons) override;

  private:
    std::FILE* out_;
};

}  // namespace ombrix
