#include "panel/read_panel.h"
#include "panel/set_keys.h"

#include <cmath>
#include <limits>

#include "core/number_text.h"
#include "core/numeric_value.h"
#include "core/rounding.h"
#include "panel/flag_nibble.h"

namespace ombrix {
namespace {

// NumericValue, with nothing for a value too large for a double.
std::optional<double> ValueOf(const std::string& text) {
    try {
        return NumericValue(text);
    } catch (const Overflow&) {
        return std::nullopt;
    }
}

Reading<std::uint64_t> WholeOf(const std::string& key, const std::string& text,
                               std::optional<double> value) {
    if (!value) {
        return Overflow(key + " " + text + " is too large a number");
    }
    double rounded = RoundHalfEven(*value);
    if (rounded < 0) {
        return Overflow(key + " " + text + " is below 0");
    }
    constexpr double past64Bits = 18446744073709551616.0;
    return rounded >= past64Bits ? std::numeric_limits<std::uint64_t>::max()
                                 : static_cast<std::uint64_t>(rounded);
}

struct ReadNumber {
    PanelNumber number;
    std::optional<double> value;  // nothing: too large for a double
};

ReadNumber Read(std::string key, const std::string& text) {
    ReadNumber read;
    read.value = ValueOf(text);
    read.number.checked = read.value.value_or(INFINITY);
    read.number.whole = WholeOf(key, text, read.value);
    read.number.key = std::move(key);
    read.number.text = text;
    return read;
}

// A size count as its header byte; an overflow names the field, its text and the range.
std::uint8_t CountByte(const char* field, const ReadNumber& count) {
    try {
        if (!count.value) {
            throw Overflow();
        }
        return RoundToByte(*count.value);
    } catch (const Overflow&) {
        throw Overflow(std::string(field) + " count " + count.number.text +
                       " does not fit in a header byte (0 to " +
                       std::to_string(FieldLimit(HeaderField::prgRom, HeaderVersion::ines)) + ")");
    }
}
static_assert(FieldLimit(HeaderField::prgRom, HeaderVersion::ines) ==
              FieldLimit(HeaderField::chrRom, HeaderVersion::ines));

std::string MapperHex(const ReadNumber& mapper) {
    try {
        if (!mapper.value) {
            throw Overflow();
        }
        return MapperHexText(*mapper.value);
    } catch (const Overflow&) {
        throw Overflow("mapper number " + mapper.number.text +
                       " does not fit in 32 bits (-2147483648 to 2147483647)");
    }
}

// The bytes an iNES save has always written, conversions and all: the counts
// rounded half to even into a byte, the mapper rounded into a 32-bit number,
// shown in hex and split back through "&h" digits (a mapper past 255 keeps
// its first two digits). Scripts and the window's byte tip rely on exactly
// these results, so they stay, failures included, beside the checked NES 2.0
// reading of the same texts.
Reading<InesSave> InesSaveAsEver(const ReadNumber& prg, const ReadNumber& chr,
                                 const ReadNumber& mapper, const std::string& flagDigit) {
    try {
        InesSave save;
        save.header[prgOffset] = CountByte("PRG", prg);
        save.header[chrOffset] = CountByte("CHR", chr);
        save.hex = MapperHex(mapper);
        save.digits = MapperDigits(save.hex);
        MapperBytes bytes = SplitMapper(save.digits, flagDigit);
        save.header[flags6Offset] = bytes.offset6;
        save.header[flags7Offset] = bytes.offset7;
        return save;
    } catch (const Overflow& overflow) {
        return overflow;
    }
}

}  // namespace

PanelValues ReadPanel(const FieldPanel& panel) {
    PanelValues values;
    values.format = panel.format();
    values.loadedNes20 = panel.loadedNes20();
    values.flagDigit = FlagNibbleFromPanel(panel);
    ReadNumber mapper = Read("MAP", panel.mapper());
    ReadNumber prg = Read("PRG", panel.prg());
    ReadNumber chr = Read("CHR", panel.chrs());
    values.inesSave = InesSaveAsEver(prg, chr, mapper, values.flagDigit);
    values.mapper = std::move(mapper.number);
    values.prg = std::move(prg.number);
    values.chr = std::move(chr.number);
    for (std::size_t i = 0; i < nes20FieldCount; ++i) {
        auto field = static_cast<Nes20Field>(i);
        if (const std::optional<std::string>& text = panel.Nes20(field)) {
            values.nes20[i] =
                Nes20Number{Read(Nes20FieldKey(field), *text).number, panel.Nes20Edited(field)};
        }
    }
    return values;
}

}  // namespace ombrix
