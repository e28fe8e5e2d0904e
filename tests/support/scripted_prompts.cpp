/*
 * Lets code that prompts the user run unattended: each prompt becomes a PromptCall in `calls` and
 * is answered from the queue of its kind. The three overrides take the same steps: record the
 * call, run onCall, then take the front answer or fall back on CancellingPrompts. The builder
 * functions serve both the recording and a test's expectations; fields of other kinds keep their
 * defaults, so equal prompts compare equal.
 */
#include "tests/support/scripted_prompts.h"

#include <ostream>

namespace ombrix::testing {
namespace {

const char* Name(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::none:
            return "none";
        case MessageIcon::critical:
            return "critical";
        case MessageIcon::information:
            return "information";
    }
    // Reached only by a value outside the enumeration. Without a default case, the compiler can
    // warn when a new icon has no name here.
    return "?";
}

const char* Name(MessageButtons buttons) {
    return buttons == MessageButtons::ok ? "ok" : "yesNo";
}

// The queue must not be empty, which the callers check first. The answer is moved out before
// pop_front destroys its element.
template <typename T>
T Take(std::deque<T>& queue) {
    T answer = std::move(queue.front());
    queue.pop_front();
    return answer;
}

}  // namespace

PromptCall MessageCall(std::string text, std::string title, MessageIcon icon,
                       MessageButtons buttons) {
    PromptCall call;
    call.kind = PromptCall::Kind::message;
    call.text = std::move(text);
    call.title = std::move(title);
    call.icon = icon;
    call.buttons = buttons;
    return call;
}

PromptCall AskTextCall(std::string prompt, std::string title, std::string proposed) {
    PromptCall call;
    call.kind = PromptCall::Kind::askText;
    call.text = std::move(prompt);
    call.title = std::move(title);
    call.proposed = std::move(proposed);
    return call;
}

PromptCall ChooseFileCall(ChooserMode mode, std::string filter, std::string initial) {
    PromptCall call;
    call.kind = PromptCall::Kind::chooseFile;
    call.mode = mode;
    call.filter = std::move(filter);
    call.initial = std::move(initial);
    return call;
}

// GoogleTest finds this through the namespace of PromptCall and uses it to print calls in failure
// messages, so it has to stay in that namespace.
void PrintTo(const PromptCall& call, std::ostream* out) {
    switch (call.kind) {
        case PromptCall::Kind::message:
            *out << "ShowMessage(\"" << call.text << "\", \"" << call.title << "\", "
                 << Name(call.icon) << ", " << Name(call.buttons) << ")";
            break;
        case PromptCall::Kind::askText:
            *out << "AskText(\"" << call.text << "\", \"" << call.title << "\", \"" << call.proposed
                 << "\")";
            break;
        case PromptCall::Kind::chooseFile:
            *out << "ChooseFile(" << (call.mode == ChooserMode::open ? "open" : "save") << ", \""
                 << call.filter << "\", \"" << call.initial << "\")";
            break;
    }
}

void ScriptedPrompts::Record(PromptCall call) {
    // Stored before the hook runs, so onCall already finds this call at the end of `calls`. The
    // hook is given the local copy, which stays valid even if a nested prompt makes the vector
    // grow.
    calls.push_back(call);
    if (onCall) {
        onCall(call);
    }
}

MessageAnswer ScriptedPrompts::ShowMessage(const std::string& text, const std::string& title,
                                           MessageIcon icon, MessageButtons buttons) {
    Record(MessageCall(text, title, icon, buttons));
    // Looked at only after Record, so onCall can still queue the answer to the very prompt it is
    // looking at.
    if (messageAnswers.empty()) {
        return CancellingPrompts::ShowMessage(text, title, icon, buttons);
    }
    return Take(messageAnswers);
}

std::string ScriptedPrompts::AskText(const std::string& prompt, const std::string& title,
                                     const std::string& proposed) {
    Record(AskTextCall(prompt, title, proposed));
    // An empty string in the queue counts as an answer and is taken like any other.
    if (textAnswers.empty()) {
        return CancellingPrompts::AskText(prompt, title, proposed);
    }
    return Take(textAnswers);
}

std::string ScriptedPrompts::ChooseFile(ChooserMode mode, const std::string& filter,
                                        const std::string& initial) {
    Record(ChooseFileCall(mode, filter, initial));
    if (fileAnswers.empty()) {
        return CancellingPrompts::ChooseFile(mode, filter, initial);
    }
    return Take(fileAnswers);
}

}  // namespace ombrix::testing
