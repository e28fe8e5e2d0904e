/*
 * Checks that HexBytes writes bytes as upper-case hex pairs with the separator between them only,
 * and that AppendHexByte adds one such pair to existing text.
 */
#include "core/hex_bytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ombrix {
namespace {

TEST(HexBytes, WritesTwoUpperCaseDigitsAByteHighNibbleFirst) {
    struct Case {
        std::vector<std::uint8_t> bytes;
        const char* separator;
        std::string text;
    };
    for (const Case& c : {
             Case{{}, " ", ""},
             Case{{0x00}, " ", "00"},
             Case{{0x4E, 0x45, 0x53, 0x1A}, " ", "4E 45 53 1A"},
             Case{{0x0A, 0xF0, 0xFF, 0x9B}, "", "0AF0FF9B"},
             Case{{0x01, 0x23}, ", ", "01, 23"},
         }) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(HexBytes(c.bytes, c.separator), c.text);
    }
    // The text starts as a backslash and x, which must stay in front of the new digits.
    std::string appended = "\\x";
    AppendHexByte(appended, 0x7F);
    EXPECT_EQ(appended, "\\x7F");
}

}  // namespace
}  // namespace ombrix
