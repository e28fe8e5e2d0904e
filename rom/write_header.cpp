#include "rom/write_header.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>

#include "core/failure.h"
#include "core/field_panel.h"
#include "core/file_handle.h"
#include "core/flag_nibble.h"
#include "core/header_bytes.h"
#include "core/numeric_value.h"
#include "core/prompts.h"
#include "core/rounding.h"
#include "core/text_ops.h"
#include "rom/no_rom_chosen.h"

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

// The Save command's checks in order; the message of the first that rejects.
const char* FirstRejection(const FieldPanel& panel) {
    double c = CheckedValue(panel.chrs());
    double p = CheckedValue(panel.prg());
    double m = CheckedValue(panel.mapper());
    if (c > 64 || c < 0 || p > 64 || p < 1) {
        return "Invalid CHR or PRG value.  PRG must be a multiple of 16384 and CHR must be a "
               "multiple of 8192.";
    }
    if (m < 0 || m > 255) {
        return "Invalid mapper number.  Please assign a value between 0 and 255";
    }
    if (ExactEquals(panel.mapper(), "")) {
        return "You need to specify a mapper";
    }
    return nullptr;
}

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

void WriteHeader(FieldPanel& panel, Prompts& prompts, const std::string& path, int interactive,
                 FileSystem& files) {
    bool clean = false;
    if (interactive == 1) {
        clean = prompts.ShowMessage("Do you want to clean out the header also?", "Clean?",
                                    MessageIcon::none, MessageButtons::yesNo) == MessageAnswer::yes;
    }

    HeaderBytes header{};
    header[prgOffset] = CountByte("PRG", panel.prg());
    header[chrOffset] = CountByte("CHR", panel.chrs());
    std::string hex = MapperHex(panel.mapper());
    std::string digits = MapperDigits(hex);
    MapperBytes mapper = SplitMapper(digits, FlagNibbleFromPanel(panel));
    header[flags6Offset] = mapper.offset6;
    header[flags7Offset] = mapper.offset7;

    // One write: all sixteen bytes when cleaning, otherwise offsets 4 to 7.
    std::span<const std::uint8_t> bytes(header);
    FileHandle file = FileHandle::OpenForUpdate(path, files);
    if (clean) {
        file.WriteAt(signatureOffset, CleanedHeader(header));
    } else {
        file.WriteAt(prgOffset, bytes.subspan(prgOffset, fieldBytesSize));
    }
    // The mapper field shows the hex digits until the reset below.
    panel.SetMapper(hex);
    if (digits != hex) {
        panel.SetMapper(digits);
    }
    file.Close();

    ResetPanel(panel);
    if (interactive == 1) {
        prompts.ShowMessage("NES Header Changed", "Saved!", MessageIcon::information,
                            MessageButtons::ok);
    }
}

void SaveCommand(FieldPanel& panel, Prompts& prompts, FileSystem& files) {
    if (NoRomChosen(panel.romPath())) {
        return;
    }
    if (const char* rejection = FirstRejection(panel)) {
        prompts.ShowMessage(rejection, "Invalid Value", MessageIcon::critical, MessageButtons::ok);
        return;
    }
    WriteHeader(panel, prompts, std::string(panel.romPath()), 1, files);
}

}  // namespace ombrix
