#pragma once

#include <QFont>
#include <QGroupBox>
#include <QRect>
#include <QString>
#include <optional>

namespace ombrix {

// A frame that draws its caption in its top border, as the form was drawn,
// in every style: some styles put a group box's title above its border,
// where it takes room from the first row of controls.
class CaptionFrame : public QGroupBox {
    Q_OBJECT

  public:
    CaptionFrame(const QString& caption, QWidget* parent);

    // Where the caption is drawn, in the frame's own coordinates.
    QRect CaptionRect() const;
    // The etched border line; the caption interrupts its top side.
    QRect BorderRect() const;
    // How thick the border line is.
    static constexpr int borderWidth = 2;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    // Measured once for a font, caption and screen: the form's scale search
    // asks at every step.
    struct Measured {
        QFont font;
        QString caption;
        int dpi;
        QRect rect;
    };
    mutable std::optional<Measured> measured_;
};

}  // namespace ombrix
