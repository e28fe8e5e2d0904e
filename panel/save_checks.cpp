#include "panel/save_checks.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "core/failure.h"
#include "core/numeric_value.h"
#include "core/rounding.h"
#include "core/text_ops.h"
#include "panel/field_panel.h"
#include "panel/flag_nibble.h"

namespace ombrix {
namespace {

// A value too large for a double is outside every range the checks accept.
double CheckedValue(const std::string& text) {
    try {
        return NumericValue(text);
    } catch (const Overflow&) {
        return INFINITY;
    }
}

// Whether a save of the panel writes an NES 2.0 header, as far as the panel knows.
bool WritesNes20(const FieldPanel& panel) {
    return panel.format() == PanelFormat::nes20 ||
           (panel.format() == PanelFormat::asLoaded && panel.loadedNes20());
}

}  // namespace

// An NES 2.0 header holds larger counts and mappers, and fields of its own.
const char* SaveRejection(const FieldPanel& panel) {
    double c = CheckedValue(panel.chrs());
    double p = CheckedValue(panel.prg());
    double m = CheckedValue(panel.mapper());
    if (!WritesNes20(panel)) {
        if (c > 64 || c < 0 || p > 64 || p < 1) {
            return "Invalid CHR or PRG value.  PRG must be a multiple of 16384 and CHR must be a "
                   "multiple of 8192.";
        }
        if (m < 0 || m > 255) {
            return "Invalid mapper number.  Please assign a value between 0 and 255";
        }
    } else {
        // A size in bytes stands for the count it replaces; its own check is the write's.
        constexpr double largestCount = 3839;
        bool chrInBytes = panel.Nes20(Nes20Field::chrSize).has_value();
        bool prgInBytes = panel.Nes20(Nes20Field::prgSize).has_value();
        if ((!chrInBytes && (c > largestCount || c < 0)) ||
            (!prgInBytes && (p > largestCount || p < 1))) {
            return "Invalid CHR or PRG value.  PRG must be 1 to 3839 units of 16384 and CHR 0 to "
                   "3839 units of 8192.";
        }
        if (m < 0 || m > 4095) {
            return "Invalid mapper number.  Please assign a value between 0 and 4095";
        }
    }
    if (ExactEquals(panel.mapper(), "")) {
        return "You need to specify a mapper";
    }
    if (WritesNes20(panel)) {
        auto number = [&panel](Nes20Field field) {
            const std::optional<std::string>& text = panel.Nes20(field);
            return text ? CheckedValue(*text) : 0.0;
        };
        if (double s = number(Nes20Field::submapper); s < 0 || s > 15) {
            return "Invalid submapper number.  Please assign a value between 0 and 15";
        }
        if (double r = number(Nes20Field::miscRoms); r < 0 || r > 3) {
            return "Invalid number of misc ROMs.  Please assign a value between 0 and 3";
        }
    }
    return nullptr;
}

namespace {

// A size count as its header byte; an overflow names the field, its text and the range.
std::uint8_t CountByte(const char* field, const std::string& text) {
    try {
        return RoundToByte(NumericValue(text));
    } catch (const Overflow&) {
        throw Overflow(std::string(field) + " count " + text +
                       " does not fit in a header byte (0 to 255)");
    }
}

std::string MapperHex(const std::string& text) {
    try {
        return MapperHexText(text);
    } catch (const Overflow&) {
        throw Overflow("mapper number " + text +
                       " does not fit in 32 bits (-2147483648 to 2147483647)");
    }
}

}  // namespace

InesFields TodaysFields(const FieldPanel& panel) {
    InesFields fields;
    fields.header[prgOffset] = CountByte("PRG", panel.prg());
    fields.header[chrOffset] = CountByte("CHR", panel.chrs());
    fields.hex = MapperHex(panel.mapper());
    fields.digits = MapperDigits(fields.hex);
    MapperBytes mapper = SplitMapper(fields.digits, FlagNibbleFromPanel(panel));
    fields.header[flags6Offset] = mapper.offset6;
    fields.header[flags7Offset] = mapper.offset7;
    return fields;
}

}  // namespace ombrix
