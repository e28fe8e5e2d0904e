#include "ui/field_form.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <cmath>
#include <optional>
#include <string_view>

#include "ui/caption_frame.h"
#include "ui/form_scale.h"
#include "ui/name_box.h"
#include "ui/qt_text.h"
#include "ui/typing_limit_validator.h"

namespace ombrix {
namespace {

enum class Kind { frame, label, textBox, nameBox, checkBox };

// One control of the form. Its place is in twips (15 to a pixel at 96 DPI),
// measured from the top left corner of its container: the client area or a
// frame. Text and check boxes show the panel field of the same name, in tab
// order; a screen reader calls each control by its caption unless it has a
// name of its own.
struct Control {
    const char* name;
    Kind kind;
    const char* container;
    const char* caption;
    int left, top, width, height;
    std::optional<PanelField> field = std::nullopt;
    int typingLimit = 0;  // 0: the user cannot type into it
    const char* accessibleName = nullptr;
};

// The names and captions users and tools know, kept as they are, odd ones included.
constexpr Control controls[] = {
    {"Frame3", Kind::frame, nullptr, "Size Info", 120, 120, 1815, 975},
    {"Label5", Kind::label, "Frame3", "PRG", 120, 240, 375, 255},
    {"prg", Kind::textBox, "Frame3", "", 720, 240, 375, 285, PanelField::prg, 2,
     "PRG ROM size in 16 KiB units"},
    {"Label3", Kind::label, "Frame3", " x16 kb", 1080, 240, 615, 255},
    {"Label6", Kind::label, "Frame3", "CHR", 120, 600, 375, 255},
    {"chrs", Kind::textBox, "Frame3", "", 720, 600, 375, 285, PanelField::chrs, 2,
     "CHR ROM size in 8 KiB units"},
    {"Label4", Kind::label, "Frame3", " x8 kb", 1080, 600, 495, 255},
    {"Frame2", Kind::frame, nullptr, "Mapper Info", 120, 1200, 1815, 1095},
    {"Label1", Kind::label, "Frame2", "Mapper #", 240, 240, 735, 255},
    {"mapper", Kind::textBox, "Frame2", "", 1080, 240, 615, 285, PanelField::mapper, 3,
     "Mapper number"},
    {"Label2", Kind::label, "Frame2", "Mapper Name", 120, 480, 1095, 255},
    {"mapname", Kind::nameBox, "Frame2", "No Mapper", 120, 720, 1575, 285, PanelField::mapname, 0,
     "Mapper name"},
    {"Frame1", Kind::frame, nullptr, "ROM Info", 2040, 120, 1935, 2175},
    {"train", Kind::checkBox, "Frame1", "Trainer", 120, 360, 855, 255, PanelField::train},
    {"bat", Kind::checkBox, "Frame1", "Battery", 120, 720, 855, 255, PanelField::bat, 0,
     "Battery-backed RAM"},
    {"vm", Kind::checkBox, "Frame1", "Vertical Mirroring", 120, 1080, 1575, 255, PanelField::vm},
    {"hm", Kind::checkBox, "Frame1", "Horizontal Mirroring", 120, 1440, 1695, 255, PanelField::hm},
    {"vram", Kind::checkBox, "Frame1", "4 Screen VRAM", 120, 1800, 1455, 255, PanelField::vram, 0,
     "Four-screen VRAM"},
};

constexpr int clientWidthTwips = 4095;
constexpr int clientHeightTwips = 2415;
// The frames keep this much room to the form's edges.
constexpr int marginTwips = 120;
constexpr double twipsPerInch = 1440;

// The widest value a number box must show whole: a loaded count of 255 or a
// typed mapper of three digits.
const QString widestNumber = QStringLiteral("255");

int Pixels(int twips, double scale) {
    return static_cast<int>(std::lround(twips * scale));
}

// Edges are scaled, not sizes, so controls that meet in twips meet on screen.
QRect PixelRect(const Control& c, double scale) {
    int left = Pixels(c.left, scale);
    int top = Pixels(c.top, scale);
    return {left, top, Pixels(c.left + c.width, scale) - left,
            Pixels(c.top + c.height, scale) - top};
}

QWidget* NewControl(const Control& c, QWidget* container) {
    QString caption = QString::fromLatin1(c.caption);
    switch (c.kind) {
        case Kind::frame:
            return new CaptionFrame(caption, container);
        case Kind::label:
            return new QLabel(caption, container);
        case Kind::textBox: {
            auto* box = new QLineEdit(caption, container);
            // A dropped file is for the window to load, not text for a field.
            box->setAcceptDrops(false);
            return box;
        }
        case Kind::nameBox:
            return new NameBox(caption, container);
        case Kind::checkBox:
            return new QCheckBox(caption, container);
    }
    return nullptr;
}

}  // namespace

struct FieldForm::Placed {
    const Control* control;
    QWidget* widget;
};

FieldForm::FieldForm(FieldPanel& panel, QWidget* parent) : QWidget(parent), panel_(panel) {
    setObjectName(QStringLiteral("client"));
    BuildControls();
    BindFields();
    Rescale();
}

FieldForm::~FieldForm() {
    panel_.RemoveListener(mirror_);
}

int FieldForm::Margin() const {
    return Pixels(marginTwips, scale_);
}

QWidget* FieldForm::FirstField() const {
    return textBoxes_.at(PanelField::prg);
}

void FieldForm::BuildControls() {
    for (const Control& c : controls) {
        QWidget* container = this;
        for (const Placed& earlier : placed_) {
            if (c.container != nullptr && std::string_view(earlier.control->name) == c.container) {
                container = earlier.widget;
            }
        }
        QWidget* widget = NewControl(c, container);
        widget->setObjectName(QString::fromLatin1(c.name));
        widget->setAccessibleName(c.accessibleName != nullptr
                                      ? QString::fromLatin1(c.accessibleName)
                                      : QString::fromLatin1(c.caption).trimmed());
        placed_.push_back({&c, widget});
    }
}

void FieldForm::BindFields() {
    // The panel outlives the window; the controls may still call in while the window is destroyed.
    FieldPanel& model = panel_;
    QWidget* previous = nullptr;
    for (const Placed& p : placed_) {
        if (!p.control->field) {
            continue;
        }
        PanelField field = *p.control->field;
        if (auto* box = qobject_cast<QCheckBox*>(p.widget)) {
            checkBoxes_[field] = box;
            connect(box, &QCheckBox::clicked, this,
                    [&model, field](bool checked) { model.SetCheck(field, checked); });
        } else {
            auto* text = qobject_cast<QLineEdit*>(p.widget);
            textBoxes_[field] = text;
            if (p.control->typingLimit == 0) {
                continue;
            }
            text->setValidator(new TypingLimitValidator(
                p.control->typingLimit,
                [&model, field] { return FromText(model.Text(field)).size(); }, text));
            connect(text, &QLineEdit::textEdited, this, [&model, field](const QString& typed) {
                model.SetText(field, typed.toStdString());
            });
        }
        if (previous != nullptr) {
            setTabOrder(previous, p.widget);
        }
        previous = p.widget;
    }

    mirror_ = panel_.AddListener([this](PanelField field) { Mirror(field); });
    for (const Placed& p : placed_) {
        if (p.control->field) {
            Mirror(*p.control->field);
        }
    }
}

void FieldForm::Rescale() {
    std::vector<ShownText> texts;
    for (const Placed& p : placed_) {
        bool numberBox = p.control->kind == Kind::textBox;
        texts.push_back(
            {p.widget, numberBox ? widestNumber : QString::fromLatin1(p.control->caption)});
    }
    scale_ = FittingScale(
        logicalDpiY() / twipsPerInch, [this](double scale) { Place(scale); }, texts);
    emit Rescaled();
}

void FieldForm::Place(double scale) {
    setFixedSize(Pixels(clientWidthTwips, scale), Pixels(clientHeightTwips, scale));
    for (const Placed& p : placed_) {
        p.widget->setGeometry(PixelRect(*p.control, scale));
    }
}

void FieldForm::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        Rescale();
    }
}

void FieldForm::Mirror(PanelField field) {
    if (field == PanelField::romPath) {
        return;
    }
    if (IsCheckField(field)) {
        QCheckBox* box = checkBoxes_.at(field);
        if (box->isChecked() != panel_.Check(field)) {
            QSignalBlocker blocker(box);
            box->setChecked(panel_.Check(field));
        }
        return;
    }
    QLineEdit* box = textBoxes_.at(field);
    QString text = FromText(panel_.Text(field));
    // The text the user has just typed is already there: setting it again
    // would move the cursor to the end.
    if (box->text() == text) {
        return;
    }
    QSignalBlocker blocker(box);
    box->setText(text);
    if (field == PanelField::mapname) {
        // A long name shows its beginning; the whole name is in the tool tip.
        box->setCursorPosition(0);
        box->setToolTip(text);
    }
}

}  // namespace ombrix
