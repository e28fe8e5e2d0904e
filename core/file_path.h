#pragma once

#include <string>
#include <utility>

namespace ombrix {

// Finds the file a path means when the path as it stands names none: script
// paths are typed in any case and matched to the names on disk this way.
class PathMatcher {
  public:
    // The path to open instead of `path`, which names nothing.
    virtual std::string Match(const std::string& path) = 0;
    // `path`, which Match gave, names nothing either: what may have changed is
    // looked at again. The path to try instead, or `path` when there is none.
    virtual std::string Rematch(const std::string& path) = 0;
    // The file at `path`, which Match or Rematch gave, is open: it exists now.
    virtual void Opened(const std::string& path) = 0;

  protected:
    ~PathMatcher() = default;
};

// The file an operation is to open: a path, used as it stands, or a path a
// user typed together with what finds the file it means. A path that names a
// file as it stands costs nothing more than the open.
struct FilePath {
    FilePath(std::string given) : path(std::move(given)) {}
    FilePath(const char* given) : path(given) {}
    FilePath(std::string typed, PathMatcher& finder) : path(std::move(typed)), matcher(&finder) {}

    std::string path;
    PathMatcher* matcher = nullptr;
};

}  // namespace ombrix
