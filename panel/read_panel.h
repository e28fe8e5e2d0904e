#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "core/failure.h"
#include "core/header_bytes.h"
#include "core/reading.h"
#include "panel/field_panel.h"

namespace ombrix {

// One number text of the panel, read once (NumericValue).
struct PanelNumber {
    std::string key;  // the script key, which messages name
    std::string text;
    // The value as the save's checks compare it; a value too large for a double
    // is infinity, outside every range they accept.
    double checked = 0;
    // The value as a header field takes it: rounded half to even, and past 64
    // bits the largest, which no field holds. Fails, naming the key and the
    // text, for a value below 0 or too large for a double. An empty text is 0.
    Reading<std::uint64_t> whole = std::uint64_t{0};
};

// The offsets 4 to 7 an iNES save has always written, and the mapper's hex text
// it shows until the reset (see InesSaveAsEver).
struct InesSave {
    HeaderBytes header{};
    std::string hex;
    std::string digits;
};

// An NES 2.0 field the panel holds, and whether an edit (not a load) gave it.
struct Nes20Number {
    PanelNumber number;
    bool edited = false;
};

// The panel's fields as typed values: every text converted once, each
// conversion that fails kept to be thrown where its value is needed.
struct PanelValues {
    PanelFormat format = PanelFormat::asLoaded;
    bool loadedNes20 = false;
    std::string flagDigit;
    PanelNumber mapper;
    PanelNumber prg;
    PanelNumber chr;
    std::array<std::optional<Nes20Number>, nes20FieldCount> nes20{};
    Reading<InesSave> inesSave = InesSave{};

    const std::optional<Nes20Number>& operator[](Nes20Field field) const {
        return nes20[static_cast<std::size_t>(field)];
    }
    // Whether a save writes an NES 2.0 header, as far as the panel knows.
    bool WritesNes20() const {
        return format == PanelFormat::nes20 || (format == PanelFormat::asLoaded && loadedNes20);
    }
};

PanelValues ReadPanel(const FieldPanel& panel);

}  // namespace ombrix
