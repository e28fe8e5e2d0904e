/*
 * Turns the NES 2.0 fields of a panel into labelled text lines for an infosheet. DescribesNes20
 * decides first whether there is anything to write; after that each field the panel holds passes
 * through a converter that keeps its text, turns bytes into kilobytes or looks its code up in the
 * name table. The fields are texts throughout, so a code is parsed just before it is compared or
 * named. The panel is only read.
 */
#include "infosheet/nes20_infosheet_lines.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <system_error>

#include "core/failure.h"
#include "core/header_bytes.h"
#include "core/nes20_names.h"
#include "core/number_text.h"
#include "core/numeric_value.h"
#include "panel/field_panel.h"

namespace ombrix {
namespace {

constexpr double bytesPerKilobyte = 1024;

// A code in plain decimal digits, the way a load gives it.
std::optional<std::uint32_t> Code(const std::string& text) {
    std::uint32_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character that is no digit, so without the end check "3x"
    // would pass as 3. A sign, a blank or a number above 4294967295 gives nothing as well.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// A code as the name table gives it. Any other text is written as it is: a
// name for what the text is not would mislead.
std::string CodeText(HeaderField field, const std::string& text) {
    std::optional<std::uint32_t> value = Code(text);
    return value ? Nes20ValueText(field, *value) : text;
}

std::string KilobytesText(const std::string& bytes) {
    // Dividing as a double keeps the fraction of sizes below a kilobyte: 8192 bytes give 8, 128
    // bytes give 0.125.
    double kilobytes = NumericValue(bytes) / bytesPerKilobyte;
    if (!std::isfinite(kilobytes)) {
        throw Overflow();
    }
    return SignedNumberText(kilobytes) + " kb";
}

// The console's name: byte 7's type, or the extended type it defers to.
std::string ConsoleText(const FieldPanel& panel, const std::string& console) {
    const std::optional<std::string>& extended = panel.Nes20(Nes20Field::extendedConsoleType);
    // An empty optional equals no number, so a console text that is not a code falls through to
    // CodeText, which writes it unchanged.
    if (extended && Code(console) == static_cast<std::uint32_t>(extendedConsole)) {
        return CodeText(HeaderField::extendedConsoleType, *extended);
    }
    return CodeText(HeaderField::consoleType, console);
}

}  // namespace

bool DescribesNes20(const FieldPanel& panel) {
    // An explicit choice of format overrules the load: a panel set to `ines` gets no lines even
    // when its header was marked NES 2.0.
    return panel.format() == PanelFormat::nes20 ||
           (panel.format() == PanelFormat::asLoaded && panel.loadedNes20());
}

std::vector<std::string> Nes20InfosheetLines(const FieldPanel& panel) {
    if (!DescribesNes20(panel)) {
        return {};
    }
    std::vector<std::string> lines;
    auto add = [&](Nes20Field field, const std::string& label, auto text) {
        // The test is whether the field is set, not whether its text is empty.
        if (const std::optional<std::string>& value = panel.Nes20(field)) {
            lines.push_back(label + text(*value));
        }
    };
    auto asIs = [](const std::string& value) { return value; };
    auto code = [](HeaderField field) {
        // The field is captured by value because the parameter is gone once the outer lambda
        // returns.
        return [field](const std::string& value) { return CodeText(field, value); };
    };

    // Both separators are added unconditionally, so a panel switched to NES 2.0 that holds none of
    // these fields gives two empty lines.
    lines.push_back("");
    add(Nes20Field::submapper, "Submapper: ", asIs);
    add(Nes20Field::prgRam, "PRG-RAM Size: ", KilobytesText);
    add(Nes20Field::prgNvram, "PRG-NVRAM Size: ", KilobytesText);
    add(Nes20Field::chrRam, "CHR-RAM Size: ", KilobytesText);
    add(Nes20Field::chrNvram, "CHR-NVRAM Size: ", KilobytesText);
    lines.push_back("");
    add(Nes20Field::consoleType,
        "Console: ", [&](const std::string& console) { return ConsoleText(panel, console); });
    const std::optional<std::string>& console = panel.Nes20(Nes20Field::consoleType);
    // Vs. values can be set while another console is chosen; they are then left out.
    if (console && Code(*console) == static_cast<std::uint32_t>(vsSystemConsole)) {
        add(Nes20Field::vsPpu, "Vs. PPU: ", code(HeaderField::vsPpu));
        add(Nes20Field::vsHardware, "Vs. Hardware: ", code(HeaderField::vsHardware));
    }
    add(Nes20Field::timing, "Timing: ", code(HeaderField::timing));
    add(Nes20Field::miscRoms, "Misc ROMs: ", asIs);
    add(Nes20Field::expansionDevice, "Expansion Device: ", code(HeaderField::expansionDevice));
    return lines;
}

}  // namespace ombrix
