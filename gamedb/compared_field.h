#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/header_bytes.h"

namespace ombrix {

// The fields the check compares, in the order differences are listed: those
// an iNES header holds, then those only an NES 2.0 header holds.
enum class ComparedField {
    mapper,
    prg,
    chr,
    mirroring,
    battery,
    trainer,
    fourScreen,
    submapper,
    prgRam,
    prgNvram,
    chrRam,
    chrNvram,
    consoleType,
    extendedConsoleType,
    vsPpu,
    vsHardware,
    timing,
    miscRoms,
    expansionDevice,
};
inline constexpr std::size_t comparedFieldCount =
    static_cast<std::size_t>(ComparedField::expansionDevice) + 1;

// An iNES header holds the field (the first seven).
bool InInes(ComparedField field);

// How a field's value reads.
enum class ValueForm {
    number,
    flag,     // 0 or 1
    romSize,  // bytes; a whole count of the field's unit reads as the count
    ramSize,  // bytes
};

// How a field and its values read: the check's report says "mirroring H->V",
// the window's status line "vertical (header: horizontal)".
struct ComparedFieldWords {
    ComparedField field;
    HeaderField header;  // where the header holds it
    const char* name;
    ValueForm form;
    std::uint64_t unit;    // of a ROM size; 0 otherwise
    const char* shortOff;  // a value of 0 in the report, for a flag
    const char* shortOn;
    const char* off;  // a value of 0 in the status line, for a flag
    const char* on;
};

const ComparedFieldWords& WordsOf(ComparedField field);

// A value as the report writes it: "4", "V", "yes", "8 KiB", "none", "0".
std::string ShortValueText(ComparedField field, std::uint64_t value);

// "8 KiB", "512 bytes", "0".
std::string SizeText(std::uint64_t bytes);

// A RAM size: "none" for no RAM, as the window's lists of sizes say it, so
// that a header's and a database's size read alike; else as SizeText.
std::string RamSizeText(std::uint64_t bytes);

}  // namespace ombrix
