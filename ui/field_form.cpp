#include "ui/field_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "core/header_bytes.h"
#include "core/nes20_names.h"
#include "gamedb/compared_field.h"
#include "panel/read_panel.h"
#include "panel/set_keys.h"

#include "ui/caption_frame.h"
#include "ui/form_scale.h"
#include "ui/name_box.h"
#include "ui/qt_text.h"
#include "ui/typing_limit_validator.h"

namespace ombrix {
namespace {

enum class Kind { frame, label, textBox, nameBox, checkBox, comboBox };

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
    // A control of a field only an NES 2.0 header holds, and for a list the
    // widest name it must show whole (longer names are cut with an ellipsis).
    std::optional<Nes20Field> nes20 = std::nullopt;
    const char* widest = nullptr;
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
    // Below the frames, so that the form of an iNES header keeps every place it had.
    {"nes2", Kind::checkBox, nullptr, "NES 2.0 header", 120, 2400, 1935, 255, std::nullopt, 0,
     "Write an NES 2.0 header"},
    // The fields only NES 2.0 has, in a frame of their own beside the others
    // that shows while the header is one: a label beside each control.
    {"Frame4", Kind::frame, nullptr, "NES 2.0", 4080, 120, 4095, 5190},
    {"Label7", Kind::label, "Frame4", "Submapper", 120, 240, 1215, 255},
    {"submapper", Kind::textBox, "Frame4", "", 1395, 240, 375, 285, std::nullopt, 2,
     "Submapper number", Nes20Field::submapper},
    {"Label8", Kind::label, "Frame4", "Misc ROMs", 2160, 240, 1215, 255},
    {"miscRoms", Kind::textBox, "Frame4", "", 3600, 240, 375, 285, std::nullopt, 1,
     "Number of miscellaneous ROMs", Nes20Field::miscRoms},
    {"Label9", Kind::label, "Frame4", "PRG-RAM", 120, 660, 1215, 255},
    {"prgRam", Kind::comboBox, "Frame4", "", 1395, 615, 2580, 330, std::nullopt, 0, "PRG-RAM size",
     Nes20Field::prgRam, "512 bytes"},
    {"Label10", Kind::label, "Frame4", "PRG-NVRAM", 120, 1035, 1215, 255},
    {"prgNvram", Kind::comboBox, "Frame4", "", 1395, 990, 2580, 330, std::nullopt, 0,
     "PRG-NVRAM size", Nes20Field::prgNvram, "512 bytes"},
    {"Label11", Kind::label, "Frame4", "CHR-RAM", 120, 1410, 1215, 255},
    {"chrRam", Kind::comboBox, "Frame4", "", 1395, 1365, 2580, 330, std::nullopt, 0, "CHR-RAM size",
     Nes20Field::chrRam, "512 bytes"},
    {"Label12", Kind::label, "Frame4", "CHR-NVRAM", 120, 1785, 1215, 255},
    {"chrNvram", Kind::comboBox, "Frame4", "", 1395, 1740, 2580, 330, std::nullopt, 0,
     "CHR-NVRAM size", Nes20Field::chrNvram, "512 bytes"},
    {"Label13", Kind::label, "Frame4", "Timing", 120, 2160, 1215, 255},
    {"timing", Kind::comboBox, "Frame4", "", 1395, 2115, 2580, 330, std::nullopt, 0,
     "CPU and PPU timing", Nes20Field::timing, "multiple regions"},
    {"Label14", Kind::label, "Frame4", "Console", 120, 2535, 1215, 255},
    {"consoleType", Kind::comboBox, "Frame4", "", 1395, 2490, 2580, 330, std::nullopt, 0,
     "Console type", Nes20Field::consoleType, "extended console type"},
    {"Label15", Kind::label, "Frame4", "Vs. PPU", 120, 2910, 1215, 255},
    {"vsPpu", Kind::comboBox, "Frame4", "", 1395, 2865, 2580, 330, std::nullopt, 0, "Vs. PPU type",
     Nes20Field::vsPpu, "RP2C04-0001"},
    {"Label16", Kind::label, "Frame4", "Vs. hardware", 120, 3285, 1215, 255},
    {"vsHardware", Kind::comboBox, "Frame4", "", 1395, 3240, 2580, 330, std::nullopt, 0,
     "Vs. hardware type", Nes20Field::vsHardware, "Dual System"},
    {"Label17", Kind::label, "Frame4", "Extended", 120, 3660, 1215, 255},
    {"extendedConsoleType", Kind::comboBox, "Frame4", "", 1395, 3615, 2580, 330, std::nullopt, 0,
     "Extended console type", Nes20Field::extendedConsoleType, "Famicom Network System"},
    {"Label18", Kind::label, "Frame4", "Expansion", 120, 4035, 1215, 255},
    {"expansionDevice", Kind::comboBox, "Frame4", "", 1395, 3990, 2580, 330, std::nullopt, 0,
     "Default expansion device", Nes20Field::expansionDevice, "standard controllers"},
    // A ROM size that is no whole count of units, in bytes; empty while the count holds it.
    {"Label19", Kind::label, "Frame4", "PRG ROM bytes", 120, 4410, 1215, 255},
    {"prgSize", Kind::textBox, "Frame4", "", 1395, 4365, 1470, 285, std::nullopt, 20,
     "PRG ROM size in bytes", Nes20Field::prgSize},
    {"Label20", Kind::label, "Frame4", "CHR ROM bytes", 120, 4785, 1215, 255},
    {"chrSize", Kind::textBox, "Frame4", "", 1395, 4740, 1470, 285, std::nullopt, 20,
     "CHR ROM size in bytes", Nes20Field::chrSize},
};

// The header field each list of the NES 2.0 frame shows, and whether its
// values are RAM sizes (stored as shift counts, shown and kept in bytes).
struct ListField {
    Nes20Field field;
    HeaderField header;
    bool ramSize;
};
constexpr ListField listFields[] = {
    {Nes20Field::prgRam, HeaderField::prgRamShift, true},
    {Nes20Field::prgNvram, HeaderField::prgNvramShift, true},
    {Nes20Field::chrRam, HeaderField::chrRamShift, true},
    {Nes20Field::chrNvram, HeaderField::chrNvramShift, true},
    {Nes20Field::timing, HeaderField::timing, false},
    {Nes20Field::consoleType, HeaderField::consoleType, false},
    {Nes20Field::vsPpu, HeaderField::vsPpu, false},
    {Nes20Field::vsHardware, HeaderField::vsHardware, false},
    {Nes20Field::extendedConsoleType, HeaderField::extendedConsoleType, false},
    {Nes20Field::expansionDevice, HeaderField::expansionDevice, false},
};

const ListField& ListFieldOf(Nes20Field field) {
    for (const ListField& list : listFields) {
        if (list.field == field) {
            return list;
        }
    }
    return listFields[0];
}

// Every value the field can hold, by name where it has one; a RAM size as
// its size, its item data the size in bytes.
void FillList(QComboBox& box, const ListField& list) {
    std::uint32_t limit = FieldLimit(list.header, HeaderVersion::nes20);
    for (std::uint32_t value = 0; value <= limit; ++value) {
        if (list.ramSize) {
            std::uint64_t bytes = RamSize(value);
            box.addItem(QString::fromStdString(RamSizeText(bytes)),
                        QVariant::fromValue<qulonglong>(bytes));
            continue;
        }
        // The extended type's 0 to 2 are byte 7's own types: not given this way.
        if (list.header == HeaderField::extendedConsoleType && value > 0 && value < 3) {
            continue;
        }
        QString text = QString::fromStdString(Nes20ValueText(list.header, value));
        box.addItem(text, QVariant::fromValue<qulonglong>(value));
        box.setItemData(box.count() - 1, text, Qt::ToolTipRole);
    }
}

// Beside the frames of an iNES header, as high as the NES 2.0 frame needs.
constexpr int nes20ClientWidthTwips = 8295;
constexpr int nes20ClientHeightTwips = 5430;

constexpr int clientWidthTwips = 4095;
constexpr int clientHeightTwips = 2775;
// The frames keep this much room to the form's edges.
constexpr int marginTwips = 120;
constexpr double twipsPerInch = 1440;

// The widest value a number box must show whole: a loaded count of 255 or a
// typed mapper of three digits; with NES 2.0, a mapper of four.
const QString widestNumber = QString::number(FieldLimit(HeaderField::prgRom, HeaderVersion::ines));
const QString widestNes20Mapper =
    QString::number(FieldLimit(HeaderField::mapper, HeaderVersion::nes20));
// The typing limit of NES 2.0 counts is the mapper's digits: the counts of units must fit.
static_assert(LargestRomCount(HeaderField::prgRom, HeaderVersion::nes20) <=
              FieldLimit(HeaderField::mapper, HeaderVersion::nes20));
// A size in bytes: 12 MiB, or 24 KiB, which no count of 16 KiB units gives.
const QString widestBytes = QStringLiteral("12582912");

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
        case Kind::comboBox:
            // Filled when first shown: most ROMs are iNES, and the start is quicker without.
            return new QComboBox(container);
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
    BindFields();  // also sizes the form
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
    auto tabAfter = [&previous](QWidget* widget) {
        if (previous != nullptr) {
            setTabOrder(previous, widget);
        }
        previous = widget;
    };
    for (const Placed& p : placed_) {
        const Control& c = *p.control;
        if (c.kind == Kind::frame) {
            if (std::string_view(c.name) == "Frame4") {
                nes20Frame_ = p.widget;
            }
            continue;
        }
        if (std::string_view(c.name) == "nes2") {
            nes20Switch_ = qobject_cast<QCheckBox*>(p.widget);
            connect(nes20Switch_, &QCheckBox::clicked, this, [this](bool on) { SwitchFormat(on); });
            tabAfter(p.widget);
            continue;
        }
        if (c.nes20) {
            Nes20Field field = *c.nes20;
            if (auto* list = qobject_cast<QComboBox*>(p.widget)) {
                lists_[field] = list;
                connect(list, &QComboBox::activated, this,
                        [this, list, field](int index) { Choose(field, *list, index); });
            } else {
                auto* text = qobject_cast<QLineEdit*>(p.widget);
                nes20Boxes_[field] = text;
                text->setValidator(new TypingLimitValidator(
                    c.typingLimit,
                    [&model, field] {
                        const std::optional<std::string>& shown = model.Nes20(field);
                        return shown ? FromText(*shown).size() : qsizetype{0};
                    },
                    text));
                connect(text, &QLineEdit::textEdited, this,
                        [this, &model, field](const QString& typed) {
                            // An emptied size in bytes gives the size back to the count.
                            bool size =
                                field == Nes20Field::prgSize || field == Nes20Field::chrSize;
                            if (size && typed.isEmpty()) {
                                model.UnsetNes20(field);
                            } else {
                                model.SetNes20(field, typed.toStdString());
                            }
                            emit Nes20Edited();
                        });
            }
            tabAfter(p.widget);
            continue;
        }
        if (!c.field) {
            continue;
        }
        PanelField field = *c.field;
        if (auto* box = qobject_cast<QCheckBox*>(p.widget)) {
            checkBoxes_[field] = box;
            connect(box, &QCheckBox::clicked, this,
                    [&model, field](bool checked) { model.SetCheck(field, checked); });
        } else {
            auto* text = qobject_cast<QLineEdit*>(p.widget);
            textBoxes_[field] = text;
            if (c.typingLimit == 0) {
                continue;
            }
            auto* limit = new TypingLimitValidator(
                c.typingLimit, [&model, field] { return FromText(model.Text(field)).size(); },
                text);
            text->setValidator(limit);
            limits_[field] = {limit, c.typingLimit};
            connect(text, &QLineEdit::textEdited, this, [&model, field](const QString& typed) {
                model.SetText(field, typed.toStdString());
            });
        }
        tabAfter(p.widget);
    }

