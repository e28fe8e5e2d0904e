#pragma once

#include <string>

namespace ombrix {

enum class MessageIcon { none, critical, information };
enum class MessageButtons { ok, yesNo };
// `cancel`: a question closed by Escape or its close box, neither Yes nor No.
enum class MessageAnswer { ok, yes, no, cancel };
enum class ChooserMode { open, save };
// A command from the menu asks and tells the user; from a script it runs without a word.
enum class Interaction { quiet, interactive };

// The three modal prompts through which commands talk to the user. The window
// answers them with dialogs, the script runner on the console, tests from a
// script of answers. Texts break lines with a carriage return alone.
class Prompts {
  public:
    virtual ~Prompts() = default;

    // Returns the button pressed. A Yes/No question has No as its default
    // button, the one Enter presses; Escape and the close box answer `cancel`.
    virtual MessageAnswer ShowMessage(const std::string& text, const std::string& title,
                                      MessageIcon icon, MessageButtons buttons) = 0;
    // The confirmed text, or "" when cancelled.
    virtual std::string AskText(const std::string& prompt, const std::string& title,
                                const std::string& proposed) = 0;
    // The full path chosen, or `initial` unchanged when cancelled. An empty
    // `filter` means none: the chooser keeps the one the last call gave.
    virtual std::string ChooseFile(ChooserMode mode, const std::string& filter,
                                   const std::string& initial) = 0;
};

}  // namespace ombrix
