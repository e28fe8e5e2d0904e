/*
 * Prints each message and flushes it at once, then leaves the answer to CancellingPrompts, which
 * gets the same text, title, icon and buttons.
 */
#include "cli/console_prompts.h"

#include "core/message_lines.h"

namespace ombrix {

MessageAnswer ConsolePrompts::ShowMessage(const std::string& text, const std::string& title,
                                          MessageIcon icon, MessageButtons buttons) {
    std::string line = title + ": " + MessageLines(text) + "\n";
    std::fputs(line.c_str(), out_);
    std::fflush(out_);
    return CancellingPrompts::ShowMessage(text, title, icon, buttons);
}

}  // namespace ombrix
