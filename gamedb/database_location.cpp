/*
 * Builds the ordered list of paths where a database may lie and picks the first that exists. The
 * environment's values come in as arguments, so DatabasePlaces can be called with other ones than
 * this process has. LocateGameDatabase hands the list it searched on to DatabaseNotFound, whose
 * message thus names just the places tried.
 */
#include "gamedb/database_location.h"

#include <cstdlib>

#include "core/file_system.h"
#include "core/program_directory.h"
#include "core/program_files.h"

namespace ombrix {
namespace {

std::string PlacesText(const std::vector<std::string>& places) {
    std::string text =
        "no NES 2.0 database (" + std::string(databaseFileName) + ") found; looked for";
    for (const std::string& place : places) {
        text += "\n  " + place;
    }
    return text;
}

bool Absolute(const char* path) {
    // An unset variable comes from getenv as null, and an empty one has its terminating zero here,
    // so neither counts.
    return path != nullptr && path[0] == '/';
}

}  // namespace

// The base class is initialized before places_, so the text is made while `places` still holds its
// strings.
DatabaseNotFound::DatabaseNotFound(std::vector<std::string> places)
    : Failure(PlacesText(places)), places_(std::move(places)) {}

std::vector<std::string> DatabasePlaces(const char* xdgDataHome, const char* home,
                                        const std::string& programDirectory) {
    std::vector<std::string> places;
    // Relative values are to be ignored, as the XDG base directory rules say.
    if (Absolute(xdgDataHome)) {
        places.push_back(std::string(xdgDataHome) + "/corvalen-ombrix/" + databaseFileName);
    } else if (Absolute(home)) {
        // Reached only without a usable XDG_DATA_HOME: the list never holds both folders.
        places.push_back(std::string(home) + "/.local/share/corvalen-ombrix/" + databaseFileName);
    }
    for (const std::string& folder : ProgramFolders(programDirectory, ProgramPart::data)) {
        places.push_back(folder + "/" + databaseFileName);
    }
    return places;
}

std::vector<std::string> DatabasePlacesHere() {
    return DatabasePlaces(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"), ProgramDirectory());
}

std::optional<std::string> FirstDatabasePlace(const std::vector<std::string>& places,
                                              FileSystem& files) {
    for (const std::string& place : places) {
        if (files.Exists(place)) {
            return place;
        }
    }
    return std::nullopt;
}

std::string LocateGameDatabase(const std::optional<std::string>& named) {
    if (named) {
        return *named;
    }
    std::vector<std::string> places = DatabasePlacesHere();
    if (std::optional<std::string> place = FirstDatabasePlace(places, SystemFiles())) {
        return *place;
    }
    throw DatabaseNotFound(std::move(places));
}

}  // namespace ombrix
