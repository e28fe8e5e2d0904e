#pragma once

#include <QString>
#include <string>
#include <vector>

namespace ombrix {

// What the window keeps from one run to the next, in the user's settings file
// ($XDG_CONFIG_HOME/corvalen-ombrix/ombrix.conf, or ~/.config/... when that is
// unset): the ROMs last loaded and the folder each chooser was last used in.
// The file is read and written at each use, so that two windows of the
// program open at once do not undo each other's entries. Paths are kept as
// the file system's bytes, whatever their encoding.
namespace remembered {

// How many ROMs Open Recent lists.
inline constexpr std::size_t recentRomCount = 8;

// The settings file itself, for the user's eyes and for tests.
QString SettingsFile();

// The ROMs last loaded, the latest first.
std::vector<std::string> RecentRoms();
// `path` goes to the top of the list, its older entry out, the oldest past
// the count too.
void AddRecentRom(const std::string& path);
void ClearRecentRoms();

// The folder the chooser of `kind` ("nes", "crs", "check") was last used in,
// "" when none is kept.
std::string Folder(const QString& kind);
void SetFolder(const QString& kind, const std::string& folder);

}  // namespace remembered
}  // namespace ombrix
