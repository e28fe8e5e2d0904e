#pragma once

#include <string>

#include "core/file_system.h"
#include "core/header_bytes.h"

namespace ombrix {

// Writes `header` over the first 16 bytes of the file, in place, in one
// positioned write: every byte as given, the signature, reserved bits and
// junk too, so that bytes no panel can hold come back as they were. The rest
// of the file stays. Refused, with nothing written: a missing file (none is
// made) and a file shorter than a header, which the write would lengthen.
void PutHeader(const std::string& path, const HeaderBytes& header,
               FileSystem& files = SystemFiles());

}  // namespace ombrix
