#include "ui/remembered.h"

#include <QByteArray>
#include <QDir>
#include <QSettings>
#include <QVariant>
#include <QVariantList>
#include <algorithm>

namespace ombrix::remembered {
namespace {

const QString recentKey = QStringLiteral("RecentRoms");

// Made for each use: the file is found anew from the environment, and what
// another window wrote since is read.
QSettings Settings() {
    return QSettings(SettingsFile(), QSettings::IniFormat);
}

QString FolderKey(const QString& kind) {
    return QStringLiteral("Folders/") + kind;
}

QByteArray Bytes(const std::string& path) {
    return QByteArray(path.data(), static_cast<qsizetype>(path.size()));
}

std::string Path(const QVariant& value) {
    return value.toByteArray().toStdString();
}

}  // namespace

// Relative values are to be ignored, as the XDG base directory rules say;
// Qt's own lookup would take one, against the working directory.
QString SettingsFile() {
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!QDir::isAbsolutePath(config)) {
        config = QDir::homePath() + QStringLiteral("/.config");
    }
    return config + QStringLiteral("/corvalen-ombrix/ombrix.conf");
}

std::vector<std::string> RecentRoms() {
    std::vector<std::string> roms;
    for (const QVariant& value : Settings().value(recentKey).toList()) {
        std::string path = Path(value);
        if (!path.empty() && roms.size() < recentRomCount) {
            roms.push_back(path);
        }
    }
    return roms;
}

void AddRecentRom(const std::string& path) {
    std::vector<std::string> roms = RecentRoms();
    roms.erase(std::remove(roms.begin(), roms.end(), path), roms.end());
    roms.insert(roms.begin(), path);
    roms.resize(std::min(roms.size(), recentRomCount));
    QVariantList values;
    for (const std::string& rom : roms) {
        values.append(Bytes(rom));
    }
    Settings().setValue(recentKey, values);
}

void ClearRecentRoms() {
    Settings().remove(recentKey);
}

std::string Folder(const QString& kind) {
    return Path(Settings().value(FolderKey(kind)));
}

void SetFolder(const QString& kind, const std::string& folder) {
    Settings().setValue(FolderKey(kind), Bytes(folder));
}

}  // namespace ombrix::remembered
