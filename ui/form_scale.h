#pragma once

#include <QString>
#include <functional>
#include <vector>

class QComboBox;
class QLineEdit;
class QRect;
class QWidget;

namespace ombrix {

// A control and the widest text it must show whole.
struct ShownText {
    const QWidget* control;
    QString text;
};

// Where a QLineEdit draws its text: inside its frame and text margins, and
// the few pixels it keeps of its own.
QRect LineEditTextRoom(const QLineEdit& edit);

// Where a closed QComboBox draws the chosen item's text.
QRect ComboBoxTextRoom(const QComboBox& list);

// Whether `shown.control` shows its text whole, in its own font, at its
// size, with the style's own margins: labels, check boxes with their
// indicator, text boxes, lists, and frames, whose caption must also stay clear of
// every control inside while no control reaches the border line.
bool ShowsWhole(const ShownText& shown);

// The smallest scale, in pixels per twip, from `least` up, at which every
// text shows whole once `place` has laid the controls out at that scale.
// The font is never touched: the form grows around it instead.
double FittingScale(double least, const std::function<void(double)>& place,
                    const std::vector<ShownText>& texts);

}  // namespace ombrix
