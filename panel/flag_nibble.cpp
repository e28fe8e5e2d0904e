/*
 * Converts between the panel's view of flags and mapper and the two header bytes that hold them,
 * flags 6 and 7. One pair of functions turns the check boxes into a hex digit and back. The rest
 * joins a mapper number from the two bytes, or writes it as hex digits and splits those into bytes
 * again, with the flag digit as the low half of byte 6.
 */
#include "panel/flag_nibble.h"

#include <array>

#include "core/header_bytes.h"
#include "core/number_text.h"
#include "core/numeric_value.h"
#include "core/rounding.h"
#include "core/text_ops.h"
#include "panel/field_panel.h"

namespace ombrix {
namespace {

// The rows below are filled by position, so the member order must match their columns. Row B, for
// instance, checks `vm`, `bat` and `vram`: 1 + 2 + 8 = 11.
struct FlagRow {
    char digit;
    bool hm, vm, bat, train, vram;
};

// Every row checks exactly one mirroring box, so applying a row leaves the
// pair exactly as the row says whatever it held before.
constexpr std::array<FlagRow, 16> flagRows{{
    {'0', 1, 0, 0, 0, 0},
    {'1', 0, 1, 0, 0, 0},
    {'2', 1, 0, 1, 0, 0},
    {'3', 0, 1, 1, 0, 0},
    {'4', 1, 0, 0, 1, 0},
    {'5', 0, 1, 0, 1, 0},
    {'6', 1, 0, 1, 1, 0},
    {'7', 0, 1, 1, 1, 0},
    {'8', 1, 0, 0, 0, 1},
    {'9', 0, 1, 0, 0, 1},
    {'A', 1, 0, 1, 0, 1},
    {'B', 0, 1, 1, 0, 1},
    {'C', 1, 0, 0, 1, 1},
    {'D', 0, 1, 0, 1, 1},
    {'E', 1, 0, 1, 1, 1},
    {'F', 0, 1, 1, 1, 1},
}};

// An upper-case hex digit's value, -1 for any other character.
int HexDigitValue(char digit) {
    if (digit >= '0' && digit <= '9') {
        return digit - '0';
    }
    if (digit >= 'A' && digit <= 'F') {
        return digit - 'A' + 10;
    }
    return -1;
}

}  // namespace

std::string FlagNibbleFromPanel(const FieldPanel& panel) {
    // With neither mirroring box checked, as in a new panel, the digit is 0 whatever the other
    // flags hold.
    if (!panel.hm() && !panel.vm()) {
        return "0";
    }
    // `hm` adds nothing, being the zero state of the mirroring bit: `vm` with `vram` gives 9, `hm`
    // with `vram` gives 8.
    int nibble = (panel.vm() ? 1 : 0) + (panel.bat() ? 2 : 0) + (panel.train() ? 4 : 0) +
                 (panel.vram() ? 8 : 0);
    return HexText(nibble);
}

void ApplyFlagNibble(FieldPanel& panel, const std::string& digit) {
    // Stays in force when no row matches: every flag is cleared, but the pair rule then leaves a
    // linked panel with `hm` checked, because `vm` is unchecked last.
    FlagRow row{' ', 0, 0, 0, 0, 0};
    for (const FlagRow& candidate : flagRows) {
        if (ExactEquals(digit, std::string(1, candidate.digit))) {
            row = candidate;
            break;
        }
    }
    panel.SetHm(row.hm);
    panel.SetVm(row.vm);
    panel.SetBat(row.bat);
    panel.SetTrain(row.train);
    panel.SetVram(row.vram);
}

JoinedMapper JoinMapper(std::uint8_t offset6, std::uint8_t offset7) {
    // The other bytes stay zero, and reading as iNES limits the mapper to these two: 0x41 and 0x10
    // give mapper 20 and flag digit 1.
    HeaderBytes header{};
    header[flags6Offset] = offset6;
    header[flags7Offset] = offset7;
    std::uint32_t mapper = FieldValue(header, HeaderField::mapper, HeaderVersion::ines);
    return {PlainNumberText(static_cast<double>(mapper)),
            HexText(static_cast<std::int32_t>(FlagNibble(header)))};
}

std::string MapperHexText(double mapper) {
    return HexText(mapper);
}

std::string MapperDigits(const std::string& mapperHex) {
    // SplitMapper takes the first digit as the high one, so "4" has to become "04".
    return TextLength(mapperHex) == 1 ? "0" + mapperHex : mapperHex;
}

MapperBytes SplitMapper(const std::string& mapperDigits, const std::string& flagDigit) {
    // Every save reads the panel through here: the usual digits without the
    // number reader, to the same bytes it reads from "&h" and them.
    if (mapperDigits.size() >= 2 && flagDigit.size() == 1) {
        int high = HexDigitValue(mapperDigits[0]);
        int low = HexDigitValue(mapperDigits[1]);
        int flag = HexDigitValue(flagDigit[0]);
        // One unusable character, a lower-case digit included, sends the whole input to the number
        // reader. Otherwise "14" with "1" gives 4 * 16 + 1 = 0x41 and 1 * 16 = 0x10; the largest
        // result, 255, still fits a byte.
        if (high >= 0 && low >= 0 && flag >= 0) {
            return {static_cast<std::uint8_t>(low * 16 + flag),
                    static_cast<std::uint8_t>(high * 16)};
        }
    }
    // SubText counts from 1, so these are the same two characters as above.
    std::string high = SubText(mapperDigits, 1, 1);
    std::string low = SubText(mapperDigits, 2, 1);
    return {RoundToByte(NumericValue("&h" + low + flagDigit)),
            RoundToByte(NumericValue("&h" + high + "0"))};
}

}  // namespace ombrix
