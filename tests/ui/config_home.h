#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

namespace ombrix::testing {

// Points $XDG_CONFIG_HOME, where the window keeps the ROMs it loaded and its
// choosers' folders, at a fresh folder of its own while it lives, so that a
// test neither reads nor writes the user's settings and starts from none.
class ConfigHome {
  public:
    ConfigHome()
        : had_(qEnvironmentVariableIsSet("XDG_CONFIG_HOME")), old_(qgetenv("XDG_CONFIG_HOME")) {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir_.path()));
    }
    ~ConfigHome() {
        if (had_) {
            qputenv("XDG_CONFIG_HOME", old_);
        } else {
            qunsetenv("XDG_CONFIG_HOME");
        }
    }
    ConfigHome(const ConfigHome&) = delete;
    ConfigHome& operator=(const ConfigHome&) = delete;

    QString path() const { return dir_.path(); }

  private:
    QTemporaryDir dir_;
    bool had_;
    QByteArray old_;
};

}  // namespace ombrix::testing
