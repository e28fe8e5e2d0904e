// Any text into NumericValue. Besides crashes and undefined behaviour, the
// decimal reading is checked against the C library's strtod on the same
// digits, since the two are independent implementations.
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/failure.h"
#include "core/numeric_value.h"

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The longest start of `text` that reads as a decimal number, with its
// exponent letter written as 'e'; "" when there is no digit before the exponent.
std::string DecimalPrefix(std::string_view text) {
    std::string number;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        number += text[i++];
    }
    bool point = false;
    bool digit = false;
    for (; i < text.size() && (IsDigit(text[i]) || (text[i] == '.' && !point)); ++i) {
        point = point || text[i] == '.';
        digit = digit || IsDigit(text[i]);
        number += text[i];
    }
    if (!digit) {
        return "";
    }
    if (i < text.size() && std::string_view("EeDd").find(text[i]) != std::string_view::npos) {
        std::string exponent = "e";
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
            exponent += text[j++];
        }
        bool exponentDigit = false;
        for (; j < text.size() && IsDigit(text[j]); ++j) {
            exponent += text[j];
            exponentDigit = true;
        }
        if (exponentDigit) {
            number += exponent;
        }
    }
    return number;
}

void CheckAgainstStrtod(std::string_view text, double value, bool overflowed) {
    std::string compact;
    for (char c : text) {
        if (c != ' ' && c != '\t' && c != '\n') {
            compact += c;
        }
    }
    if (compact.size() >= 2 && compact[0] == '&' &&
        std::string_view("HhOo").find(compact[1]) != std::string_view::npos) {
        return;
    }
    std::string number = DecimalPrefix(compact);
    if (number.empty()) {
        if (overflowed || value != 0) {
            std::abort();
        }
        return;
    }
    errno = 0;
    double expected = std::strtod(number.c_str(), nullptr);
    bool tooLarge = errno == ERANGE && std::isinf(expected);
    bool tooSmall = errno == ERANGE && !tooLarge;
    if (overflowed != tooLarge) {
        std::abort();
    }
    // A value below the normal range may read as 0 or as the subnormal number.
    if (!overflowed && value != expected && !(tooSmall && value == 0)) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::setlocale(LC_ALL, "C");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    double value = 0;
    bool overflowed = false;
    try {
        value = ombrix::NumericValue(text);
    } catch (const ombrix::Overflow&) {
        overflowed = true;
    }
    if (!overflowed && !std::isfinite(value)) {
        std::abort();
    }
    CheckAgainstStrtod(text, value, overflowed);
    return 0;
}
