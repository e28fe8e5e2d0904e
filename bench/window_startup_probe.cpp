// Starts a window the way ui/main.cpp starts ombrix's, or with
// OMBRIX_MINIMAL_WINDOW a bare QWidget, or with OMBRIX_TEXT_WINDOW a main
// window with one menu and one line edit (the least that shows text). At the
// first expose it prints the wall-clock time in nanoseconds and the resident
// and peak memory in KiB, then quits; bench/window_startup.sh turns that into
// the time from process start to the window shown.
#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>

#if !defined(OMBRIX_MINIMAL_WINDOW) && !defined(OMBRIX_TEXT_WINDOW)
#include "ui/program.h"
#endif

namespace {

long StatusKib(const std::string& key) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(key + ":", 0) == 0) {
            return std::stol(line.substr(key.size() + 1));
        }
    }
    return -1;
}

class FirstExpose : public QObject {
  public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* window = qobject_cast<QWindow*>(watched);
        if (event->type() == QEvent::Expose && window != nullptr && window->isExposed() && !seen_) {
            seen_ = true;
            timespec now{};
            clock_gettime(CLOCK_REALTIME, &now);
            std::printf("%lld %ld %ld\n",
                        static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec,
                        StatusKib("VmRSS"), StatusKib("VmHWM"));
            std::fflush(stdout);
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        }
        return false;
    }

  private:
    bool seen_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    FirstExpose probe;
    application.installEventFilter(&probe);
#if defined(OMBRIX_MINIMAL_WINDOW)
    QWidget window;
    window.setWindowTitle(QStringLiteral("Minimal"));
    window.resize(400, 300);
    window.show();
#elif defined(OMBRIX_TEXT_WINDOW)
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Minimal with text"));
    window.menuBar()->addMenu(QStringLiteral("File"));
    window.setCentralWidget(new QLineEdit(QStringLiteral("255")));
    window.resize(400, 300);
    window.show();
#else
    QApplication::setApplicationName(QStringLiteral("Corvalen Ombrix"));
    QApplication::setDesktopFileName(QStringLiteral("corvalen-ombrix"));
    ombrix::Program program;
    program.form.show();
#endif
    return application.exec();
}
