/*
 * Paints a disabled line edit itself: the style draws the frame, then the elided text goes over it
 * in a colour worked out from the palette.
 */
#include "ui/name_box.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

#include "ui/contrast.h"
#include "ui/form_scale.h"

namespace ombrix {

NameBox::NameBox(const QString& text, QWidget* parent) : QLineEdit(text, parent) {
    setEnabled(false);
}

QRect NameBox::TextRect() const {
    return LineEditTextRoom(*this);
}

QString NameBox::ShownText() const {
    // Measured against the rectangle paintEvent draws in, so the ellipsis follows the box's width;
    // text() keeps the whole name.
    return fontMetrics().elidedText(text(), Qt::ElideRight, TextRect().width());
}

QColor NameBox::Background() const {
    return palette().color(QPalette::Disabled, QPalette::Base);
}

QColor NameBox::TextColour() const {
    return LegibleGrey(palette().color(QPalette::Disabled, QPalette::Text),
                       palette().color(QPalette::Active, QPalette::Text), Background(),
                       leastContrast);
}

void NameBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QStyleOptionFrame option;
    initStyleOption(&option);
    // QLineEdit's own paintEvent is not called, as it would draw the uncut text.
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
    painter.setPen(TextColour());
    painter.drawText(TextRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     ShownText());
}

}  // namespace ombrix
