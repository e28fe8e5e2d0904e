#pragma once

#include <QIcon>

namespace ombrix {

// The application icon, for the window and every dialog of the program.
inline QIcon ProgramIcon() {
    return QIcon(QStringLiteral(":/corvalen-ombrix.png"));
}

}  // namespace ombrix
