#include "ui/main_form.h"

#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFontMetrics>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QUrl>
#include <algorithm>
#include <vector>

#include "core/failure.h"
#include "core/prompts.h"
#include "infosheet/infosheet_writer.h"
#include "notices/about_notices.h"
#include "notices/scripts_notice.h"
#include "rom/clean_header.h"
#include "rom/header_report.h"
#include "rom/load_header.h"
#include "rom/no_rom_chosen.h"
#include "rom/write_header.h"
#include "script/run_script.h"
#include "script/workspace.h"
#include "ui/chosen_file_prompts.h"
#include "ui/fitting_font.h"
#include "ui/typing_limit_validator.h"

namespace ombrix {

struct FailureWording {
    const char* file;     // what the command was working on
    const char* verb;     // what could not be done with it
    const char* command;  // for failures that name no file
};

struct MainForm::MenuItem {
    const char* name;
    const char* caption;  // "-" for a separator line
    void (MainForm::*run)();
};

namespace {

enum class Kind { frame, label, textBox, checkBox };

// The layout in twips (15 to a pixel at 96 DPI), each control measured from
// the top left corner of its container: the window's client area or a frame.
struct Control {
    const char* name;
    Kind kind;
    const char* container;
    const char* caption;
    int left, top, width, height;
};

constexpr Control controls[] = {
    {"Frame3", Kind::frame, nullptr, "Size Info", 120, 120, 1815, 975},
    {"Label5", Kind::label, "Frame3", "PRG", 120, 240, 375, 255},
    {"prg", Kind::textBox, "Frame3", "", 720, 240, 375, 285},
    {"Label3", Kind::label, "Frame3", " x16 kb", 1080, 240, 615, 255},
    {"Label6", Kind::label, "Frame3", "CHR", 120, 600, 375, 255},
    {"chrs", Kind::textBox, "Frame3", "", 720, 600, 375, 285},
    {"Label4", Kind::label, "Frame3", " x8 kb", 1080, 600, 495, 255},
    {"Frame2", Kind::frame, nullptr, "Mapper Info", 120, 1200, 1815, 1095},
    {"Label1", Kind::label, "Frame2", "Mapper #", 240, 240, 735, 255},
    {"mapper", Kind::textBox, "Frame2", "", 1080, 240, 615, 285},
    {"Label2", Kind::label, "Frame2", "Mapper Name", 120, 480, 1095, 255},
    {"mapname", Kind::textBox, "Frame2", "No Mapper", 120, 720, 1575, 285},
    {"Frame1", Kind::frame, nullptr, "ROM Info", 2040, 120, 1935, 2175},
    {"train", Kind::checkBox, "Frame1", "Trainer", 120, 360, 855, 255},
    {"bat", Kind::checkBox, "Frame1", "Battery", 120, 720, 855, 255},
    {"vm", Kind::checkBox, "Frame1", "Vertical Mirroring", 120, 1080, 1575, 255},
    {"hm", Kind::checkBox, "Frame1", "Horizontal Mirroring", 120, 1440, 1695, 255},
    {"vram", Kind::checkBox, "Frame1", "4 Screen VRAM", 120, 1800, 1455, 255},
};

constexpr int twipsPerPixel = 15;
constexpr int clientWidth = 4095 / twipsPerPixel;
constexpr int clientHeight = 2415 / twipsPerPixel;

// The panel fields behind the text and check boxes, in tab order (the
// disabled mapname takes no focus), with what a screen reader calls them.
struct Field {
    PanelField field;
    const char* control;
    int typingLimit;  // 0: the user cannot type into it
    const char* accessibleName;
};

constexpr Field fields[] = {
    {PanelField::prg, "prg", 2, "PRG ROM size in 16 KiB units"},
    {PanelField::chrs, "chrs", 2, "CHR ROM size in 8 KiB units"},
    {PanelField::mapper, "mapper", 3, "Mapper number"},
    {PanelField::mapname, "mapname", 0, "Mapper name"},
    {PanelField::train, "train", 0, "Trainer"},
    {PanelField::bat, "bat", 0, "Battery-backed RAM"},
    {PanelField::vm, "vm", 0, "Vertical mirroring"},
    {PanelField::hm, "hm", 0, "Horizontal mirroring"},
    {PanelField::vram, "vram", 0, "Four-screen VRAM"},
};

// The widest value a number box must show whole: a loaded count of 255 or a
// typed mapper of three digits.
const QString widestNumber = QStringLiteral("255");

// Lines the status line always has room for: enough for the report of any
// real header the tests know. A longer report makes the window taller.
constexpr int fileReportLines = 3;

const FailureWording loadWording{"ROM file", "read", "Load"};
const FailureWording saveWording{"ROM file", "written", "Save"};
const FailureWording infosheetWording{"infosheet", "written", "Create Infosheet"};
const FailureWording cleanWording{"ROM file", "written", "Clean Header"};
const FailureWording scriptWording{"file", "used", "Run Script"};

QString FromText(const std::string& text) {
    return QString::fromStdString(text);
}

QRect PixelRect(const Control& c) {
    return {c.left / twipsPerPixel, c.top / twipsPerPixel, c.width / twipsPerPixel,
            c.height / twipsPerPixel};
}

std::string FailureText(const FailureWording& wording, const Failure& failure) {
    if (auto* fileError = dynamic_cast<const FileError*>(&failure)) {
        return std::string("The ") + wording.file + " \"" + fileError->path() + "\" could not be " +
               wording.verb + ": " + fileError->reason() + ".";
    }
    return std::string(wording.command) + " failed: " + failure.what() + ".";
}

// The one local file of a drag, or "" when it carries anything else.
std::string DroppedPath(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls() || data->urls().size() != 1 ||
        !data->urls().constFirst().isLocalFile()) {
        return "";
    }
    return QFile::encodeName(data->urls().constFirst().toLocalFile()).toStdString();
}

}  // namespace

