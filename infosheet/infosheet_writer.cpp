#include "infosheet/infosheet_writer.h"

#include <cmath>
#include <optional>
#include <utility>

#include "core/failure.h"
#include "core/header_bytes.h"
#include "core/number_text.h"
#include "core/numeric_value.h"
#include "core/prompts.h"
#include "core/refuse_to_replace_rom.h"
#include "core/replace_whole.h"
#include "core/settings.h"
#include "core/text_ops.h"
#include "infosheet/nes20_infosheet_lines.h"
#include "panel/field_panel.h"

namespace ombrix {
namespace {

constexpr double prgUnitKilobytes = prgRomUnit / 1024;
constexpr double chrUnitKilobytes = chrRomUnit / 1024;

double FiniteSize(double kilobytes) {
    if (!std::isfinite(kilobytes)) {
        throw Overflow();
    }
    return kilobytes;
}

// A ROM size from its count of units, or from its size in bytes where the
// panel holds one (a size no count of units gives).
double RomKilobytes(const FieldPanel& panel, PanelField count, Nes20Field bytes,
                    double unitKilobytes) {
    if (const std::optional<std::string>& size = panel.Nes20(bytes)) {
        return NumericValue(*size) / 1024;
    }
    return NumericValue(panel.Text(count)) * unitKilobytes;
}

std::string MapperLine(const FieldPanel& panel) {
    std::string line = "Mapper: #" + panel.mapper();
    // The fill text of a failed name table, and names that admit to it, are left out.
    if (FindText(1, UpperCaseText(panel.mapname()), "UNKNOWN") == 0) {
        line += ", " + panel.mapname();
    }
    return line;
}

// The file name in a ROM path without its four-character extension. Both
// separators count, so paths from either kind of system work.
std::string BaseName(const std::string& romPath) {
    std::string name = romPath.substr(romPath.find_last_of("/\\") + 1);
    return name.size() < 4 ? "" : name.substr(0, name.size() - 4);
}

}  // namespace

std::vector<std::string> InfosheetLines(const FieldPanel& panel, const std::string& title) {
    double prgKilobytes =
        FiniteSize(RomKilobytes(panel, PanelField::prg, Nes20Field::prgSize, prgUnitKilobytes));
    double chrKilobytes =
        FiniteSize(RomKilobytes(panel, PanelField::chrs, Nes20Field::chrSize, chrUnitKilobytes));
    double cartKilobytes = FiniteSize(prgKilobytes + chrKilobytes);
    std::vector<std::string> lines{
        title,
        "Infosheet by Corvalen Ombrix",
        settings::homePageAddress,
        "",
        "Cart Size: " + SignedNumberText(cartKilobytes) + " kb",
        "ROM (PRG) Size: " + SignedNumberText(prgKilobytes) + " kb",
        "VROM (CHR) Size: " + SignedNumberText(chrKilobytes) + " kb",
        "",
        MapperLine(panel),
        "",
        panel.vm() ? "Mirroring: vertical" : "Mirroring: horizontal",
        panel.train() ? "Trainer ON" : "Trainer OFF",
        panel.bat() ? "Battery ON" : "Battery OFF",
        panel.vram() ? "4 Screen VRAM ON" : "4 Screen VRAM OFF",
    };
    for (std::string& line : Nes20InfosheetLines(panel)) {
        lines.push_back(std::move(line));
    }
    return lines;
}

void WriteInfosheet(const FieldPanel& panel, Prompts& prompts, Interaction interaction,
                    const std::string& title, const std::string& path, FileSystem& files) {
    std::string sheetTitle = title;
    std::string sheetPath = path;
    if (interaction == Interaction::interactive) {
        if (ExactEquals(panel.romPath(), "")) {
            return;
        }
        std::string baseName = BaseName(panel.romPath());
        sheetTitle = prompts.AskText("Enter the game title: ", "Title", baseName);
        if (ExactEquals(sheetTitle, "")) {
            return;
        }
        std::string initial = baseName + ".txt";
        // A filter of its own: the ROMs, which a sheet never replaces, are not offered.
        sheetPath = prompts.ChooseFile(ChooserMode::save, infosheetChooserFilter, initial);
        if (ExactEquals(sheetPath, "") || ExactEquals(sheetPath, initial)) {
            return;
        }
    }

    std::string text;
    for (const std::string& line : InfosheetLines(panel, sheetTitle)) {
        text += line + "\r\n";
    }
    RefuseToReplaceRom(files, sheetPath, "an infosheet");
    ReplaceWhole(files, sheetPath, text);
}

void CreateInfosheetCommand(const FieldPanel& panel, Prompts& prompts) {
    WriteInfosheet(panel, prompts, Interaction::interactive, "", "");
}

}  // namespace ombrix