    mirror_ = panel_.AddListener([this](PanelField field) { Mirror(field); });
    for (const Placed& p : placed_) {
        if (p.control->field) {
            Mirror(*p.control->field);
        }
    }
    ShowNes20Fields();
}

bool FieldForm::ShowsNes20() const {
    return panel_.format() == PanelFormat::nes20 ||
           (panel_.format() == PanelFormat::asLoaded && panel_.loadedNes20());
}

// On: the next save writes NES 2.0 (an NES 2.0 file as it was loaded). Off:
// an iNES header, as it always was (an NES 2.0 file is written as iNES).
void FieldForm::SwitchFormat(bool on) {
    bool loaded = panel_.loadedNes20();
    if (on) {
        panel_.SetFormat(loaded ? PanelFormat::asLoaded : PanelFormat::nes20);
    } else {
        panel_.SetFormat(loaded ? PanelFormat::ines : PanelFormat::asLoaded);
    }
    ShowNes20Fields();
    emit Nes20Edited();
}

void FieldForm::Choose(Nes20Field field, const QComboBox& list, int index) {
    QVariant value = list.itemData(index);
    if (!value.isValid()) {
        return;
    }
    std::string text = std::to_string(value.toULongLong());
    if (panel_.Nes20(field) == text) {
        return;
    }
    panel_.SetNes20(field, text);
    if (field == Nes20Field::consoleType) {
        // Byte 13 means something else for every console type: what it held goes.
        for (Nes20Field byte13 :
             {Nes20Field::vsPpu, Nes20Field::vsHardware, Nes20Field::extendedConsoleType}) {
            panel_.UnsetNes20(byte13);
        }
    }
    ShowNes20Fields();
    emit Nes20Edited();
}

