#pragma once

#include <string>

#include "ui/forwarding_prompts.h"

namespace ombrix {

// Keeps the file chooser's last answer, so the window can tell whether a
// command that asked for a file was given one: a cancelled chooser answers
// with the name it proposed.
class ChooserRecord : public ForwardingPrompts {
  public:
    using ForwardingPrompts::ForwardingPrompts;

    std::string ChooseFile(ChooserMode mode, const std::string& filter,
                           const std::string& initial) override {
        chosen_ = ForwardingPrompts::ChooseFile(mode, filter, initial);
        named_ = !chosen_.empty() && chosen_ != initial;
        return chosen_;
    }

    // Whether the last chooser named a file, and which.
    bool named() const { return named_; }
    const std::string& chosen() const { return chosen_; }

  private:
    std::string chosen_;
    bool named_ = false;
};

}  // namespace ombrix
