/*
 * Turns a drag's URL list into one path, refusing several rather than taking the first.
 */
#include "ui/dropped_path.h"

#include <QMimeData>
#include <QUrl>

#include "ui/qt_text.h"

namespace ombrix {

std::string DroppedPath(const QMimeData* data) {
    // The size test comes before constFirst(), which needs a non-empty list.
    if (data == nullptr || !data->hasUrls() || data->urls().size() != 1 ||
        !data->urls().constFirst().isLocalFile()) {
        return "";
    }
    return ToPath(data->urls().constFirst().toLocalFile());
}

}  // namespace ombrix
