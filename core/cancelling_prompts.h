#pragma once

#include <string>

#include "core/prompts.h"

namespace ombrix {

// The answers of a user who cancels everything: OK to a notice, No to a question, "" to
// AskText, the initial name unchanged to ChooseFile (which callers take for a cancel).
// For runs where nobody is there to answer, and the fallback of scripted fakes.
class CancellingPrompts : public Prompts {
  public:
    MessageAnswer ShowMessage(const std::string&, const std::string&, MessageIcon,
                              MessageButtons buttons) override {
        return buttons == MessageButtons::yesNo ? MessageAnswer::no : MessageAnswer::ok;
    }
    std::string AskText(const std::string&, const std::string&, const std::string&) override {
        return "";
    }
    std::string ChooseFile(ChooserMode, const std::string&, const std::string& initial) override {
        return initial;
    }
};

}  // namespace ombrix
