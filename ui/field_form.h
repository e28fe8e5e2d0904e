#pragma once

#include <QWidget>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "panel/field_panel.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace ombrix {

class TypingLimitValidator;

// The window's form: three frames with their labels, text boxes and check
// boxes, the switch to NES 2.0 and, while it is on, a frame of NES 2.0 fields, placed on a twips
// grid at one scale for the whole form. The panel is the model: the controls mirror every change of
// it and hand the user's typing and clicks back to it.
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
    // Shows the format and the NES 2.0 fields as the panel has them now: the
    // NES 2.0 frame while the next save writes NES 2.0. The panel tells no
    // one of these, so each command that may change them calls this after.
    void ShowNes20Fields();
    // Whether the next save writes an NES 2.0 header.
    bool ShowsNes20() const;
    // The control that shows the field a SET key names ("SUB", "MAP"); null for another key.
    QWidget* ControlOf(const std::string& key) const;

  signals:
    void Rescaled();
    // The user changed what the panel tells no one of: an NES 2.0 field or the format.
    void Nes20Edited();

  protected:
    void changeEvent(QEvent* event) override;

  private:
    // A control of the form's table and the widget made for it.
    struct Placed;
    // A typing limit and the one it has for an iNES header.
    struct Limit {
        TypingLimitValidator* validator;
        int inesLimit;
    };

    void BuildControls();
    void BindFields();
    void Place(double scale);
    void Mirror(PanelField field);
    void SwitchFormat(bool on);
    void Choose(Nes20Field field, const QComboBox& list, int index);

    FieldPanel& panel_;
    FieldPanel::ListenerId mirror_;
    std::vector<Placed> placed_;
    std::map<PanelField, QLineEdit*> textBoxes_;
    std::map<PanelField, QCheckBox*> checkBoxes_;
    std::map<PanelField, Limit> limits_;
    std::map<Nes20Field, QComboBox*> lists_;
    std::map<Nes20Field, QLineEdit*> nes20Boxes_;
    QCheckBox* nes20Switch_ = nullptr;
    QWidget* nes20Frame_ = nullptr;
    std::optional<bool> nes20Placed_;
    bool listsFilled_ = false;
    double scale_ = 0;
};

}  // namespace ombrix
