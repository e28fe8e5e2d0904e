#include "ui/status_line.h"

#include <QEvent>
#include <QFontMetrics>
#include <QStringList>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>

namespace ombrix {
namespace {

const QString partSeparator = QStringLiteral(" \u2014 ");

// The lines a paragraph takes at `width`, breaking at blanks where it can.
QStringList WrappedLines(const QString& paragraph, const QFont& font, int width) {
    QStringList lines;
    QTextLayout layout(paragraph, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        QString text = paragraph.mid(line.textStart(), line.textLength());
        // Qt counts the blanks at a break in the line's length; left on, they would stand before
        // an added ellipsis.
        while (text.endsWith(u' ')) {
            text.chop(1);
        }
        lines << text;
    }
    layout.endLayout();
    return lines;
}

// The first `count` lines of `lines`, the last ending in an ellipsis when
// any line is left out.
QStringList FirstLines(QStringList lines, int count, const QFontMetrics& metrics, int width) {
    if (lines.size() <= count) {
        return lines;
    }
    QString ellipsis(QChar(0x2026));
    // Needs a `count` of at least 1. With 4 lines and a `count` of 3, index 2 is the last shown
    // and index 3 is left out.
    QString last = lines.at(count - 1);
    QString shown = last + ellipsis;
    if (metrics.horizontalAdvance(shown) > width) {
        // `last` may fit by itself, and eliding it alone would then add no ellipsis, so the next
        // line is joined to give more text to cut.
        shown = metrics.elidedText(last + u' ' + lines.at(count), Qt::ElideRight, width);
    }
    lines = lines.mid(0, count);
    lines.last() = shown;
    return lines;
}

// The height a label draws `count` lines of text in: more than `count` line
// spacings where the font's descent passes its leading.
int LinesHeight(const QFontMetrics& metrics, int count) {
    QStringList lines;
    for (int i = 0; i < count; ++i) {
        lines << QStringLiteral("Xg");
    }
    constexpr int room = 1 << 20;
    return metrics
        .boundingRect(QRect(0, 0, room, room), Qt::AlignLeft | Qt::AlignTop, lines.join(u'\n'))
        .height();
}

}  // namespace

StatusLine::StatusLine(QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("statusLine"));
    setAccessibleName(QStringLiteral("Status"));
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Ignored keeps a long text from widening the window.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    SetMargin(0);
}

void StatusLine::Show(Part part, const QString& text) {
    parts_[part] = text;
    Refit();
}

QString StatusLine::Text(Part part) const {
    auto found = parts_.find(part);
    return found == parts_.end() ? QString() : found->second;
}

QString StatusLine::WholeText() const {
    QStringList shown;
    for (const auto& [part, text] : parts_) {
        if (!text.isEmpty()) {
            shown << text;
        }
    }
    return shown.join(u'\n');
}

void StatusLine::SetMargin(int margin) {
    setContentsMargins(margin, 0, margin, margin);
    Refit();
}

void StatusLine::SetShownLines(int lines) {
    shownLines_ = lines;
    Refit();
}

void StatusLine::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    Refit();
}

void StatusLine::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        Refit();
    }
}

void StatusLine::Refit() {
    QFontMetrics metrics(font());
    QMargins margins = contentsMargins();
    int width = contentsRect().width();
    // The event and the header report run on as one text; the database's
    // line starts a line of its own and is never cut.
    QStringList running;
    for (Part part : {Part::event, Part::header}) {
        if (!Text(part).isEmpty()) {
            running << Text(part);
        }
    }
    QStringList lines;
    if (width > 0) {
        if (!running.isEmpty()) {
            lines = FirstLines(WrappedLines(running.join(partSeparator), font(), width), shownLines,
                               metrics, width);
        }
        if (!Text(Part::database).isEmpty()) {
            lines << WrappedLines(Text(Part::database), font(), width);
        }
    }
    int shown = std::max(shownLines_, static_cast<int>(lines.size()));
    setFixedHeight(LinesHeight(metrics, shown) + margins.top() + margins.bottom());
    setText(lines.join(u'\n'));
    setToolTip(WholeText());
}

}  // namespace ombrix
