#pragma once

#include <functional>
#include <string>

#include "core/file_system.h"

namespace ombrix {

class FieldPanel;
class Prompts;

// Writes the signature 4E 45 53 1A at offsets 0 to 3 and zeros at offsets 8
// to 15, in place; offsets 4 to 7 and the rest of the file stay. A header
// marked NES 2.0 gets the signature alone: its offsets 4 to 15 stay. A missing
// file is created. An empty path does nothing. The panel is not touched.
// Through a dry run the bytes go into it, not into the file.
void CleanHeader(const std::string& path, FileSystem& files = SystemFiles());

// File, Clean Header: cleans `romPath` unless the Load chooser was cancelled
// or the file has no header (see RefuseHeaderless; the caller may know why in
// `knownHeaderless`); `cleaned` is told after the write, before the closing
// message. False when it refused the file.
bool CleanHeaderCommand(const FieldPanel& panel, Prompts& prompts,
                        FileSystem& files = SystemFiles(),
                        const std::function<void()>& cleaned = {},
                        const std::string& knownHeaderless = "");

}  // namespace ombrix
