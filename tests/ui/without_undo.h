#pragma once

#include <QString>

namespace ombrix::testing {

// What a Fix Selected said of its ROMs, without the name of the undo it left,
// which holds the date and time.
inline QString WithoutUndo(const QString& said) {
    qsizetype undo = said.indexOf(QStringLiteral(". Its undo: "));
    return undo < 0 ? said : said.left(undo);
}

}  // namespace ombrix::testing
