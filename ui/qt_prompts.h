#pragma once

#include <QString>
#include <functional>
#include <string>

#include "core/prompts.h"

class QWidget;

namespace ombrix {

// The prompts as Qt dialogs. Each is modal and returns when the user has
// answered; each is made for its call and gone when it returns, so no part
// of it (such as the chooser's completion list) outlives the answer.
class QtPrompts : public Prompts {
  public:
    QtPrompts();
    ~QtPrompts() override;
    QtPrompts(const QtPrompts&) = delete;
    QtPrompts& operator=(const QtPrompts&) = delete;

    // Dialogs open over this window once it exists; the mapper name message at
    // start-up comes before it and has no parent.
    void SetDialogParent(QWidget* parent);
    // A save chooser proposing a bare name opens in the folder of the file
    // this gives, when it names one: an infosheet belongs beside its ROM.
    void SetSaveBeside(std::function<std::string()> file);

    MessageAnswer ShowMessage(const std::string& text, const std::string& title, MessageIcon icon,
                              MessageButtons buttons) override;
    std::string AskText(const std::string& prompt, const std::string& title,
                        const std::string& proposed) override;
    std::string ChooseFile(ChooserMode mode, const std::string& filter,
                           const std::string& initial) override;

  private:
    QString StartFolder(ChooserMode mode, const QString& initial, const QString& kind) const;

    QWidget* parent_ = nullptr;
    std::function<std::string()> saveBeside_;
    // What the one chooser of the run keeps from call to call: the last
    // filter given. The folder last used for each kind of file is remembered
    // from run to run.
    std::string lastFilter_;
};

// The message's lines as Qt shows them, broken with line feeds.
QString DisplayText(const std::string& text);

}  // namespace ombrix
