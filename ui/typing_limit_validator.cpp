/*
 * Accepts or refuses a text by its length alone, asking the callback anew at each check.
 */
#include "ui/typing_limit_validator.h"

#include <QString>
#include <algorithm>

namespace ombrix {

TypingLimitValidator::TypingLimitValidator(qsizetype limit, std::function<qsizetype()> lengthBefore,
                                           QObject* parent)
    : QValidator(parent), limit_(limit), lengthBefore_(std::move(lengthBefore)) {}

QValidator::State TypingLimitValidator::validate(QString& input, int&) const {
    // With a limit of 10 and 14 before, 14 passes and 15 fails.
    return input.size() <= std::max(limit_, lengthBefore_()) ? Acceptable : Invalid;
}

}  // namespace ombrix
