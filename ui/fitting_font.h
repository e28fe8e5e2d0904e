#pragma once

#include <QString>
#include <vector>

class QWidget;

namespace ombrix {

// A control and the widest text it must show whole.
struct ShownText {
    const QWidget* control;
    QString text;
};

// Whether `shown.control` shows its text whole, in its own font, at its fixed
// size: labels, check boxes, frame captions and text boxes.
bool ShowsWhole(const ShownText& shown);

// Gives `controls` the largest size of its font, from the size it has down,
// at which every text shows whole. Desktop fonts are wider than the fonts the
// fixed layout was drawn for, so the size usually comes out below the default.
void ApplyFittingFont(QWidget* controls, const std::vector<ShownText>& texts);

}  // namespace ombrix
