#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/failure.h"
#include "core/file_system.h"
#include "gamedb/game_database.h"

namespace ombrix {

// A database file that is not well-formed XML, ends early, or holds a game
// that lacks what every game has; names the file and the line.
class DatabaseError : public Failure {
  public:
    DatabaseError(const std::string& path, std::uint64_t line, const std::string& problem)
        : Failure(path + ":" + std::to_string(line) + ": " + problem), line_(line) {}

    std::uint64_t line() const { return line_; }

  private:
    std::uint64_t line_;
};

// How much memory a read may take. The parser's buffers hold the longest
// token (a start tag with all its attributes, a comment) and a chunk of the
// file, whatever the file's size; a token past its limit is an error that
// names the limit. The games take what they take, up to what the system gives.
struct DatabaseMemory {
    std::size_t parser = std::size_t{256} << 20;
    std::size_t games = SIZE_MAX;
};

// Reads an NES 2.0 XML database (nes20db.xml) in one pass, in chunks. Extra
// comments, unknown elements and attributes, CRLF or LF are all accepted; the
// first comment inside a <game> is its name. Throws FileError when the file
// cannot be opened or read, DatabaseError when its content is broken or the
// read runs out of memory. Read on `files`.
GameDatabase ReadGameDatabase(const std::string& path, const DatabaseMemory& memory = {},
                              FileSystem& files = SystemFiles());

}  // namespace ombrix
