#include "ui/form_scale.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <algorithm>

#include "ui/caption_frame.h"

namespace ombrix {
namespace {

// QLineEdit keeps these between its contents and its text.
constexpr int lineEditHorizontalMargin = 2;
constexpr int lineEditVerticalMargin = 1;
// Each step makes the form 1% larger; the form cannot need more than eight times its size.
constexpr double scaleStep = 1.01;
constexpr double largestScale = 8.0;

bool Fits(const QFontMetrics& metrics, const QString& text, const QRect& room) {
    return metrics.horizontalAdvance(text) <= room.width() && metrics.height() <= room.height();
}

QRect TextRoom(const QCheckBox& box, const QString& text) {
    QStyleOptionButton option;
    option.initFrom(&box);
    option.text = text;
    QRect room = box.style()->subElementRect(QStyle::SE_CheckBoxContents, &option, &box);
    QRect indicator = box.style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, &box);
    // The indicator must show whole too.
    if (!box.rect().contains(indicator)) {
        return {};
    }
    return room.intersected(box.rect());
}

// The caption fits the frame's width, and every control sits inside the
// border line and below the caption.
bool ShowsCaption(const CaptionFrame& frame) {
    QRect caption = frame.CaptionRect();
    if (caption.right() >= frame.width() - caption.left()) {
        return false;
    }
    int border = CaptionFrame::borderWidth;
    QRect inside = frame.BorderRect().adjusted(border, border, -border, -border);
    inside.setTop(std::max(inside.top(), caption.bottom() + 1));
    const auto children = frame.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    return std::all_of(children.begin(), children.end(),
                       [&](const QWidget* child) { return inside.contains(child->geometry()); });
}

}  // namespace

QRect LineEditTextRoom(const QLineEdit& edit) {
    QStyleOptionFrame option;
    option.initFrom(&edit);
    option.rect = edit.rect();
    option.lineWidth = edit.hasFrame()
                           ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit)
                           : 0;
    QRect contents = edit.style()->subElementRect(QStyle::SE_LineEditContents, &option, &edit);
    return contents.marginsRemoved(edit.textMargins())
        .adjusted(lineEditHorizontalMargin, lineEditVerticalMargin, -lineEditHorizontalMargin,
                  -lineEditVerticalMargin);
}

bool ShowsWhole(const ShownText& shown) {
    QFontMetrics metrics(shown.control->font());
    if (auto* frame = qobject_cast<const CaptionFrame*>(shown.control)) {
        return ShowsCaption(*frame);
    }
    if (auto* label = qobject_cast<const QLabel*>(shown.control)) {
        return Fits(metrics, shown.text, label->contentsRect());
    }
    if (auto* box = qobject_cast<const QCheckBox*>(shown.control)) {
        return Fits(metrics, shown.text, TextRoom(*box, shown.text));
    }
    if (auto* edit = qobject_cast<const QLineEdit*>(shown.control)) {
        // One pixel more for the cursor after the last character.
        return Fits(metrics, shown.text, LineEditTextRoom(*edit).adjusted(0, 0, -1, 0));
    }
    return false;
}

double FittingScale(double least, const std::function<void(double)>& place,
                    const std::vector<ShownText>& texts) {
    double scale = least;
    for (; scale < least * largestScale; scale *= scaleStep) {
        place(scale);
        if (std::all_of(texts.begin(), texts.end(), ShowsWhole)) {
            return scale;
        }
    }
    place(scale);
    return scale;
}

}  // namespace ombrix
