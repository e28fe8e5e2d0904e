// Any double into the number texts and the roundings, each checked against an
// independent reading: the C library's nearbyint (half to even) for the
// roundings, printf for whole numbers and hexadecimal, NumericValue for the
// fractions SignedNumberText writes.
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/failure.h"
#include "core/number_text.h"
#include "core/numeric_value.h"
#include "core/rounding.h"

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

template <typename Round>
void CheckRounding(Round round, double value, double lowest, double highest) {
    double expected = std::nearbyint(value);
    bool fits = expected >= lowest && expected <= highest;
    try {
        double rounded = static_cast<double>(round(value));
        Require(fits && rounded == expected);
    } catch (const ombrix::Overflow&) {
        Require(!fits);
    }
}

void CheckRoundings(double value) {
    double rounded = ombrix::RoundHalfEven(value);
    Require(std::isnan(value) ? std::isnan(rounded) : rounded == std::nearbyint(value));
    CheckRounding(ombrix::RoundToInteger, value, -32768, 32767);
    CheckRounding(ombrix::RoundToLong, value, -2147483648.0, 2147483647.0);
    CheckRounding(ombrix::RoundToByte, value, 0, 255);
}

void CheckHexText(double value) {
    double rounded = std::nearbyint(value);
    bool fits = rounded >= -2147483648.0 && rounded <= 2147483647.0;
    try {
        std::string text = ombrix::HexText(value);
        Require(fits);
        char expected[16];
        std::snprintf(expected, sizeof expected, "%" PRIX32,
                      static_cast<std::uint32_t>(static_cast<std::int32_t>(rounded)));
        Require(text == expected);
    } catch (const ombrix::Overflow&) {
        Require(!fits);
    }
}

void CheckSignedNumberText(double value) {
    std::string text = ombrix::SignedNumberText(value);
    Require(!text.empty() && (text[0] == ' ' || text[0] == '-'));
    std::string plain = ombrix::PlainNumberText(value);
    Require(plain == (text[0] == ' ' ? text.substr(1) : text));
    if (!std::isfinite(value)) {
        return;
    }
    double magnitude = std::fabs(value);
    if (value == std::trunc(value) && magnitude < 1e15) {
        char expected[32];
        std::snprintf(expected, sizeof expected, "%lld", static_cast<long long>(magnitude));
        Require(text.substr(1) == expected);
        Require((text[0] == '-') == (value < 0));
    }
    // Fifteen significant digits read back to within half a unit of the last
    // one, plus the rounding of the reading itself.
    if (magnitude >= 2.2250738585072014e-308 && magnitude < 1.7e308) {
        double reread = ombrix::NumericValue(text);
        double ulp = std::nextafter(magnitude, INFINITY) - magnitude;
        Require(std::fabs(reread - value) <= magnitude * 5e-15 + 2 * ulp);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < sizeof(double)) {
        return 0;
    }
    double value;
    std::memcpy(&value, data, sizeof value);
    CheckRoundings(value);
    CheckHexText(value);
    CheckSignedNumberText(value);
    return 0;
}
