#include "script/part_head.h"

#include <array>
#include <cstdint>
#include <random>

#include "core/hex_bytes.h"

namespace ombrix {
namespace {

constexpr std::string_view headStart = "Corvalen Ombrix fix script: check ";

// The decimal number at the start of `text`, taken off it; nothing when there is none.
std::optional<std::size_t> TakeNumber(std::string_view& text) {
    std::size_t value = 0;
    std::size_t digits = 0;
    // Nine digits at most keep the value below 1,000,000,000; a tenth stays in the text, so the
    // fixed words expected next do not match.
    while (digits < text.size() && digits < 9 && text[digits] >= '0' && text[digits] <= '9') {
        value = value * 10 + static_cast<std::size_t>(text[digits] - '0');
        ++digits;
    }
    if (digits == 0) {
        return std::nullopt;
    }
    text.remove_prefix(digits);
    return value;
}

// On a mismatch `text` stays as it was.
bool TakeText(std::string_view& text, std::string_view start) {
    if (!text.starts_with(start)) {
        return false;
    }
    text.remove_prefix(start.size());
    return true;
}

}  // namespace

std::string PartHeadText(const PartHead& head) {
    return std::string(headStart) + head.checkId + " part " + std::to_string(head.part) + " of " +
           std::to_string(head.parts);
}

std::optional<PartHead> ReadPartHead(std::string_view line) {
    constexpr std::size_t idLength = 16;
    PartHead head;
    if (!TakeText(line, "REM ") || !TakeText(line, headStart) || line.size() < idLength) {
        return std::nullopt;
    }
    head.checkId = std::string(line.substr(0, idLength));
    line.remove_prefix(idLength);
    std::optional<std::size_t> part;
    std::optional<std::size_t> parts;
    // The order of these tests is the order of the line. A blank must follow the second number,
    // and "part 4 of 3" is refused.
    if (!TakeText(line, " part ") || !(part = TakeNumber(line)) || !TakeText(line, " of ") ||
        !(parts = TakeNumber(line)) || !TakeText(line, " ") || *part == 0 || *part > *parts) {
        return std::nullopt;
    }
    head.part = *part;
    head.parts = *parts;
    return head;
}

std::string NewCheckId() {
    std::random_device source;
    std::uint64_t id = static_cast<std::uint64_t>(source()) << 32 | source();
    std::array<std::uint8_t, 8> bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(id >> (56 - 8 * i));
    }
    return HexBytes(bytes);
}

}  // namespace ombrix