QWidget* FieldForm::ControlOf(const std::string& key) const {
    for (const SetKey& row : setKeys) {
        if (key != row.key) {
            continue;
        }
        for (const Placed& p : placed_) {
            if ((row.kind == SetKind::nes20Text && p.control->nes20 == row.nes20) ||
                (row.kind == SetKind::text && p.control->field == row.field)) {
                return p.widget;
            }
        }
    }
    return nullptr;
}

void FieldForm::ShowNes20Fields() {
    bool shown = ShowsNes20();
    if (nes20Switch_->isChecked() != shown) {
        nes20Switch_->setChecked(shown);
    }
    for (auto& [field, limit] : limits_) {
        // NES 2.0 counts: as many digits as the largest mapper has.
        limit.validator->SetLimit(shown ? widestNes20Mapper.size() : limit.inesLimit);
    }
    // As a save reads it; a value it cannot read is one no item holds.
    PanelValues values = ReadPanel(panel_);
    auto number = [&values](Nes20Field field) -> std::uint64_t {
        const std::optional<Nes20Number>& read = values[field];
        if (!read) {
            return 0;
        }
        return read->number.whole.failure() ? ~std::uint64_t{0} : *read->number.whole;
    };
    // Byte 13 holds the Vs. types or the extended type, as the console type says.
    std::uint64_t console = number(Nes20Field::consoleType);
    auto applies = [console](Nes20Field field) {
        switch (field) {
            case Nes20Field::vsPpu:
            case Nes20Field::vsHardware:
                return console == vsSystemConsole;
            case Nes20Field::extendedConsoleType:
                return console == extendedConsole;
            default:
                return true;
        }
    };
    if (shown && !listsFilled_) {
        listsFilled_ = true;
        for (auto& [field, list] : lists_) {
            QSignalBlocker blocker(list);
            FillList(*list, ListFieldOf(field));
        }
    }
    for (auto& [field, list] : lists_) {
        list->setEnabled(applies(field));
        if (!listsFilled_) {
            continue;
        }
        std::uint64_t value = number(field);
        int index = list->findData(QVariant::fromValue<qulonglong>(value));
        // A value no item holds (a script's) shows as it is; Save names it.
        if (index < 0) {
            QString text = FromText(panel_.Nes20(field).value_or(""));
            index = list->findText(text);
            if (index < 0) {
                list->addItem(text);
                index = list->count() - 1;
            }
        }
        // A type byte 13 does not hold shows nothing.
        if (!list->isEnabled()) {
            index = -1;
        }
        if (list->currentIndex() != index) {
            QSignalBlocker blocker(list);
            list->setCurrentIndex(index);
        }
        list->setToolTip(list->currentText());
    }
    for (auto& [field, box] : nes20Boxes_) {
        bool size = field == Nes20Field::prgSize || field == Nes20Field::chrSize;
        QString text = FromText(panel_.Nes20(field).value_or(size ? "" : "0"));
        if (box->text() != text) {
            QSignalBlocker blocker(box);
            box->setText(text);
        }
    }
    if (nes20Frame_->isVisibleTo(this) != shown || !nes20Placed_ || *nes20Placed_ != shown) {
        nes20Placed_ = shown;
        nes20Frame_->setVisible(shown);
        Rescale();
    }
}

