// ombrix: the Corvalen Ombrix window. It takes no arguments of its own.
#include <signal.h>

#include <QApplication>

#include "ui/program.h"

int main(int argc, char** argv) {
    // A write past the file size limit fails with "File too large" and is
    // reported, instead of the signal ending the program mid-write.
    ::signal(SIGXFSZ, SIG_IGN);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvalen Ombrix"));
    // Lets the desktop match the window to its desktop file and icon.
    QApplication::setDesktopFileName(QStringLiteral("corvalen-ombrix"));
    ombrix::Program program;
    program.form.CenterOnScreen();
    program.form.show();
    return application.exec();
}
