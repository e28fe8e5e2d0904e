#pragma once

namespace ombrix {

// The iNES fields the check compares, in the order differences are listed.
enum class InesField { mapper, prg, chr, mirroring, battery, trainer, fourScreen };

// How a field and its values read: the check's report says "mirroring H->V",
// the window's status line "vertical (header: horizontal)".
struct InesFieldWords {
    InesField field;
    const char* name;
    const char* shortOff;  // a value of 0 in the report; nullptr for a number
    const char* shortOn;
    const char* off;  // a value of 0 in the status line, for a flag
    const char* on;
};

const InesFieldWords& WordsOf(InesField field);

}  // namespace ombrix
