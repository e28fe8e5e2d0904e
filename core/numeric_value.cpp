#include "core/numeric_value.h"

#include <charconv>
#include <cstdint>
#include <string>

#include "core/failure.h"

namespace ombrix {
namespace {

bool IsIgnored(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

int DigitValue(char c, int base) {
    int value = -1;
    if (c >= '0' && c <= '9') {
        value = c - '0';
    } else if (c >= 'a' && c <= 'f') {
        value = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
        value = c - 'A' + 10;
    }
    return value < base ? value : -1;
}

// "&H" and "&O" numbers: up to 16 bits of value read as a 16-bit signed
// number, up to 32 bits as a 32-bit one. For hexadecimal the digit count
// decides ("&H0FFFF" is 65535, "&HFFFF" is -1).
double PrefixedValue(std::string_view digits, int base) {
    std::uint64_t value = 0;
    std::size_t count = 0;
    for (char c : digits) {
        int digit = DigitValue(c, base);
        if (digit < 0) {
            break;
        }
        value = value * base + digit;
        ++count;
        if (value > 0xFFFFFFFFu) {
            throw Overflow();
        }
    }
    bool sixteenBits = base == 16 ? count <= 4 : value <= 0xFFFFu;
    if (sixteenBits) {
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
    }
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

// Decimal numbers: sign, digits with at most one point, then an optional
// exponent introduced by E, e, D or d.
double DecimalValue(std::string_view text) {
    std::string number;
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // The decimal magnitude (digits before the point, less zeros after it)
    // tells an overflow from an underflow when the value is out of range.
    long long magnitude = 0;
    bool seenPoint = false;
    bool seenDigit = false;
    bool seenSignificant = false;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (IsDigit(c)) {
            seenDigit = true;
            seenSignificant = seenSignificant || c != '0';
            if (seenSignificant && !seenPoint) {
                ++magnitude;
            } else if (!seenSignificant && seenPoint) {
                --magnitude;
            }
            number += c;
        } else if (c == '.' && !seenPoint) {
            seenPoint = true;
            number += c;
        } else {
            break;
        }
    }
    if (!seenDigit || !seenSignificant) {
        return 0;
    }
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
        std::size_t j = i + 1;
        bool negativeExponent = false;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
            negativeExponent = text[j] == '-';
            ++j;
        }
        long long exponent = 0;
        std::string exponentDigits;
        for (; j < text.size() && IsDigit(text[j]); ++j) {
            exponentDigits += text[j];
            if (exponent < 1'000'000'000) {
                exponent = exponent * 10 + (text[j] - '0');
            }
        }
        if (!exponentDigits.empty()) {
            number += negativeExponent ? "e-" : "e";
            number += exponentDigits;
            magnitude += negativeExponent ? -exponent : exponent;
        }
    }
    double value = 0;
    auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    (void)end;
    if (error == std::errc::result_out_of_range) {
        // Too small to represent reads as 0; too large is an overflow.
        if (magnitude > 0) {
            throw Overflow();
        }
        value = 0;
    }
    return negative ? -value : value;
}

}  // namespace

double NumericValue(std::string_view text) {
    std::string compact;
    compact.reserve(text.size());
    for (char c : text) {
        if (!IsIgnored(c)) {
            compact += c;
        }
    }
    std::string_view rest = compact;
    if (rest.size() >= 2 && rest[0] == '&') {
        if (rest[1] == 'H' || rest[1] == 'h') {
            return PrefixedValue(rest.substr(2), 16);
        }
        if (rest[1] == 'O' || rest[1] == 'o') {
            return PrefixedValue(rest.substr(2), 8);
        }
    }
    return DecimalValue(rest);
}

}  // namespace ombrix
