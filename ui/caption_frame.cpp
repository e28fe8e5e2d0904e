/*
 * Paints a group box whose top border runs through the middle of its caption. The border's top
 * edge follows from the caption's rectangle, which is cached and measured again when font, title
 * or vertical DPI has changed.
 */
#include "ui/caption_frame.h"

#include <qdrawutil.h>
#include <QPainter>
#include <QRegion>
#include <QStyle>

namespace ombrix {

CaptionFrame::CaptionFrame(const QString& caption, QWidget* parent) : QGroupBox(caption, parent) {}

QRect CaptionFrame::CaptionRect() const {
    if (!measured_ || measured_->font != font() || measured_->caption != title() ||
        measured_->dpi != logicalDpiY()) {
        QFontMetrics metrics = fontMetrics();
        // A blank's width of room on either side keeps the line off the text.
        int room = metrics.horizontalAdvance(u' ');
        int indent = metrics.height() / 2;
        measured_ = Measured{
            font(), title(), logicalDpiY(),
            QRect(indent, 0, metrics.horizontalAdvance(title()) + 2 * room, metrics.height())};
    }
    return measured_->rect;
}

QRect CaptionFrame::BorderRect() const {
    // A caption 16 pixels high has its centre at y 7, so the two-pixel line starts at 6.
    int top = CaptionRect().center().y() - borderWidth / 2;
    return rect().adjusted(0, top, 0, 0);
}

void CaptionFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QRect caption = CaptionRect();
    painter.save();
    // With the caption cut from the clip, the line stops beside it; restore lifts the clip before
    // the text is drawn there.
    painter.setClipRegion(QRegion(rect()).subtracted(caption));
    qDrawShadeRect(&painter, BorderRect(), palette(), true, 1, 0);
    painter.restore();
    style()->drawItemText(&painter, caption, Qt::AlignCenter | Qt::TextSingleLine, palette(),
                          isEnabled(), title(), QPalette::WindowText);
}

}  // namespace ombrix
