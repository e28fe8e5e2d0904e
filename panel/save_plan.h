#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/header_bytes.h"
#include "core/nes20_values.h"
#include "core/reading.h"
#include "panel/read_panel.h"

namespace ombrix {

class FieldPanel;

// Everything a save of the panel may write, worked out from one ReadPanel
// before any file is opened: the write only opens the target, reads its
// NES 2.0 marker, picks and writes. A conversion that fails is kept and
// thrown only by the outcome that needs its value. Only what the panel's
// format and the target need is worked out; the rest stays empty.
struct SavePlan {
    std::string romPath;  // the panel's file, which File, Save writes
    PanelValues values;
    // The Save command's refusal (SaveRejection); null when it takes the panel.
    const char* rejection = nullptr;
    // Offsets 4 to 15 of an iNES save; without a header, of any panel not NES 2.0.
    Reading<HeaderBytes> ines = HeaderBytes{};
    // What an NES 2.0 save sets over its target: for an NES 2.0 panel, and for
    // one as loaded when the target is marked NES 2.0.
    Reading<Nes20Values> nes20 = Nes20Values{};
    // As loaded, over a target not marked NES 2.0: offsets 4 to 15 as an iNES
    // save has always written them (zeros from 8), or why they cannot be.
    Reading<HeaderBytes> asEver = HeaderBytes{};
    // As loaded, over such a target: an edited timing of NTSC (0) or PAL (1),
    // which also goes into its TV-system bit; nothing leaves byte 9 as it is.
    std::optional<std::uint32_t> tvSystem{};
    // The NES 2.0 fields an iNES save drops, as "KEY value".
    Reading<std::vector<std::string>> dropped = std::vector<std::string>{};
};

// What a save writes over: a file's header, or nothing, for a file given a
// fresh header; with no marker to decide, a panel as loaded is written iNES there.
enum class SaveTarget : std::uint8_t { header, noHeader };

SavePlan PlanSave(const FieldPanel& panel, SaveTarget target = SaveTarget::header);

// Which header the write chose.
enum class SavedAs : std::uint8_t { ines, nes20, asEver };

// The panel after a save: one written as ever shows the mapper's hex digits
// until the reset, which follows.
void ResetAfterSave(FieldPanel& panel, const SavePlan& plan, SavedAs saved);

}  // namespace ombrix
