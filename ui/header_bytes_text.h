#pragma once

#include <string>

namespace ombrix {

class FieldPanel;

// The loaded file's 16 header bytes as they are on disk and as Save would
// write them (without cleaning), in hex, one line each: for users who check
// a header byte by byte. Save's bytes come from a dry run of the write, so
// they are the write's own; a panel it would refuse says why instead. "" while
// no file is chosen.
std::string HeaderBytesText(const FieldPanel& panel);

}  // namespace ombrix
