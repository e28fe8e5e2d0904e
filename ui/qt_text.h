#pragma once

#include <QFile>
#include <QString>
#include <string>

namespace ombrix {

// The commands' texts are UTF-8; paths are in the file system's encoding.
inline QString FromText(const std::string& text) {
    return QString::fromStdString(text);
}

inline QString FromPath(const std::string& path) {
    return QFile::decodeName(path.c_str());
}

inline std::string ToPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

}  // namespace ombrix
