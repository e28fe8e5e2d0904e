#pragma once

#include <QWidget>
#include <map>
#include <vector>

#include "core/field_panel.h"

class QCheckBox;
class QLineEdit;

namespace ombrix {

// The window's form: three frames with their labels, text boxes and check
// boxes, placed on a twips grid at one scale for the whole form. The panel is
// the model: the controls mirror every change of it and hand the user's
// typing and clicks back to it.
class FieldForm : public QWidget {
    Q_OBJECT

  public:
    FieldForm(FieldPanel& panel, QWidget* parent);
    ~FieldForm() override;
    FieldForm(const FieldForm&) = delete;
    FieldForm& operator=(const FieldForm&) = delete;

    // Pixels per twip: the one factor that sizes the whole form.
    double Scale() const { return scale_; }
    // The room, in pixels, that the frames keep to the form's edges.
    int Margin() const;
    // Sizes the form anew for the font, the style and the screen it has now:
    // never below its drawn size, and as one piece, so that every control
    // keeps its place among the others.
    void Rescale();
    // The control that has the focus when the window is first shown.
    QWidget* FirstField() const;

  signals:
    void Rescaled();

  protected:
    void changeEvent(QEvent* event) override;

  private:
    // A control of the form's table and the widget made for it.
    struct Placed;

    void BuildControls();
    void BindFields();
    void Place(double scale);
    void Mirror(PanelField field);

    FieldPanel& panel_;
    FieldPanel::ListenerId mirror_;
    std::vector<Placed> placed_;
    std::map<PanelField, QLineEdit*> textBoxes_;
    std::map<PanelField, QCheckBox*> checkBoxes_;
    double scale_ = 0;
};

}  // namespace ombrix
