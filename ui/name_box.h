#pragma once

#include <QColor>
#include <QLineEdit>

namespace ombrix {

// The mapper name: a disabled text box, greyed, taking no focus or typing,
// whose text still reads well (at least 4.5:1 against its background) and
// ends in an ellipsis when the name is longer than the box.
class NameBox : public QLineEdit {
    Q_OBJECT

  public:
    explicit NameBox(const QString& text, QWidget* parent);

    static constexpr double leastContrast = 4.5;

    // The text as drawn, and its colour and background.
    QString ShownText() const;
    QColor TextColour() const;
    QColor Background() const;
    // Where the text is drawn: QLineEdit's own text room.
    QRect TextRect() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace ombrix
