#pragma once

#include <string>

class QMimeData;

namespace ombrix {

// The one local file or folder of a drag, or "" when it carries anything else.
std::string DroppedPath(const QMimeData* data);

}  // namespace ombrix
