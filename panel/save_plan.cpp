/*
 * Prepares a save before any file is touched. PlanSave reads the panel once and works out each
 * result the format and target may call for, keeping a failure in its own slot. A refusal does not
 * stop the planning, so callers must look at `rejection` themselves.
 */
#include "panel/save_plan.h"

#include <utility>

#include "panel/field_panel.h"
#include "panel/panel_header.h"
#include "panel/save_checks.h"

namespace ombrix {
namespace {

// Only Overflow is kept as a result; any other exception passes through.
template <typename Value, typename Work>
Reading<Value> Ahead(Work work) {
    try {
        return work();
    } catch (const Overflow& overflow) {
        return overflow;
    }
}

// A panel that cannot be written as an iNES save has always written fails so,
// unless the target turns out to be NES 2.0 and can hold it.
Reading<HeaderBytes> AsEver(const PanelValues& values) {
    // A failed conversion is reported ahead of any refused edit.
    if (const std::optional<Overflow>& failure = values.inesSave.failure()) {
        return *failure;
    }
    return Ahead<HeaderBytes>([&] {
        RefuseEditedNes20Fields(values);
        return values.inesSave->header;
    });
}

}  // namespace

SavePlan PlanSave(const FieldPanel& panel, SaveTarget target) {
    SavePlan plan{.romPath = panel.romPath(), .values = ReadPanel(panel)};
    const PanelValues& values = plan.values;
    plan.rejection = SaveRejection(values);
    bool asLoaded = values.format == PanelFormat::asLoaded;
    if (values.format == PanelFormat::ines || (asLoaded && target == SaveTarget::noHeader)) {
        plan.ines = Ahead<HeaderBytes>([&] { return InesHeader(values); });
    }
    if (values.format == PanelFormat::nes20 || (asLoaded && target == SaveTarget::header)) {
        plan.nes20 = Ahead<Nes20Values>([&] { return Nes20ValuesOf(values); });
    }
    if (asLoaded && target == SaveTarget::header) {
        plan.asEver = AsEver(values);
        plan.tvSystem = EditedInesTvSystem(values);
    }
    plan.dropped = Ahead<std::vector<std::string>>([&] { return DroppedNes20Fields(values); });
    return plan;
}

void ResetAfterSave(FieldPanel& panel, const SavePlan& plan, SavedAs saved) {
    if (saved == SavedAs::asEver) {
        // Throws if the conversion had failed, so `asEver` may be passed only after a save that
        // used these bytes.
        const InesSave& today = *plan.values.inesSave;
        panel.SetMapper(today.hex);
        // Mapper 10 shows "A" and then "0A"; 300 gives "12C" both times and is set once.
        if (today.digits != today.hex) {
            panel.SetMapper(today.digits);
        }
    }
    ResetPanel(panel);
}

}  // namespace ombrix
