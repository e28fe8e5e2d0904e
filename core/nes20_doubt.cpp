#include "core/nes20_doubt.h"

#include <algorithm>

#include "core/character_class.h"
#include "core/saturating.h"
#include "core/size_against_header.h"

namespace ombrix {
namespace {

constexpr std::size_t shortestTailText = 5;

}  // namespace

bool TailReadsAsText(const HeaderBytes& header) {
    auto tail = header.begin() + tailOffset;
    auto textEnd = std::find_if_not(tail, header.end(), IsPrintableAscii);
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
        std::string text(tail, std::find(tail, header.end(), std::uint8_t{0}));
        return marked + "bytes 8-15 read as text \"" + text + "\"";
    }
    std::uint64_t declared = DeclaredFileSize(header, HeaderVersion::nes20);
    if (declared == saturated) {
        return marked + "its sizes are beyond any file";
    }
    if (declared > fileSize) {
        return marked + "the file is " + SizeAgainstHeader(fileSize, declared);
    }
    return "";
}

}  // namespace ombrix
