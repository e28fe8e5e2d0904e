#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/failure.h"
#include "core/file_system.h"

namespace ombrix {

// The file name every place holds the database under.
inline constexpr const char* databaseFileName = "nes20db.xml";

// No database in any of the places looked in; says which.
class DatabaseNotFound : public Failure {
  public:
    explicit DatabaseNotFound(std::vector<std::string> places);

    const std::vector<std::string>& places() const { return places_; }

  private:
    std::vector<std::string> places_;
};

// The places a database is looked for when none is named, in order:
// $XDG_DATA_HOME/corvalen-ombrix/nes20db.xml (or ~/.local/share/... when that
// is unset, empty or relative), then in the program's data folders: beside
// the program, then the installation's (ProgramFolders).
std::vector<std::string> DatabasePlaces(const char* xdgDataHome, const char* home,
                                        const std::string& programDirectory);

// DatabasePlaces for this process's environment and program.
std::vector<std::string> DatabasePlacesHere();

// The first of `places` that exists on `files`: where the database is taken from.
std::optional<std::string> FirstDatabasePlace(const std::vector<std::string>& places,
                                              FileSystem& files);

// `named` when given (whether or not it exists: reading it reports that),
// else the first of DatabasePlaces for this process's environment that
// exists. Throws DatabaseNotFound.
std::string LocateGameDatabase(const std::optional<std::string>& named);

}  // namespace ombrix
