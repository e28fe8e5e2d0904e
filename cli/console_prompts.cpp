#include "cli/console_prompts.h"

namespace ombrix {

MessageAnswer ConsolePrompts::ShowMessage(const std::string& text, const std::string& title,
                                          MessageIcon, MessageButtons buttons) {
    std::string line = title + ": " + text + "\n";
    for (char& c : line) {
        if (c == '\r') {
            c = '\n';
        }
    }
    std::fputs(line.c_str(), out_);
    std::fflush(out_);
    return buttons == MessageButtons::ok ? MessageAnswer::ok : MessageAnswer::no;
}

std::string ConsolePrompts::AskText(const std::string&, const std::string&, const std::string&) {
    return "";
}

std::string ConsolePrompts::ChooseFile(ChooserMode, const std::string&,
                                       const std::string& initial) {
    return initial;
}

}  // namespace ombrix
