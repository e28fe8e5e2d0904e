// ombrix_screenshot PATH [nes2]: saves a picture of the window with a ROM
// loaded, for the README; with "nes2" the ROM's header is NES 2.0. `make
// screenshot` runs it; the tests never write it.
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFont>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <string>

#include "script/workspace.h"
#include "tests/support/scripted_prompts.h"
#include "tests/ui/config_home.h"
#include "ui/main_form.h"

int main(int argc, char** argv) {
    bool nes20 = argc == 3 && std::string(argv[2]) == "nes2";
    if (argc != 2 && !nes20) {
        std::fprintf(stderr, "usage: ombrix_screenshot PATH.png [nes2]\n");
        return 2;
    }
    // The ROM it loads goes into no user's Open Recent.
    ombrix::testing::ConfigHome config;
    QApplication application(argc, argv);
    // As the real-window tests take them: the font's size, and how long the
    // window stays up for a picture of the whole screen.
    bool sized = false;
    double points = qEnvironmentVariable("OMBRIX_TEST_POINTS").toDouble(&sized);
    if (sized) {
        QFont font = QApplication::font();
        font.setPointSizeF(points);
        QApplication::setFont(font);
    }
    int holdMs = qEnvironmentVariableIntValue("OMBRIX_SCREENSHOT_HOLD_MS");
    // A cursor that does not blink makes the picture the same on every run.
    QApplication::setCursorFlashTime(0);
    QTemporaryDir dir;
    QFile rom(dir.filePath("game.nes"));
    // Mapper 4 (MMC3), 8 x 16 KiB PRG, 16 x 8 KiB CHR, vertical mirroring and a battery.
    // As NES 2.0: submapper 1, 8 KiB of battery-backed PRG-RAM, NTSC, standard controllers.
    std::string header =
        nes20 ? std::string("NES\x1a\x08\x10\x43\x08\x10\x00\x70\x00\x00\x00\x00\x01", 16)
              : std::string("NES\x1a\x08\x10\x43\x00", 8) + std::string(8, '\0');
    std::string bytes = header + std::string(8 * 16384 + 16 * 8192, '\x5a');
    if (!rom.open(QIODevice::WriteOnly) ||
        rom.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
            static_cast<qint64>(bytes.size())) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(rom.fileName()));
        return 1;
    }
    rom.close();

    ombrix::testing::ScriptedPrompts prompts;
    prompts.fileAnswers = {QFile::encodeName(rom.fileName()).toStdString()};
    ombrix::Workspace workspace(prompts);
    ombrix::MainForm form(workspace);
    form.findChild<QAction*>(QStringLiteral("MenuFileLoad"))->trigger();
    form.CenterOnScreen();
    form.show();
    QApplication::processEvents();
    if (holdMs > 0) {
        QTimer::singleShot(holdMs, &application, &QApplication::quit);
        QApplication::exec();
    }
    if (!form.grab().save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "cannot save %s\n", argv[1]);
        return 1;
    }
    return 0;
}
