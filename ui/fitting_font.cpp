/*
 * Finds by trial the largest font size at which a set of controls shows its texts uncut.
 * ApplyFittingFont sets a size on the parent widget, then ShowsWhole measures each text in the
 * font its control now has and compares it with the room the current style leaves there. The
 * controls must therefore have their final geometry, and inherit their font from the parent,
 * before the search starts.
 */
#include "ui/fitting_font.h"

#include <QCheckBox>
#include <QFont>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QStyleOptionGroupBox>
#include <algorithm>

namespace ombrix {
namespace {

// QLineEdit keeps these between its contents and its text.
constexpr int lineEditHorizontalMargin = 2;
constexpr int lineEditVerticalMargin = 1;
constexpr double smallestPointSize = 6.0;
constexpr double pointStep = 0.5;

bool Fits(const QFontMetrics& metrics, const QString& text, const QRect& room) {
    return metrics.horizontalAdvance(text) <= room.width() && metrics.height() <= room.height();
}

QRect TextRoom(const QLabel& label) {
    return label.contentsRect();
}

QRect TextRoom(const QCheckBox& box, const QString& text) {
    QStyleOptionButton option;
    option.initFrom(&box);
    option.text = text;
    QRect room = box.style()->subElementRect(QStyle::SE_CheckBoxContents, &option, &box);
    // The style may place the contents partly outside the widget, where nothing is painted, so
    // just the part inside the box counts.
    return room.intersected(box.rect());
}

QRect TextRoom(const QLineEdit& edit) {
    QStyleOptionFrame option;
    option.initFrom(&edit);
    option.rect = edit.rect();
    option.lineWidth = edit.hasFrame()
                           ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit)
                           : 0;
    QRect contents = edit.style()->subElementRect(QStyle::SE_LineEditContents, &option, &edit);
    // Without text margins, contents of 100 by 20 leave 95 by 18: 2 pixels go on the left, 2 and
    // the cursor's 1 on the right, 1 above and 1 below.
    contents = contents.marginsRemoved(edit.textMargins());
    // One pixel more for the cursor after the last character.
    return contents.adjusted(lineEditHorizontalMargin, lineEditVerticalMargin,
                             -lineEditHorizontalMargin - 1, -lineEditVerticalMargin);
}

// The caption sits in the top border: it must lie inside the frame and above
// the frame's first control.
bool ShowsCaption(const QGroupBox& frame, const QString& caption) {
    QStyleOptionGroupBox option;
    option.initFrom(&frame);
    option.text = caption;
    option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    option.lineWidth = 1;
    QRect label = frame.style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                QStyle::SC_GroupBoxLabel, &frame);
    int firstControlTop = frame.height();
    for (const QWidget* child : frame.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        firstControlTop = std::min(firstControlTop, child->y());
    }
    QFontMetrics metrics(frame.font());
    return frame.rect().contains(label) && label.bottom() < firstControlTop &&
           label.width() >= metrics.horizontalAdvance(caption);
}

}  // namespace

bool ShowsWhole(const ShownText& shown) {
    QFontMetrics metrics(shown.control->font());
    if (auto* label = qobject_cast<const QLabel*>(shown.control)) {
        return Fits(metrics, shown.text, TextRoom(*label));
    }
    if (auto* box = qobject_cast<const QCheckBox*>(shown.control)) {
        return Fits(metrics, shown.text, TextRoom(*box, shown.text));
    }
    if (auto* edit = qobject_cast<const QLineEdit*>(shown.control)) {
        return Fits(metrics, shown.text, TextRoom(*edit));
    }
    if (auto* frame = qobject_cast<const QGroupBox*>(shown.control)) {
        return ShowsCaption(*frame, shown.text);
    }
    // Another kind of control never counts as fitting, so one in the list drives ApplyFittingFont
    // down to the smallest size.
    return false;
}

void ApplyFittingFont(QWidget* controls, const std::vector<ShownText>& texts) {
    QFont font = controls->font();
    // pointSizeF is -1 for a font sized in pixels; the search then starts at 9 points.
    double size = font.pointSizeF() > 0 ? font.pointSizeF() : 9.0;
    for (; size > smallestPointSize; size -= pointStep) {
        font.setPointSizeF(size);
        controls->setFont(font);
        if (std::all_of(texts.begin(), texts.end(), ShowsWhole)) {
            return;
        }
    }
    // Reached when no tried size fits: from 7 the loop tries 7 and 6.5, and 6 is then set without
    // a check. A starting size of 6 or less comes straight here.
    font.setPointSizeF(smallestPointSize);
    controls->setFont(font);
}

}  // namespace ombrix