void FieldForm::Rescale() {
    bool nes20 = ShowsNes20();
    std::vector<ShownText> texts;
    for (const Placed& p : placed_) {
        bool inNes20Frame =
            p.control->nes20 || std::string_view(p.control->name) == "Frame4" ||
            (p.control->container != nullptr && std::string_view(p.control->container) == "Frame4");
        if (inNes20Frame && !nes20) {
            continue;
        }
        QString text = QString::fromLatin1(p.control->caption);
        if (p.control->kind == Kind::textBox && p.control->typingLimit == 20) {
            text = widestBytes;
        } else if (p.control->kind == Kind::textBox) {
            text =
                nes20 && p.control->field == PanelField::mapper ? widestNes20Mapper : widestNumber;
        } else if (p.control->kind == Kind::comboBox) {
            text = QString::fromLatin1(p.control->widest);
        }
        texts.push_back({p.widget, text});
    }
    scale_ = FittingScale(
        logicalDpiY() / twipsPerInch, [this](double scale) { Place(scale); }, texts);
    emit Rescaled();
}

void FieldForm::Place(double scale) {
    bool nes20 = ShowsNes20();
    setFixedSize(Pixels(nes20 ? nes20ClientWidthTwips : clientWidthTwips, scale),
                 Pixels(nes20 ? nes20ClientHeightTwips : clientHeightTwips, scale));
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
        ShowNes20Fields();
        return;
    }
    // A count given replaces the size in bytes.
    if (field == PanelField::prg || field == PanelField::chrs) {
        Nes20Field bytes = field == PanelField::prg ? Nes20Field::prgSize : Nes20Field::chrSize;
        if (auto box = nes20Boxes_.find(bytes); box != nes20Boxes_.end()) {
            QString text = FromText(panel_.Nes20(bytes).value_or(""));
            if (box->second->text() != text) {
                QSignalBlocker blocker(box->second);
                box->second->setText(text);
            }
        }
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
