#pragma once

#include <deque>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "core/cancelling_prompts.h"

namespace ombrix::testing {

// One call of a prompt, as the user would have seen it.
struct PromptCall {
    enum class Kind { message, askText, chooseFile };
    Kind kind = Kind::message;
    std::string text;   // message text, or the AskText prompt
    std::string title;  // message or AskText title
    MessageIcon icon = MessageIcon::none;
    MessageButtons buttons = MessageButtons::ok;
    std::string proposed;  // AskText
    ChooserMode mode = ChooserMode::open;
    std::string filter;   // ChooseFile
    std::string initial;  // ChooseFile

    bool operator==(const PromptCall&) const = default;
};

PromptCall MessageCall(std::string text, std::string title, MessageIcon icon,
                       MessageButtons buttons);
PromptCall AskTextCall(std::string prompt, std::string title, std::string proposed);
PromptCall ChooseFileCall(ChooserMode mode, std::string filter, std::string initial);

void PrintTo(const PromptCall& call, std::ostream* out);

// Prompts that record every call and answer from queues of preset answers; with a
// queue empty they answer as a user who cancels. The one fake of tests, fuzz targets
// and benchmarks.
class ScriptedPrompts : public CancellingPrompts {
  public:
    MessageAnswer ShowMessage(const std::string& text, const std::string& title, MessageIcon icon,
                              MessageButtons buttons) override;
    std::string AskText(const std::string& prompt, const std::string& title,
                        const std::string& proposed) override;
    std::string ChooseFile(ChooserMode mode, const std::string& filter,
                           const std::string& initial) override;

    std::deque<MessageAnswer> messageAnswers;
    std::deque<std::string> textAnswers;
    std::deque<std::string> fileAnswers;
    // Runs at each call, before it is answered: lets a test look at the state
    // the program is in while the prompt is open.
    std::function<void(const PromptCall&)> onCall;

    std::vector<PromptCall> calls;

  private:
    void Record(PromptCall call);
};

}  // namespace ombrix::testing
