#pragma once

#include <string>

#include "core/prompts.h"

namespace ombrix::bench {

// Prompts that answer at once, so a benchmark measures the commands alone.
class NullPrompts : public Prompts {
  public:
    MessageAnswer ShowMessage(const std::string&, const std::string&, MessageIcon,
                              MessageButtons buttons) override {
        ++messages;
        return buttons == MessageButtons::yesNo ? MessageAnswer::no : MessageAnswer::ok;
    }
    std::string AskText(const std::string&, const std::string&, const std::string&) override {
        return "";
    }
    std::string ChooseFile(ChooserMode, const std::string&, const std::string& initial) override {
        return initial;
    }

    int messages = 0;
};

}  // namespace ombrix::bench
