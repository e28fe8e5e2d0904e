/*
 * Looks for signs that an NES 2.0 marker is accidental or its file incomplete, and words the first
 * one found. The text test runs first because text in bytes 8 to 15 would also be read as sizes
 * and give a misleading shortfall.
 */
#include "core/nes20_doubt.h"

#include <algorithm>
#include <limits>

namespace ombrix {
namespace {

constexpr std::size_t shortestTailText = 5;

bool Printable(std::uint8_t byte) {
    return byte >= 0x20 && byte < 0x7F;
}

std::string Bytes(std::uint64_t count) {
    return std::to_string(count) + (count == 1 ? " byte" : " bytes");
}

}  // namespace

bool TailReadsAsText(const HeaderBytes& header) {
    auto tail = header.begin() + tailOffset;
    auto textEnd = std::find_if_not(tail, header.end(), Printable);
    return static_cast<std::size_t>(textEnd - tail) >= shortestTailText &&
           std::all_of(textEnd, header.end(), [](std::uint8_t byte) { return byte == 0; });
}

std::string Nes20Doubt(const HeaderBytes& header, std::uint64_t fileSize) {
    if (!HasNes20Marker(header)) {
        return "";
    }
    const std::string marked = "marked NES 2.0, but ";
    if (TailReadsAsText(header)) {
        auto tail = header.begin() + tailOffset;
        // A text that fills all eight bytes has no zero, and the search then stops at the header's
        // end.
        std::string text(tail, std::find(tail, header.end(), std::uint8_t{0}));
        return marked + "bytes 8-15 read as text \"" + text + "\"";
    }
    std::uint64_t declared = DeclaredFileSize(header, HeaderVersion::nes20);
    // A saturated total is no real size, so a difference from it would mean nothing.
    if (declared == std::numeric_limits<std::uint64_t>::max()) {
        return marked + "its sizes are beyond any file";
    }
    if (declared > fileSize) {
        return marked + "the file is " + Bytes(declared - fileSize) +
               " shorter than its header says";
    }
    return "";
}

}  // namespace ombrix
