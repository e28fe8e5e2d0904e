#pragma once

#include <string>

namespace ombrix {

// The initial name of the Load chooser, which is also what it returns when the
// user cancels.
inline constexpr const char* romChooserInitialName = "*.nes";
inline constexpr const char* romChooserFilter = "iNES Format Files";

// Whether `romPath` is what a cancelled Load chooser leaves.
bool LoadWasCancelled(const std::string& romPath);
// Whether `romPath` leaves no ROM chosen: a cancelled Load, or no Load since the last write.
bool NoRomChosen(const std::string& romPath);

}  // namespace ombrix
