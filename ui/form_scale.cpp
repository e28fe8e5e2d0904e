#include "ui/form_scale.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <algorithm>
#include <iterator>

#include "ui/caption_frame.h"

namespace ombrix {
namespace {

// QLineEdit keeps these between its contents and its text.
constexpr int lineEditHorizontalMargin = 2;
constexpr int lineEditVerticalMargin = 1;
// Each step makes the form 1% larger; the form cannot need more than eight times its size.
constexpr double scaleStep = 1.01;
constexpr double largestScale = 8.0;

// The room a text takes in its control's font; it does not change with the scale.
QSize Needed(const ShownText& shown) {
    QFontMetrics metrics(shown.control->font());
    return {metrics.horizontalAdvance(shown.text), metrics.height()};
}

bool Fits(QSize needed, const QRect& room) {
    return needed.width() <= room.width() && needed.height() <= room.height();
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

QRect ComboBoxTextRoom(const QComboBox& list) {
    QStyleOptionComboBox option;
    option.initFrom(&list);
    option.rect = list.rect();
    option.frame = list.hasFrame();
    option.editable = list.isEditable();
    QRect field = list.style()->subControlRect(QStyle::CC_ComboBox, &option,
                                               QStyle::SC_ComboBoxEditField, &list);
    // The style draws the text a few pixels inside the edit field.
    return field.adjusted(lineEditHorizontalMargin, 0, -lineEditHorizontalMargin, 0)
        .intersected(list.rect());
}

namespace {

// ShowsWhole, with the room the text takes already measured.
bool ShowsWholeText(const ShownText& shown, QSize needed) {
    if (auto* frame = qobject_cast<const CaptionFrame*>(shown.control)) {
        return ShowsCaption(*frame);
    }
    if (auto* label = qobject_cast<const QLabel*>(shown.control)) {
        return Fits(needed, label->contentsRect());
    }
    if (auto* box = qobject_cast<const QCheckBox*>(shown.control)) {
        return Fits(needed, TextRoom(*box, shown.text));
    }
    if (auto* list = qobject_cast<const QComboBox*>(shown.control)) {
        return Fits(needed, ComboBoxTextRoom(*list));
    }
    if (auto* edit = qobject_cast<const QLineEdit*>(shown.control)) {
        // One pixel more for the cursor after the last character.
        return Fits(needed, LineEditTextRoom(*edit).adjusted(0, 0, -1, 0));
    }
    return false;
}

}  // namespace

bool ShowsWhole(const ShownText& shown) {
    return ShowsWholeText(shown, Needed(shown));
}

double FittingScale(double least, const std::function<void(double)>& place,
                    const std::vector<ShownText>& texts) {
    // Measured once: shaping the texts again at every step of the search was
    // most of the window's start-up beyond a bare window with text.
    std::vector<QSize> needed;
    needed.reserve(texts.size());
    std::transform(texts.begin(), texts.end(), std::back_inserter(needed), Needed);
    auto showsAll = [&] {
        for (std::size_t i = 0; i < texts.size(); ++i) {
            if (!ShowsWholeText(texts[i], needed[i])) {
                return false;
            }
        }
        return true;
    };
    double scale = least;
    for (; scale < least * largestScale; scale *= scaleStep) {
        place(scale);
        if (showsAll()) {
            return scale;
        }
    }
    place(scale);
    return scale;
}

}  // namespace ombrix
