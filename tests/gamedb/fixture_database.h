#pragma once

#include "gamedb/read_game_database.h"
#include "tests/support/gamedb_fixture.h"

namespace ombrix::testing {

// The fixture database, read once for all the tests that only look games up in it.
inline const GameDatabase& FixtureDatabase() {
    static const GameDatabase database = ReadGameDatabase(GameDatabaseFixturePath());
    return database;
}

}  // namespace ombrix::testing
