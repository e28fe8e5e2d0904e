#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/header_bytes.h"
#include "core/nes20_values.h"
#include "panel/field_panel.h"
#include "panel/read_panel.h"

namespace ombrix {

// The header bytes a save writes from the panel's fields, in either format.
// Every value is checked here, before any file is opened: a value the header
// cannot hold throws Overflow with a reason that names the script key, the
// value and what would hold it ("SUB 16 does not fit in an NES 2.0 header
// (0 to 15)", "SUB 1 needs an NES 2.0 header: SET NES2 TRUE").

// The panel's values as an NES 2.0 header holds them, every value checked:
// sizes in bytes, the NES 2.0 fields the panel holds (RAM sizes in bytes).
Nes20Values Nes20ValuesOf(const PanelValues& panel);

// The iNES header a save of an iNES panel writes: offsets 4 to 7 from the
// panel, the TV-system bit of byte 9 from a timing of NTSC or PAL, zeros
// elsewhere at 8 to 15 (the signature is left to the writer). Throws where
// the header would lose what a game needs to run (a mapper above 255, a
// submapper, a console type, a timing other than NTSC or PAL, a size that is
// no whole count of units or more than 255 of them) or a value an edit set;
// what a load brought and no game needs is dropped.
HeaderBytes InesHeader(const PanelValues& panel);

// Throws for an NES 2.0 field set by an edit to a value other than 0, and for
// a size in bytes set by an edit: an iNES header written as it always was
// cannot hold them. A timing of NTSC or PAL it holds in its TV-system bit.
void RefuseEditedNes20Fields(const PanelValues& panel);

// The TV-system bit a save as loaded writes into an iNES header: an edited
// timing of NTSC (0) or PAL (1); nothing when the timing is not edited, and
// byte 9 stays as it is.
std::optional<std::uint32_t> EditedInesTvSystem(const PanelValues& panel);

// The NES 2.0 fields a save of an iNES panel drops: what a load brought that
// no game needs to run (RAM sizes, miscellaneous ROMs, the expansion device),
// as "KEY value"; empty for a panel of any other format.
std::vector<std::string> DroppedNes20Fields(const PanelValues& panel);

}  // namespace ombrix
