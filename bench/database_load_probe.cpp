// Loads an NES 2.0 database once and prints its game count and the time the
// load took; bench/gamedb.sh runs it under /usr/bin/time for the peak memory.
#include <chrono>
#include <cstdio>

#include "core/failure.h"
#include "gamedb/read_game_database.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: database_load_probe nes20db.xml\n", stderr);
        return 2;
    }
    auto start = std::chrono::steady_clock::now();
    try {
        ombrix::GameDatabase database = ombrix::ReadGameDatabase(argv[1]);
        std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        std::printf("%zu games, date %s, loaded in %.1f ms\n", database.entries().size(),
                    database.date().c_str(), took.count());
    } catch (const ombrix::Failure& failure) {
        std::fprintf(stderr, "%s\n", failure.what());
        return 1;
    }
    return 0;
}
