#include "core/numeric_value.h"

#include <algorithm>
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
        value = value * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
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

// A decimal number as read so far: the text std::from_chars converts, and its decimal
// magnitude (digits before the point, less zeros after it, plus the exponent), which
// tells an overflow from an underflow when the value is out of range.
struct DecimalNumber {
    std::string text;
    long long magnitude = 0;
};

// A leading + or -: true for -. Moves `i` past it.
bool ReadSign(std::string_view text, std::size_t& i) {
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        return text[i++] == '-';
    }
    return false;
}

// Digits with at most one point, up to the first other character. False when no digit
// other than 0 came: the value is 0.
bool ReadDigits(std::string_view text, std::size_t& i, DecimalNumber& number) {
    bool seenPoint = false;
    bool seenSignificant = false;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (IsDigit(c)) {
            seenSignificant = seenSignificant || c != '0';
            if (seenSignificant && !seenPoint) {
                ++number.magnitude;
            } else if (!seenSignificant && seenPoint) {
                --number.magnitude;
            }
            number.text += c;
        } else if (c == '.' && !seenPoint) {
            seenPoint = true;
            number.text += c;
        } else {
            break;
        }
    }
    return seenSignificant;
}

// E, e, D or d, an optional sign and digits; without a digit there is no exponent.
void ReadExponent(std::string_view text, std::size_t i, DecimalNumber& number) {
    if (i >= text.size() ||
        !(text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
        return;
    }
    ++i;
    bool negative = ReadSign(text, i);
    long long exponent = 0;
    std::string digits;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        digits += text[i];
        // Far past the double range already; the digits still go to from_chars.
        if (exponent < 1'000'000'000) {
            exponent = exponent * 10 + (text[i] - '0');
        }
    }
    if (!digits.empty()) {
        number.text += negative ? "e-" : "e";
        number.text += digits;
        number.magnitude += negative ? -exponent : exponent;
    }
}

// Too small to represent reads as 0; too large is an overflow.
double ValueOf(const DecimalNumber& number) {
    double value = 0;
    auto [end, error] =
        std::from_chars(number.text.data(), number.text.data() + number.text.size(), value);
    (void)end;
    if (error == std::errc::result_out_of_range) {
        if (number.magnitude > 0) {
            throw Overflow();
        }
        value = 0;
    }
    return value;
}

// Decimal numbers: sign, digits with at most one point, then an optional exponent
// introduced by E, e, D or d.
double DecimalValue(std::string_view text) {
    std::size_t i = 0;
    bool negative = ReadSign(text, i);
    DecimalNumber number;
    if (!ReadDigits(text, i, number)) {
        return 0;
    }
    ReadExponent(text, i, number);
    double value = ValueOf(number);
    return negative ? -value : value;
}

}  // namespace

double NumericValue(std::string_view text) {
    // Most texts are a few plain digits (header counts, mapper numbers):
    // their value is exact as an integer, without the decimal reading.
    if (!text.empty() && text.size() <= 15 && std::all_of(text.begin(), text.end(), IsDigit)) {
        std::uint64_t value = 0;
        for (char c : text) {
            value = value * 10 + static_cast<std::uint64_t>(c - '0');
        }
        return static_cast<double>(value);
    }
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
