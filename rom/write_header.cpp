#include "rom/write_header.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "core/failure.h"
#include "core/file_handle.h"
#include "core/header_bytes.h"
#include "core/numeric_value.h"
#include "core/prompts.h"
#include "core/rounding.h"
#include "core/text_ops.h"
#include "panel/field_panel.h"
#include "panel/flag_nibble.h"
#include "panel/panel_header.h"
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

// The offsets 4 to 7 a save has always written, and the mapper's hex text it
// shows until the reset; conversions that fail are kept to be thrown if the
// target turns out to need them.
struct InesFields {
    HeaderBytes header{};
    std::string hex;
    std::string digits;
};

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

HeaderBytes ReadTarget(FileHandle& file) {
    HeaderBytes header{};
    file.ReadAt(prgOffset, std::span(header).subspan<prgOffset>());
    return header;
}

// Whether the file is there and its header marked NES 2.0, without creating it.
bool TargetIsNes20(const std::string& path, FileSystem& files) {
    try {
        FileHandle file = FileHandle::OpenForReading(path, files);
        bool marked = HasNes20Marker(ReadTarget(file));
        file.Close();
        return marked;
    } catch (const FileError&) {
        return false;
    }
}

// Offsets 4 to 15 in one write; with cleaning, the signature in front of them.
void WriteWhole(FileHandle& file, const HeaderBytes& header, bool clean) {
    std::span<const std::uint8_t> bytes(header);
    if (clean) {
        file.WriteAt(signatureOffset, CleanedHeader(header));
        return;
    }
    file.WriteAt(prgOffset, bytes.subspan(prgOffset));
}

// Cleaning an NES 2.0 header rewrites the signature and keeps every field.
void WriteNes20(FileHandle& file, const HeaderBytes& header, bool clean) {
    if (clean) {
        file.WriteAt(signatureOffset, SignedHeader(header));
    } else {
        WriteWhole(file, header, false);
    }
}

}  // namespace

bool WriteHeader(FieldPanel& panel, Prompts& prompts, const std::string& path, int interactive,
                 FileSystem& files) {
    bool clean = false;
    if (interactive == 1) {
        MessageAnswer answer =
            prompts.ShowMessage("Do you want to clean out the header also?", "Clean?",
                                MessageIcon::none, MessageButtons::yesNo);
        if (answer == MessageAnswer::cancel) {
            return false;
        }
        clean = answer == MessageAnswer::yes;
    }

    if (panel.format() == PanelFormat::ines) {
        HeaderBytes header = InesHeader(panel);
        FileHandle file = FileHandle::OpenForUpdate(path, files);
        WriteWhole(file, header, clean);
        file.Close();
    } else if (panel.format() == PanelFormat::nes20) {
        Nes20Values values = ReadNes20Panel(panel);
        FileHandle file = FileHandle::OpenForUpdate(path, files);
        HeaderBytes header = Nes20Header(values, ReadTarget(file));
        WriteNes20(file, header, clean);
        file.Close();
    } else {
        // As loaded: the target's marker decides. A panel that cannot be
        // written as an old save writes it fails as it always did, unless the
        // target is NES 2.0 and can hold it.
        std::optional<InesFields> today;
        std::optional<Overflow> refusal;
        try {
            today = TodaysFields(panel);
            RefuseEditedNes20Fields(panel);
        } catch (const Overflow& overflow) {
            refusal = overflow;
        }
        if (refusal && !TargetIsNes20(path, files)) {
            throw *refusal;
        }
        FileHandle file = FileHandle::OpenForUpdate(path, files);
        HeaderBytes target = ReadTarget(file);
        if (HasNes20Marker(target)) {
            WriteNes20(file, Nes20Header(ReadNes20Panel(panel), target), clean);
        } else {
            if (refusal) {
                throw *refusal;  // the file changed since it was looked at
            }
            // One write: all sixteen bytes when cleaning, otherwise offsets 4 to 7.
            std::span<const std::uint8_t> bytes(today->header);
            if (clean) {
                file.WriteAt(signatureOffset, CleanedHeader(today->header));
            } else {
                file.WriteAt(prgOffset, bytes.subspan(prgOffset, fieldBytesSize));
            }
            // The mapper field shows the hex digits until the reset below.
            panel.SetMapper(today->hex);
            if (today->digits != today->hex) {
                panel.SetMapper(today->digits);
            }
        }
        file.Close();
    }

    ResetPanel(panel);
    if (interactive == 1) {
        prompts.ShowMessage("NES Header Changed", "Saved!", MessageIcon::information,
                            MessageButtons::ok);
    }
    return true;
}

SaveOutcome SaveCommand(FieldPanel& panel, Prompts& prompts, FileSystem& files) {
    if (NoRomChosen(panel.romPath())) {
        return SaveOutcome::noRomChosen;
    }
    if (const char* rejection = SaveRejection(panel)) {
        prompts.ShowMessage(rejection, "Invalid Value", MessageIcon::critical, MessageButtons::ok);
        return SaveOutcome::refused;
    }
    return WriteHeader(panel, prompts, std::string(panel.romPath()), 1, files)
               ? SaveOutcome::saved
               : SaveOutcome::cancelled;
}

}  // namespace ombrix
