#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ombrix {

// The field names users and scripts know, kept as they are, odd ones (chrs, bat) included.
enum class PanelField : std::uint8_t {
    // Texts.
    mapper,
    mapname,
    prg,
    chrs,
    romPath,
    // Check states.
    vram,
    vm,
    hm,
    bat,
    train,
};

constexpr bool IsCheckField(PanelField field) {
    return field >= PanelField::vram;
}

// Which header a save writes. `asLoaded` follows the file written (an NES 2.0
// header stays one, any other is written as it always was); the other two
// were asked for.
enum class PanelFormat : std::uint8_t {
    asLoaded,
    nes20,
    ines,
};

// The fields only an NES 2.0 header holds, and the sizes in bytes that only it
// can say. Numbers as texts, like the other fields; RAM and ROM sizes in bytes.
enum class Nes20Field : std::uint8_t {
    submapper,
    prgRam,
    prgNvram,
    chrRam,
    chrNvram,
    prgSize,  // wins over `prg` until `prg` is assigned again
    chrSize,  // wins over `chrs` likewise
    consoleType,
    extendedConsoleType,
    vsPpu,
    vsHardware,
    timing,
    miscRoms,
    expansionDevice,
};
constexpr std::size_t nes20FieldCount = static_cast<std::size_t>(Nes20Field::expansionDevice) + 1;

// The header fields exactly as the window shows them, and the path the last
// Load chose. The one model of a header: every command reads and assigns it.
//
// Listeners run synchronously inside the assignment that notifies them: after
// every assignment of a text field, and after every real change of a check
// field (assigning the state a check field holds notifies nobody). The pair
// rule of `hm` and `vm` runs after the listeners, nested like any other
// assignment.
class FieldPanel {
  public:
    using Listener = std::function<void(PanelField)>;
    using ListenerId = std::size_t;

    const std::string& Text(PanelField field) const;
    bool Check(PanelField field) const;
    void SetText(PanelField field, std::string text);
    void SetCheck(PanelField field, bool checked);

    const std::string& mapper() const { return Text(PanelField::mapper); }
    const std::string& mapname() const { return Text(PanelField::mapname); }
    const std::string& prg() const { return Text(PanelField::prg); }
    const std::string& chrs() const { return Text(PanelField::chrs); }
    const std::string& romPath() const { return Text(PanelField::romPath); }
    bool vram() const { return Check(PanelField::vram); }
    bool vm() const { return Check(PanelField::vm); }
    bool hm() const { return Check(PanelField::hm); }
    bool bat() const { return Check(PanelField::bat); }
    bool train() const { return Check(PanelField::train); }

    void SetMapper(std::string text) { SetText(PanelField::mapper, std::move(text)); }
    void SetMapname(std::string text) { SetText(PanelField::mapname, std::move(text)); }
    void SetPrg(std::string text) { SetText(PanelField::prg, std::move(text)); }
    void SetChrs(std::string text) { SetText(PanelField::chrs, std::move(text)); }
    void SetRomPath(std::string text) { SetText(PanelField::romPath, std::move(text)); }
    void SetVram(bool checked) { SetCheck(PanelField::vram, checked); }
    void SetVm(bool checked) { SetCheck(PanelField::vm, checked); }
    void SetHm(bool checked) { SetCheck(PanelField::hm, checked); }
    void SetBat(bool checked) { SetCheck(PanelField::bat, checked); }
    void SetTrain(bool checked) { SetCheck(PanelField::train, checked); }

    // The format a save writes (see PanelFormat), and whether the header the
    // last load read was marked NES 2.0.
    PanelFormat format() const { return format_; }
    void SetFormat(PanelFormat format) { format_ = format; }
    bool loadedNes20() const { return loadedNes20_; }
    void SetLoadedNes20(bool marked) { loadedNes20_ = marked; }
    // The file the fields were last read from, by a Load or a script's OPEN,
    // which need not be `romPath`, the file Save writes; "" after a reset.
    const std::string& fieldsFrom() const { return fieldsFrom_; }
    void SetFieldsFrom(std::string path) { fieldsFrom_ = std::move(path); }

    // An NES 2.0 field: unset (nothing) until a load of an NES 2.0 header or
    // an edit gives it a text. `edited` tells an edit from a load: a save of
    // an iNES header drops what a load brought but refuses to drop an edit.
    const std::optional<std::string>& Nes20(Nes20Field field) const;
    bool Nes20Edited(Nes20Field field) const;
    void SetNes20(Nes20Field field, std::string text, bool edited = true);
    void UnsetNes20(Nes20Field field);

    // Listeners run in the order they were added. One may be removed at any
    // time, also while notifications are running.
    ListenerId AddListener(Listener listener);
    void RemoveListener(ListenerId id);
    // The same fields, heard by no listener: what a run on it changes reaches
    // nothing else (a plan of a run, made before it).
    FieldPanel Unheard() const {
        FieldPanel copy = *this;
        copy.listeners_.clear();
        return copy;
    }

  private:
    void Notify(PanelField field);
    void HmChanged();
    void VmChanged();

    std::array<std::string, 5> texts_{"", "No Mapper", "", "", ""};
    std::array<bool, 5> checks_{};
    std::vector<Listener> listeners_;
    PanelFormat format_ = PanelFormat::asLoaded;
    bool loadedNes20_ = false;
    std::string fieldsFrom_;
    std::array<std::optional<std::string>, nes20FieldCount> nes20_{};
    std::array<bool, nes20FieldCount> nes20Edited_{};
};

// Empties every text field and `romPath`, unchecks the flags. The mirroring
// boxes go through the pair rule, so a linked panel ends with `vm` checked.
// The format returns to `asLoaded`, every NES 2.0 field is unset and the
// fields come from no file.
void ResetPanel(FieldPanel& panel);

// The same, but `romPath` and the file the fields came from stay: the fields
// of a file that has no header, whose first bytes are game data, not fields.
void ClearHeaderFields(FieldPanel& panel);

// The count in decimal digits without a blank: 0 gives "0", 255 gives "255".
void ShowChrCount(FieldPanel& panel, std::uint8_t count);
void ShowPrgCount(FieldPanel& panel, std::uint8_t count);

}  // namespace ombrix
