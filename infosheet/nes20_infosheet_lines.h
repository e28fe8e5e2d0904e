#pragma once

#include <string>
#include <vector>

namespace ombrix {

class FieldPanel;

// The panel describes an NES 2.0 header: it was switched to NES 2.0, or it
// holds what a load of a header marked NES 2.0 gave it.
bool DescribesNes20(const FieldPanel& panel);

// The lines an infosheet of an NES 2.0 ROM adds after its flag lines: an
// empty line, the submapper and the RAM sizes, an empty line, the console
// (with the Vs. types for a Vs. System), the timing, the misc ROMs and the
// expansion device. A field the panel does not hold has no line; codes are
// named where the NES 2.0 name table knows them. None for any other panel.
// Throws Overflow like the size lines.
std::vector<std::string> Nes20InfosheetLines(const FieldPanel& panel);

}  // namespace ombrix
