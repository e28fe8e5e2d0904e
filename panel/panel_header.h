#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/header_bytes.h"
#include "panel/field_panel.h"
#include "panel/read_panel.h"

namespace ombrix {

// The header bytes a save writes from the panel's fields, in either format.
// Every value is checked here, before any file is opened: a value the header
// cannot hold throws Overflow with a reason that names the script key, the
// value and what would hold it ("SUB 16 does not fit in an NES 2.0 header
// (0 to 15)", "SUB 1 needs an NES 2.0 header: SET NES2 TRUE").

// The panel's values as an NES 2.0 header holds them, every value checked: sizes
// in bytes, the NES 2.0 fields the panel holds (RAM sizes in bytes).
struct Nes20Values {
    std::uint32_t mapper = 0;
    std::uint64_t prgBytes = 0;
    std::uint64_t chrBytes = 0;
    std::string flagDigit;
    std::array<std::optional<std::uint64_t>, nes20FieldCount> fields{};

    std::optional<std::uint64_t> operator[](Nes20Field field) const {
        return fields[static_cast<std::size_t>(field)];
    }
};

Nes20Values Nes20ValuesOf(const PanelValues& panel);

// The header an NES 2.0 save writes over `target`: the values whole, and the
// NES 2.0 fields the panel does not hold as the target has them when it is
// marked NES 2.0, else 0; reserved bits as the target has them. Throws
// Overflow for a Vs. or extended console type without its console type.
HeaderBytes Nes20Header(const Nes20Values& values, HeaderBytes target);

// The iNES header a save of an iNES panel writes: offsets 4 to 7 from the
// panel, zeros at 8 to 15 (the signature is left to the writer). Throws where
// the header would lose what a game needs to run (a mapper above 255, a
// submapper, a console type, a timing other than NTSC, a size that is no whole
// count of units or more than 255 of them) or a value an edit set; what a load
// brought and no game needs is dropped.
HeaderBytes InesHeader(const PanelValues& panel);

// Throws for an NES 2.0 field set by an edit to a value other than 0, and for
// a size in bytes set by an edit: an iNES header written as it always was
// cannot hold them.
void RefuseEditedNes20Fields(const PanelValues& panel);

// The NES 2.0 fields a save of an iNES panel drops: what a load brought that
// no game needs to run (RAM sizes, miscellaneous ROMs, the expansion device),
// as "KEY value"; empty for a panel of any other format.
std::vector<std::string> DroppedNes20Fields(const PanelValues& panel);

}  // namespace ombrix
