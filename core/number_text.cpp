#include "core/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/rounding.h"

namespace ombrix {
namespace {

constexpr int significantDigits = 15;
constexpr int firstExponentForm = 15;  // 1E15 and above
constexpr int lastFixedExponent = -4;  // 0.0001 and above

// A finite magnitude above 0 rounded to 15 significant digits, without the zeros at
// their end, and the decimal exponent of the first digit: 1234.5 is {"12345", 3}.
struct SignificantDigits {
    std::string digits;
    int exponent = 0;
};

SignificantDigits RoundedDigits(double magnitude) {
    // Scientific form with 15 significant digits: d.dddddddddddddde±x.
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, magnitude,
                                      std::chars_format::scientific, significantDigits - 1);
    (void)error;
    std::string_view scientific(buffer, static_cast<std::size_t>(end - buffer));
    std::size_t e = scientific.find('e');
    SignificantDigits number;
    number.exponent = std::atoi(std::string(scientific.substr(e + 1)).c_str());
    for (char c : scientific.substr(0, e)) {
        if (c != '.') {
            number.digits += c;
        }
    }
    while (number.digits.size() > 1 && number.digits.back() == '0') {
        number.digits.pop_back();
    }
    return number;
}

// "1E+15", "1.5E-05": one digit before the point, at least two in the exponent.
std::string ExponentForm(const SignificantDigits& number) {
    const std::string& digits = number.digits;
    std::string text = digits.substr(0, 1);
    if (digits.size() > 1) {
        text += '.' + digits.substr(1);
    }
    std::string exponentText = std::to_string(std::abs(number.exponent));
    if (exponentText.size() < 2) {
        exponentText.insert(0, "0");
    }
    return text + "E" + (number.exponent < 0 ? "-" : "+") + exponentText;
}

// The digits with the point in its place, and no 0 before it: ".0005", "12.5", "1500".
std::string FixedForm(const SignificantDigits& number) {
    const std::string& digits = number.digits;
    if (number.exponent < 0) {
        return "." + std::string(static_cast<std::size_t>(-number.exponent - 1), '0') + digits;
    }
    auto wholeDigits = static_cast<std::size_t>(number.exponent + 1);
    if (digits.size() <= wholeDigits) {
        return digits + std::string(wholeDigits - digits.size(), '0');
    }
    return digits.substr(0, wholeDigits) + "." + digits.substr(wholeDigits);
}

std::string Magnitude(double magnitude) {
    if (std::isinf(magnitude)) {
        return "INF";
    }
    if (std::isnan(magnitude)) {
        return "NAN";
    }
    if (magnitude == 0) {
        return "0";
    }
    // A whole number below 1E15 has at most 15 digits, so it stands as it is:
    // the header counts and entry numbers need no rounding.
    if (magnitude < 1e15 && magnitude == std::floor(magnitude)) {
        char buffer[16];
        auto [end, error] =
            std::to_chars(buffer, buffer + sizeof buffer, static_cast<std::uint64_t>(magnitude));
        (void)error;
        return std::string(buffer, end);
    }
    SignificantDigits number = RoundedDigits(magnitude);
    bool exponentForm = number.exponent >= firstExponentForm || number.exponent < lastFixedExponent;
    return exponentForm ? ExponentForm(number) : FixedForm(number);
}

std::string Hex(std::uint32_t value) {
    char buffer[16];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, 16);
    (void)error;
    std::string text(buffer, end);
    for (char& c : text) {
        if (c >= 'a' && c <= 'f') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return text;
}

}  // namespace

std::string SignedNumberText(double number) {
    bool negative = std::signbit(number) && number != 0 && !std::isnan(number);
    return (negative ? "-" : " ") + Magnitude(std::fabs(number));
}

std::string PlainNumberText(double number) {
    std::string text = SignedNumberText(number);
    return text[0] == ' ' ? text.substr(1) : text;
}

std::string HexText(std::int32_t value) {
    return Hex(static_cast<std::uint32_t>(value));
}

std::string HexText(double value) {
    return HexText(RoundToLong(value));
}

}  // namespace ombrix
