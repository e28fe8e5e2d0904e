#pragma once

#include <string>
#include <vector>

#include "core/prompts.h"

namespace ombrix::fuzzing {

// Prompts that answer like a user who cancels everything and remember each
// message, so a target can check which messages an input produced.
class RecordingPrompts : public Prompts {
  public:
    struct Message {
        std::string text;
        std::string title;
        MessageIcon icon;
    };

    MessageAnswer ShowMessage(const std::string& text, const std::string& title, MessageIcon icon,
                              MessageButtons buttons) override {
        messages.push_back({text, title, icon});
        return buttons == MessageButtons::yesNo ? MessageAnswer::no : MessageAnswer::ok;
    }
    std::string AskText(const std::string&, const std::string&, const std::string&) override {
        ++otherCalls;
        return "";
    }
    std::string ChooseFile(ChooserMode, const std::string&, const std::string& initial) override {
        ++otherCalls;
        return initial;
    }

    std::vector<Message> messages;
    int otherCalls = 0;
};

}  // namespace ombrix::fuzzing