MainForm::MainForm(Workspace& workspace, QWidget* parent)
    : QMainWindow(parent), workspace_(workspace) {
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Corvalen Ombrix"));
    setWindowIcon(QIcon(QStringLiteral(":/corvalen-ombrix.png")));
    BuildControls();
    BuildMenu("MenuFile", "&File",
              {{"MenuFileLoad", "&Load", &MainForm::Load},
               {"mnuSave", "&Save", &MainForm::Save},
               {"mnuCreateInfosheet", "Create &Infosheet", &MainForm::CreateInfosheet},
               {"mnuCLeanHeader", "&Clean Header", &MainForm::CleanHeader},
               {"mnuRunScript", "&Run Script", &MainForm::RunScript},
               {"mnubar1", "-", nullptr},
               {"MenuFileExit", "E&xit", &MainForm::EndProgram}});
    BuildMenu("mnuAbt", "&About",
              {{"mnuAbout", "&About", &MainForm::About},
               {"mnuReg", "&Registration", &MainForm::Registration},
               {"mnuScripts", "&Scripts", &MainForm::Scripts}});
    BuildStatusLine();
    FitFont();
    BindFields();
    // The client area is fixed; the window is as large as it, the menu bar and the status line.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    // Lays the window out now, so the status line knows its width before the window is shown.
    layout()->activate();
    statusBar()->layout()->activate();
    setAcceptDrops(true);
    textBoxes_.at(PanelField::prg)->setFocus();
}

MainForm::~MainForm() {
    panel().RemoveListener(mirror_);
}

void MainForm::BuildControls() {
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->setFixedSize(clientWidth, clientHeight);
    setCentralWidget(client);

    for (const Control& c : controls) {
        QWidget* container = c.container ? client->findChild<QGroupBox*>(c.container) : client;
        QString caption = QString::fromLatin1(c.caption);
        QWidget* widget = nullptr;
        switch (c.kind) {
            case Kind::frame:
                widget = new QGroupBox(caption, container);
                break;
            case Kind::label:
                widget = new QLabel(caption, container);
                break;
            case Kind::textBox: {
                auto* box = new QLineEdit(caption, container);
                // A dropped file is for the window to load, not text for a field.
                box->setAcceptDrops(false);
                widget = box;
                break;
            }
            case Kind::checkBox:
                widget = new QCheckBox(caption, container);
                break;
        }
        widget->setObjectName(QString::fromLatin1(c.name));
        widget->setGeometry(PixelRect(c));
        widget->setAccessibleName(caption.trimmed());
    }
}

void MainForm::BuildMenu(const char* name, const char* caption,
                         std::initializer_list<MenuItem> items) {
    QMenu* menu = menuBar()->addMenu(QString::fromLatin1(caption));
    menu->setObjectName(QString::fromLatin1(name));
    for (const MenuItem& item : items) {
        QAction* action = nullptr;
        if (item.run == nullptr) {
            action = menu->addSeparator();
        } else {
            action = menu->addAction(QString::fromLatin1(item.caption));
            connect(action, &QAction::triggered, this, item.run);
        }
        action->setObjectName(QString::fromLatin1(item.name));
    }
}

void MainForm::BuildStatusLine() {
    statusBar()->setSizeGripEnabled(false);
    fileReport_ = new QLabel(statusBar());
    fileReport_->setObjectName(QStringLiteral("fileReport"));
    fileReport_->setAccessibleName(QStringLiteral("Header report"));
    fileReport_->setWordWrap(true);
    fileReport_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    statusBar()->addWidget(fileReport_, 1);
}

void MainForm::FitFont() {
    std::vector<ShownText> texts;
    for (const Control& c : controls) {
        QWidget* control = centralWidget()->findChild<QWidget*>(c.name);
        bool numberBox = c.kind == Kind::textBox && c.caption[0] == '\0';
        texts.push_back({control, numberBox ? widestNumber : QString::fromLatin1(c.caption)});
    }
    ApplyFittingFont(centralWidget(), texts);

    fileReport_->setFont(centralWidget()->font());
    SetFileReport(QString());
}

