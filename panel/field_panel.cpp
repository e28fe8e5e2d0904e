/*
 * Stores the header fields and carries each change to the listeners and, for the mirroring boxes,
 * to the other box of the pair. A setter stores the value before it notifies, so a listener that
 * reads the panel sees the new state. The functions that empty the panel or show a count use the
 * same public setters, so their changes are heard like a user's. The NES 2.0 fields, the format
 * and the file names beside them change silently.
 */
#include "panel/field_panel.h"

#include "core/number_text.h"
#include "core/text_ops.h"

namespace ombrix {
namespace {

constexpr std::size_t firstCheck = static_cast<std::size_t>(PanelField::vram);

std::size_t TextIndex(PanelField field) {
    return static_cast<std::size_t>(field);
}
std::size_t CheckIndex(PanelField field) {
    // The check fields follow the five texts in PanelField, so `vram` to `train` map to 0 to 4.
    // For a text field the subtraction wraps to a huge index, which at() answers with an
    // exception.
    return static_cast<std::size_t>(field) - firstCheck;
}

}  // namespace

const std::string& FieldPanel::Text(PanelField field) const {
    return texts_.at(TextIndex(field));
}

bool FieldPanel::Check(PanelField field) const {
    return checks_.at(CheckIndex(field));
}

const std::optional<std::string>& FieldPanel::Nes20(Nes20Field field) const {
    return nes20_.at(static_cast<std::size_t>(field));
}

bool FieldPanel::Nes20Edited(Nes20Field field) const {
    return nes20Edited_.at(static_cast<std::size_t>(field));
}

void FieldPanel::SetNes20(Nes20Field field, std::string text, bool edited) {
    nes20_.at(static_cast<std::size_t>(field)) = std::move(text);
    nes20Edited_.at(static_cast<std::size_t>(field)) = edited;
}

void FieldPanel::UnsetNes20(Nes20Field field) {
    nes20_.at(static_cast<std::size_t>(field)).reset();
    nes20Edited_.at(static_cast<std::size_t>(field)) = false;
}

void FieldPanel::SetText(PanelField field, std::string text) {
    texts_.at(TextIndex(field)) = std::move(text);
    // A count of units given after a size in bytes replaces it.
    if (field == PanelField::prg) {
        // Done before Notify, so listeners never see the new count beside the old size. A caller
        // that sets both must assign the count first, or the size is lost.
        UnsetNes20(Nes20Field::prgSize);
    } else if (field == PanelField::chrs) {
        UnsetNes20(Nes20Field::chrSize);
    }
    Notify(field);
}

void FieldPanel::SetCheck(PanelField field, bool checked) {
    bool& state = checks_.at(CheckIndex(field));
    // This return also ends the recursion of the pair rule: checking `hm` unchecks `vm`, whose own
    // rule then assigns `hm` the state it already has.
    if (state == checked) {
        return;
    }
    state = checked;
    Notify(field);
    if (field == PanelField::hm) {
        HmChanged();
    } else if (field == PanelField::vm) {
        VmChanged();
    }
}

FieldPanel::ListenerId FieldPanel::AddListener(Listener listener) {
    listeners_.push_back(std::move(listener));
    return listeners_.size() - 1;
}

void FieldPanel::RemoveListener(ListenerId id) {
    if (id < listeners_.size()) {
        // The slot is emptied, not erased: ids are indexes, and erasing would shift the later ones
        // and any loop in Notify.
        listeners_[id] = nullptr;
    }
}

void FieldPanel::Notify(PanelField field) {
    // By index: a listener may add or remove listeners while it runs.
    for (std::size_t i = 0; i < listeners_.size(); ++i) {
        if (listeners_[i]) {
            // The copy keeps the callable alive while it runs, even if it removes itself or adds a
            // listener and the vector reallocates.
            Listener listener = listeners_[i];
            listener(field);
        }
    }
}

void FieldPanel::HmChanged() {
    if (hm()) {
        SetVm(false);
    }
    // Read again, not an else: listeners run by the nested assignment may have changed the box.
    if (!hm()) {
        SetVm(true);
    }
}

void FieldPanel::VmChanged() {
    if (vm()) {
        SetHm(false);
    }
    if (!vm()) {
        SetHm(true);
    }
}

namespace {

void EmptyFields(FieldPanel& panel, bool keepFile) {
    panel.SetVm(false);
    // From `vm` checked, the line above checks `hm`, and this one swaps them back. A panel with
    // neither box checked stays that way.
    panel.SetHm(false);
    panel.SetPrg("");
    panel.SetChrs("");
    panel.SetBat(false);
    if (!keepFile) {
        panel.SetRomPath("");
    }
    panel.SetTrain(false);
    panel.SetMapper("");
    panel.SetVram(false);
    // Must follow the mapper, whose assignment can make a listener fill in a name.
    panel.SetMapname("");
    panel.SetFormat(PanelFormat::asLoaded);
    panel.SetLoadedNes20(false);
    if (!keepFile) {
        panel.SetFieldsFrom("");
    }
    for (std::size_t field = 0; field < nes20FieldCount; ++field) {
        panel.UnsetNes20(static_cast<Nes20Field>(field));
    }
}

}  // namespace

void ResetPanel(FieldPanel& panel) {
    EmptyFields(panel, false);
}

void ClearHeaderFields(FieldPanel& panel) {
    EmptyFields(panel, true);
}

// Assigning the count also unsets a CHR size in bytes.
void ShowChrCount(FieldPanel& panel, std::uint8_t count) {
    panel.SetChrs(TrimmedText(SignedNumberText(count)));
}

void ShowPrgCount(FieldPanel& panel, std::uint8_t count) {
    panel.SetPrg(TrimmedText(SignedNumberText(count)));
}

}  // namespace ombrix
