#pragma once

#include <string>

#include "core/file_system.h"

namespace ombrix {

// A mistyped path must not cost a ROM. Throws FileError for `path` unless no
// file has the name or the file is plainly text, as an earlier infosheet or
// fix script is. A ROM is never replaced: a file that starts with the iNES
// signature, has a ROM's name (".nes" in any letter case), or holds a NUL byte
// in its first 64 KiB (every ROM's data has some; text has none). Nor is a
// file that is not a regular one. `writer` says what would have replaced it
// ("an infosheet", "a fix script").
void RefuseToReplaceRom(FileSystem& files, const std::string& path, const std::string& writer);

}  // namespace ombrix
