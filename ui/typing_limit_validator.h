#pragma once

#include <QValidator>
#include <functional>

namespace ombrix {

// Refuses an edit that makes the text longer than `limit` characters and
// longer than it was. Unlike QLineEdit::setMaxLength it never cuts text the
// program puts into the field, and such a text can still be shortened or
// retyped in place.
class TypingLimitValidator : public QValidator {
    Q_OBJECT

  public:
    // `lengthBefore` gives the length of the text as it was before the edit.
    TypingLimitValidator(qsizetype limit, std::function<qsizetype()> lengthBefore,
                         QObject* parent = nullptr);

    State validate(QString& input, int& position) const override;
    void SetLimit(qsizetype limit) { limit_ = limit; }

  private:
    qsizetype limit_;
    std::function<qsizetype()> lengthBefore_;
};

}  // namespace ombrix
