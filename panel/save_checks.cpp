/*
 * Decides whether the Save command refuses the panel, and with which message. The format the save
 * would write selects the limits, and the first failing check wins. It compares the `checked`
 * doubles and never dereferences `whole`, so a text that failed to convert is refused by range
 * instead of throwing.
 */
#include "panel/save_checks.h"

#include "core/header_bytes.h"
#include "core/text_ops.h"
#include "panel/read_panel.h"

namespace ombrix {
namespace {

constexpr HeaderVersion ines = HeaderVersion::ines;
constexpr HeaderVersion nes20 = HeaderVersion::nes20;
constexpr double inesMapperLimit = FieldLimit(HeaderField::mapper, ines);
constexpr double nes20MapperLimit = FieldLimit(HeaderField::mapper, nes20);
constexpr double largestCount = LargestRomCount(HeaderField::prgRom, nes20);
constexpr double submapperLimit = FieldLimit(HeaderField::submapper, nes20);
constexpr double miscRomsLimit = FieldLimit(HeaderField::miscRoms, nes20);
// The messages are fixed texts; they name these limits.
static_assert(inesMapperLimit == 255 && nes20MapperLimit == 4095 && submapperLimit == 15 &&
              miscRomsLimit == 3);
// One constant bounds both counts, so the PRG and CHR limits have to stay equal.
static_assert(largestCount == 3839 && LargestRomCount(HeaderField::chrRom, nes20) == largestCount);

}  // namespace

// An NES 2.0 header holds larger counts and mappers, and fields of its own.
const char* SaveRejection(const PanelValues& values) {
    // These values are not rounded: 64.4 is above 64 and -0.3 is below 0, though both would round
    // into range.
    double c = values.chr.checked;
    double p = values.prg.checked;
    double m = values.mapper.checked;
    if (!values.WritesNes20()) {
        // Tighter than the header byte: InesHeader would take counts of 65 to 255. CHR may be 0,
        // PRG may not.
        if (c > 64 || c < 0 || p > 64 || p < 1) {
            return "Invalid CHR or PRG value.  PRG must be a multiple of 16384 and CHR must be a "
                   "multiple of 8192.";
        }
        if (m < 0 || m > inesMapperLimit) {
            return "Invalid mapper number.  Please assign a value between 0 and 255";
        }
    } else {
        // A size in bytes stands for the count it replaces; its own check is the write's.
        bool chrInBytes = values[Nes20Field::chrSize].has_value();
        bool prgInBytes = values[Nes20Field::prgSize].has_value();
        if ((!chrInBytes && (c > largestCount || c < 0)) ||
            (!prgInBytes && (p > largestCount || p < 1))) {
            return "Invalid CHR or PRG value.  PRG must be 1 to 3839 units of 16384 and CHR 0 to "
                   "3839 units of 8192.";
        }
        if (m < 0 || m > nes20MapperLimit) {
            return "Invalid mapper number.  Please assign a value between 0 and 4095";
        }
    }
    // An empty text reads as 0 and passes the range checks above, so only the text itself shows
    // that no mapper was given.
    if (ExactEquals(values.mapper.text, "")) {
        return "You need to specify a mapper";
    }
    if (values.WritesNes20()) {
        // An absent field counts as 0, which both checks below accept.
        auto number = [&values](Nes20Field field) {
            const std::optional<Nes20Number>& read = values[field];
            return read ? read->number.checked : 0.0;
        };
        if (double s = number(Nes20Field::submapper); s < 0 || s > submapperLimit) {
            return "Invalid submapper number.  Please assign a value between 0 and 15";
        }
        if (double r = number(Nes20Field::miscRoms); r < 0 || r > miscRomsLimit) {
            return "Invalid number of misc ROMs.  Please assign a value between 0 and 3";
        }
    }
    return nullptr;
}

}  // namespace ombrix
