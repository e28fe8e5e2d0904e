/*
 * Turns one field's difference into the key and value that a SET entry takes. SetArgument picks
 * the form by field: ROM sizes go through RomSize, mirroring and flags become a key with TRUE or
 * FALSE, and the other fields are looked up in a table of keys and written as numbers.
 */
#include "check/set_argument.h"

#include <algorithm>
#include <array>

namespace ombrix {
namespace {

struct SetKey {
    InesField field;
    const char* key;
};

// The key of each field that a value is given to as a number (sizes of RAM in bytes).
constexpr std::array<SetKey, 13> numberKeys{{
    {InesField::mapper, "MAP"},
    {InesField::submapper, "SUB"},
    {InesField::prgRam, "PRGRAM"},
    {InesField::prgNvram, "PRGNVRAM"},
    {InesField::chrRam, "CHRRAM"},
    {InesField::chrNvram, "CHRNVRAM"},
    {InesField::consoleType, "CONSOLE"},
    {InesField::extendedConsoleType, "EXTCONSOLE"},
    {InesField::vsPpu, "VSPPU"},
    {InesField::vsHardware, "VSHW"},
    {InesField::timing, "TIMING"},
    {InesField::miscRoms, "MISC"},
    {InesField::expansionDevice, "EXP"},
}};

std::string RomSize(const FieldDifference& difference, const char* countKey, const char* bytesKey,
                    std::uint64_t largestCount) {
    std::uint64_t unit = WordsOf(difference.field).unit;
    // A count is exact only when the size divides evenly, and it must not exceed largestCount.
    // With a unit of 16384 and a largest count of 255, 32768 becomes "PRG 2", while 24576 leaves a
    // remainder of 8192 and becomes "PRGSIZE 24576".
    if (difference.database % unit == 0 && difference.database / unit <= largestCount) {
        return std::string(countKey) + " " + std::to_string(difference.database / unit);
    }
    return std::string(bytesKey) + " " + std::to_string(difference.database);
}

}  // namespace

std::string SetArgument(const FieldDifference& difference, std::uint64_t largestCount) {
    auto flag = [&](const char* key) {
        return std::string(key) + (difference.database != 0 ? " TRUE" : " FALSE");
    };
    switch (difference.field) {
        case InesField::prg:
            return RomSize(difference, "PRG", "PRGSIZE", largestCount);
        case InesField::chr:
            return RomSize(difference, "CHR", "CHRSIZE", largestCount);
        case InesField::mirroring:
            // The pair rule unchecks the other box.
            return difference.database != 0 ? "VM TRUE" : "HM TRUE";
        case InesField::battery:
            return flag("B");
        case InesField::trainer:
            return flag("T");
        case InesField::fourScreen:
            return flag("4S");
        default:
            break;
    }
    // A field with no case above must have a row in numberKeys, because the search result is
    // dereferenced as it comes.
    auto row = std::find_if(numberKeys.begin(), numberKeys.end(),
                            [&](const SetKey& key) { return key.field == difference.field; });
    return std::string(row->key) + " " + std::to_string(difference.database);
}

}  // namespace ombrix
