#pragma once

#include <cstdint>
#include <string>

#include "core/header_bytes.h"

namespace ombrix {

// Bytes 8 to 15 hold a text (a ripper's tag, say) rather than NES 2.0
// fields: at least five printable ASCII characters from byte 8, and nothing
// but zeros after them. Five reach byte 12, whose bits 2 to 7 no NES 2.0
// header sets, so no real NES 2.0 header reads as text.
bool TailReadsAsText(const HeaderBytes& header);

// Why a header marked NES 2.0 is not to be taken for one, in the words the
// program says it: "marked NES 2.0, but bytes 8-15 read as text "..."" or
// "marked NES 2.0, but the file is N bytes shorter than its header says".
// Empty for a header without the marker, and for one that is NES 2.0 by the
// marker and sizes the file holds. Such a header is reported, never cleaned
// on a guess: it may be a truncated dump whose NES 2.0 bytes are right.
std::string Nes20Doubt(const HeaderBytes& header, std::uint64_t fileSize);

}  // namespace ombrix