void MainForm::BindFields() {
    // The panel outlives the window; the controls may still call in while the window is destroyed.
    FieldPanel& model = panel();
    QWidget* previous = nullptr;
    for (const Field& f : fields) {
        QWidget* control = centralWidget()->findChild<QWidget*>(f.control);
        control->setAccessibleName(QString::fromLatin1(f.accessibleName));
        PanelField field = f.field;
        if (auto* box = qobject_cast<QCheckBox*>(control)) {
            checkBoxes_[field] = box;
            connect(box, &QCheckBox::clicked, this,
                    [&model, field](bool checked) { model.SetCheck(field, checked); });
        } else {
            auto* text = qobject_cast<QLineEdit*>(control);
            textBoxes_[field] = text;
            if (f.typingLimit == 0) {
                text->setEnabled(false);
                continue;
            }
            text->setValidator(new TypingLimitValidator(
                f.typingLimit, [&model, field] { return FromText(model.Text(field)).size(); },
                text));
            connect(text, &QLineEdit::textEdited, this, [&model, field](const QString& typed) {
                model.SetText(field, typed.toStdString());
            });
        }
        if (previous != nullptr) {
            setTabOrder(previous, control);
        }
        previous = control;
    }

    mirror_ = panel().AddListener([this](PanelField field) { Mirror(field); });
    for (const Field& f : fields) {
        Mirror(f.field);
    }
}

void MainForm::Mirror(PanelField field) {
    if (field == PanelField::romPath) {
        // A new path, or a reset after a write: the report no longer applies.
        SetFileReport(QString());
        return;
    }
    if (IsCheckField(field)) {
        QCheckBox* box = checkBoxes_.at(field);
        if (box->isChecked() != panel().Check(field)) {
            QSignalBlocker blocker(box);
            box->setChecked(panel().Check(field));
        }
        return;
    }
    QLineEdit* box = textBoxes_.at(field);
    QString text = FromText(panel().Text(field));
    // The text the user has just typed is already there: setting it again
    // would move the cursor to the end.
    if (box->text() == text) {
        return;
    }
    QSignalBlocker blocker(box);
    box->setText(text);
    if (field == PanelField::mapname) {
        // Long names show their beginning; the whole name is in the tool tip.
        box->setCursorPosition(0);
        box->setToolTip(text);
    }
}

void MainForm::Load() {
    Attempt(loadWording, [this] { LoadCommand(panel(), prompts()); });
    ShowFileReport();
}

void MainForm::Save() {
    Attempt(saveWording, [this] { SaveCommand(panel(), prompts()); });
}

void MainForm::CreateInfosheet() {
    Attempt(infosheetWording, [this] { CreateInfosheetCommand(panel(), prompts()); });
}

void MainForm::CleanHeader() {
    Attempt(cleanWording, [this] { CleanHeaderCommand(panel(), prompts()); });
    ShowFileReport();
}

void MainForm::RunScript() {
    Attempt(scriptWording, [this] { RunScriptCommand(panel(), prompts()); });
    ShowFileReport();
}

// Ends the program at once: the last window closes, and nothing asks or saves.
void MainForm::EndProgram() {
    close();
}

void MainForm::About() {
    AboutCommand(prompts());
}

void MainForm::Registration() {
    RegistrationCommand(prompts());
}

void MainForm::Scripts() {
    ScriptsNoticeCommand(prompts());
}

void MainForm::LoadDropped(const std::string& path) {
    Attempt(loadWording, [this, &path] {
        ChosenFilePrompts dropped(prompts(), path);
        LoadCommand(panel(), dropped);
    });
    ShowFileReport();
}

void MainForm::dragEnterEvent(QDragEnterEvent* event) {
    if (!DroppedPath(event->mimeData()).empty()) {
        event->acceptProposedAction();
    }
}

void MainForm::dropEvent(QDropEvent* event) {
    std::string path = DroppedPath(event->mimeData());
    if (path.empty()) {
        return;
    }
    event->acceptProposedAction();
    LoadDropped(path);
}

void MainForm::Attempt(const FailureWording& wording, const std::function<void()>& command) {
    try {
        command();
    } catch (const Failure& failure) {
        prompts().ShowMessage(FailureText(wording, failure), "Error", MessageIcon::critical,
                              MessageButtons::ok);
    }
}

// What the header and size of the file that `romPath` names reveal, as the
// file now is: after a Load, a Clean Header or a script that may have changed it.
void MainForm::ShowFileReport() {
    QString text;
    if (!NoRomChosen(panel().romPath())) {
        try {
            text = FromText(HeaderReportText(ReadHeaderReport(panel().romPath())));
        } catch (const FileError&) {
            // The command has already said why the file cannot be read.
        }
    }
    SetFileReport(text);
}

void MainForm::SetFileReport(const QString& text) {
    QFontMetrics metrics(fileReport_->font());
    QRect room(0, 0, fileReport_->width(), metrics.lineSpacing() * fileReportLines);
    QRect needed = metrics.boundingRect(room, Qt::TextWordWrap, text);
    fileReport_->setFixedHeight(std::max(room.height(), needed.height()));
    fileReport_->setText(text);
    fileReport_->setToolTip(text);
}

FieldPanel& MainForm::panel() {
    return workspace_.panel;
}

Prompts& MainForm::prompts() {
    return workspace_.prompts;
}

}  // namespace ombrix
