#pragma once

#include <QPointer>
#include <string>

#include "core/prompts.h"

class QFileDialog;
class QString;
class QWidget;

namespace ombrix {

// The prompts as Qt dialogs. Each is modal and returns when the user has answered.
class QtPrompts : public Prompts {
  public:
    QtPrompts();
    ~QtPrompts() override;
    QtPrompts(const QtPrompts&) = delete;
    QtPrompts& operator=(const QtPrompts&) = delete;

    // Dialogs open over this window once it exists; the mapper name message at
    // start-up comes before it and has no parent.
    void SetDialogParent(QWidget* parent);

    MessageAnswer ShowMessage(const std::string& text, const std::string& title, MessageIcon icon,
                              MessageButtons buttons) override;
    std::string AskText(const std::string& prompt, const std::string& title,
                        const std::string& proposed) override;
    std::string ChooseFile(ChooserMode mode, const std::string& filter,
                           const std::string& initial) override;

  private:
    QFileDialog& Chooser();

    QWidget* parent_ = nullptr;
    // One chooser for the whole run, so its folder and filter carry over from
    // call to call. Owned by the parent window once there is one.
    QPointer<QFileDialog> chooser_;
    std::string lastFilter_;
};

// The message's lines as Qt shows them, broken with line feeds.
QString DisplayText(const std::string& text);

}  // namespace ombrix
