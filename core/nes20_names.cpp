/*
 * Turns the numbers of NES 2.0 fields into names and names back into numbers. NamesOf picks the
 * table for a field, and both directions search that table from the top. A field without a table,
 * or a value without an entry, yields nothing, or its decimal digits where a text is wanted.
 * FullConsoleType works on decoded fields and joins the two places that hold the console type into
 * one number.
 */
#include "core/nes20_names.h"

#include <algorithm>
#include <span>

namespace ombrix {
namespace {

// Entries carry their value, so a lookup does not depend on their position and a table may leave
// values out. The names are string literals, which is why the views handed out stay valid for the
// whole run.
struct ValueName {
    std::uint32_t value;
    std::string_view name;
};

// From the nesdev wiki's NES 2.0 page. Types 0 to 2 mean the same in byte 7
// and as an extended type.
constexpr ValueName consoleTypes[] = {
    {0, "NES/Famicom/Dendy"},
    {1, "Vs. System"},
    {2, "PlayChoice-10"},
    {3, "famiclone with decimal mode"},
    {4, "NES/Famicom with EPSM or plug-through cartridge"},
    {5, "VT01 with STN palette"},
    {6, "VT02"},
    {7, "VT03"},
    {8, "VT09"},
    {9, "VT32"},
    {10, "VT369"},
    {11, "UMC UM6578"},
    {12, "Famicom Network System"},
};

// Byte 7's type 3 says only that byte 13 holds the type.
constexpr ValueName byte7ConsoleTypes[] = {
    {0, "NES/Famicom/Dendy"},
    {1, "Vs. System"},
    {2, "PlayChoice-10"},
    {3, "extended console type"},
};

// The 2C03 variants keep their own names here though they share one palette.
constexpr ValueName vsPpuTypes[] = {
    {0, "RP2C03B"},     {1, "RP2C03G"},     {2, "RP2C04-0001"}, {3, "RP2C04-0002"},
    {4, "RP2C04-0003"}, {5, "RP2C04-0004"}, {6, "RC2C03B"},     {7, "RC2C03C"},
    {8, "RC2C05-01"},   {9, "RC2C05-02"},   {10, "RC2C05-03"},  {11, "RC2C05-04"},
};

// The field is four bits wide, so a header can hold 7 to 15, which have no name here.
constexpr ValueName vsHardwareTypes[] = {
    {0, "Unisystem"},
    {1, "Unisystem with RBI Baseball protection"},
    {2, "Unisystem with TKO Boxing protection"},
    {3, "Unisystem with Super Xevious protection"},
    {4, "Unisystem with Vs. Ice Climber Japan protection"},
    {5, "Dual System"},
    {6, "Dual System with Raid on Bungeling Bay protection"},
};

// The field is two bits wide, so these four cover every value a header can hold.
constexpr ValueName timings[] = {
    {0, "NTSC"},
    {1, "PAL"},
    {2, "multiple regions"},
    {3, "Dendy"},
};

// Names within one table must differ by more than case, or the search by name would stop at the
// first of them.
constexpr ValueName expansionDevices[] = {
    {0x00, "unspecified"},
    {0x01, "standard controllers"},
    {0x02, "NES Four Score or Satellite"},
    {0x03, "Famicom four-player adapter"},
    {0x04, "Vs. System, 1P via $4016"},
    {0x05, "Vs. System, 1P via $4017"},
    {0x06, "Vs. Pinball (Japan)"},
    {0x07, "Vs. Zapper"},
    {0x08, "Zapper"},
    {0x09, "two Zappers"},
    {0x0A, "Bandai Hyper Shot"},
    {0x0B, "Power Pad, side A"},
    {0x0C, "Power Pad, side B"},
    {0x0D, "Family Trainer, side A"},
    {0x0E, "Family Trainer, side B"},
    {0x0F, "Arkanoid Vaus controller (NES)"},
    {0x10, "Arkanoid Vaus controller (Famicom)"},
    {0x11, "two Vaus controllers and Famicom Data Recorder"},
    {0x12, "Konami Hyper Shot"},
    {0x13, "Coconuts Pachinko controller"},
    {0x14, "Exciting Boxing punching bag"},
    {0x15, "Jissen Mahjong controller"},
    {0x16, "Party Tap"},
    {0x17, "Oeka Kids tablet"},
    {0x18, "Sunsoft Barcode Battler"},
    {0x19, "Miracle Piano keyboard"},
    {0x1A, "Pokkun Moguraa mat and mallet"},
    {0x1B, "Top Rider bicycle"},
    {0x1C, "two controllers for one player"},
    {0x1D, "Famicom 3D System"},
    {0x1E, "Doremikko keyboard"},
    {0x1F, "R.O.B. Gyro Set"},
    {0x20, "Famicom Data Recorder"},
    {0x21, "ASCII Turbo File"},
    {0x22, "IGS Storage Battle Box"},
    {0x23, "Family BASIC Keyboard and Data Recorder"},
    {0x24, "Dongda PEC keyboard"},
    {0x25, "Bit Corp. Bit-79 keyboard"},
    {0x26, "Subor keyboard"},
    {0x27, "Subor keyboard and mouse, 3x8-bit"},
    {0x28, "Subor keyboard and mouse, 24-bit via $4016"},
    {0x29, "SNES mouse"},
    {0x2A, "multicart"},
    {0x2B, "two SNES controllers"},
    {0x2C, "RacerMate bicycle"},
    {0x2D, "U-Force"},
    {0x2E, "R.O.B. Stack-Up"},
    {0x2F, "City Patrolman light gun"},
    {0x30, "Sharp C1 cassette interface"},
    {0x31, "standard controller, swapped directions and buttons"},
    {0x32, "Excalibor Sudoku pad"},
    {0x33, "ABL Pinball"},
    {0x34, "Golden Nugget Casino buttons"},
    {0x35, "Keda keyboard"},
    {0x36, "Subor keyboard and mouse, 24-bit via $4017"},
    {0x37, "port test controller"},
    {0x38, "Bandai Multi Game Player gamepad"},
    {0x39, "Venom TV Dance Mat"},
    {0x3A, "LG TV remote control"},
    {0x3B, "Famicom Network controller"},
    {0x3C, "King Fishing controller"},
    {0x3D, "Croaky Karaoke controller"},
    {0x3E, "Kingwon keyboard"},
    {0x3F, "Zecheng keyboard"},
    {0x40, "Subor keyboard, PS/2 mouse and adapter"},
};

// The spans refer to the constant tables above and copy nothing. The empty span of the default
// case gives the searches below nothing to loop over, so a field such as the mapper needs no check
// of its own.
std::span<const ValueName> NamesOf(HeaderField field) {
    switch (field) {
        case HeaderField::consoleType:
            return byte7ConsoleTypes;
        case HeaderField::extendedConsoleType:
            return consoleTypes;
        case HeaderField::vsPpu:
            return vsPpuTypes;
        case HeaderField::vsHardware:
            return vsHardwareTypes;
        case HeaderField::timing:
            return timings;
        case HeaderField::expansionDevice:
            return expansionDevices;
        default:
            return {};
    }
}

// Folds the ASCII letters A to Z alone, whatever the locale. The sizes are compared first because
// std::equal takes its length from `a` and would read past the end of a shorter `b`.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

std::optional<std::string_view> Nes20ValueName(HeaderField field, std::uint32_t value) {
    for (const ValueName& entry : NamesOf(field)) {
        if (entry.value == value) {
            return entry.name;
        }
    }
    return std::nullopt;
}

// A Vs. PPU type of 12 has no entry and gives "12". Nes20ValueNamed does not take such digits
// back, so a caller that reads this text again has to parse them as a number itself.
std::string Nes20ValueText(HeaderField field, std::uint32_t value) {
    std::optional<std::string_view> name = Nes20ValueName(field, value);
    return name ? std::string(*name) : std::to_string(value);
}

std::optional<std::uint32_t> Nes20ValueNamed(HeaderField field, std::string_view name) {
    for (const ValueName& entry : NamesOf(field)) {
        if (SameIgnoringCase(entry.name, name)) {
            return entry.value;
        }
    }
    return std::nullopt;
}

// Byte 7 settles types 0 to 2, while 3 hands over to the low nibble of byte 13: 3 with a 5 there
// gives 5. Name the result as an extendedConsoleType, whose table goes on to 12; the one for
// consoleType ends at 3. Fields decoded as another format than NES 2.0 give 0.
std::uint32_t FullConsoleType(const HeaderFields& fields) {
    std::uint32_t type = fields[HeaderField::consoleType];
    return type < static_cast<std::uint32_t>(extendedConsole)
               ? type
               : fields[HeaderField::extendedConsoleType];
}

}  // namespace ombrix
