/*
 * Tells from the path text alone whether a ROM is chosen, by comparing it exactly.
 */
#include "rom/no_rom_chosen.h"

#include "core/text_ops.h"

namespace ombrix {

bool LoadWasCancelled(const std::string& romPath) {
    return ExactEquals(romPath, romChooserInitialName);
}

bool NoRomChosen(const std::string& romPath) {
    return ExactEquals(romPath, "") || LoadWasCancelled(romPath);
}

}  // namespace ombrix
