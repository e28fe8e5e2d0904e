#include "ui/main_form.h"

#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QSignalBlocker>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>
#include <cmath>
#include <optional>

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
#include "ui/caption_frame.h"
#include "ui/chooser_record.h"
#include "ui/chosen_file_prompts.h"
#include "ui/form_scale.h"
#include "ui/name_box.h"
#include "ui/program_icon.h"
#include "ui/qt_text.h"
#include "ui/status_line.h"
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

namespace {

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
// The frames keep this much room to the client area's edges; so does the status line.
constexpr int marginTwips = 120;
constexpr double twipsPerInch = 1440;

// The widest value a number box must show whole: a loaded count of 255 or a
// typed mapper of three digits.
const QString widestNumber = QStringLiteral("255");

const FailureWording loadWording{"ROM file", "read", "Load"};
const FailureWording saveWording{"ROM file", "written", "Save"};
const FailureWording infosheetWording{"infosheet", "written", "Create Infosheet"};
const FailureWording cleanWording{"ROM file", "written", "Clean Header"};
const FailureWording scriptWording{"file", "used", "Run Script"};

const QString noRomChosen = QStringLiteral("No ROM chosen: File, Load first");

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
    return ToPath(data->urls().constFirst().toLocalFile());
}

QString FileName(const std::string& path) {
    return QFileInfo(FromPath(path)).fileName();
}

QString ScriptEvent(const ScriptRun& run) {
    if (!run.chosen) {
        return QStringLiteral("No script chosen: nothing ran");
    }
    switch (run.outcome) {
        case ScriptOutcome::ranThrough:
            return QStringLiteral("Script ran through: %1 %2")
                .arg(run.entries)
                .arg(run.entries == 1 ? QStringLiteral("entry") : QStringLiteral("entries"));
        case ScriptOutcome::halted:
            return QStringLiteral("Script halted: the fields are as its last command left them");
        case ScriptOutcome::aborted:
            return QStringLiteral("Script aborted: the fields are as its last command left them");
    }
    return {};
}

}  // namespace

MainForm::MainForm(Workspace& workspace, QWidget* parent)
    : QMainWindow(parent), workspace_(workspace) {
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Corvalen Ombrix"));
    setWindowIcon(ProgramIcon());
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
    BindFields();
    // The window is as large as the form, the menu bar and the status line, whatever they show.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    Rescale();
    ShowEvent(QStringLiteral("No ROM loaded: File, Load opens one, or drop a .nes file here"));
    setAcceptDrops(true);
    textBoxes_.at(PanelField::prg)->setFocus();
}

MainForm::~MainForm() {
    panel().RemoveListener(mirror_);
}

void MainForm::BuildControls() {
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("central"));
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    client_ = new QWidget(central);
    client_->setObjectName(QStringLiteral("client"));
    column->addWidget(client_);
    statusLine_ = new StatusLine(central);
    column->addWidget(statusLine_);
    setCentralWidget(central);

    for (const Control& c : controls) {
        QWidget* container = client_;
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

void MainForm::BindFields() {
    // The panel outlives the window; the controls may still call in while the window is destroyed.
    FieldPanel& model = panel();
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

    mirror_ = panel().AddListener([this](PanelField field) { Mirror(field); });
    for (const Placed& p : placed_) {
        if (p.control->field) {
            Mirror(*p.control->field);
        }
    }
}

// The form grows with the font and the screen's dots per inch, never below
// its drawn size, as one piece: every control keeps its place among the others.
void MainForm::Rescale() {
    std::vector<ShownText> texts;
    for (const Placed& p : placed_) {
        bool numberBox = p.control->kind == Kind::textBox;
        texts.push_back(
            {p.widget, numberBox ? widestNumber : QString::fromLatin1(p.control->caption)});
    }
    scale_ = FittingScale(
        logicalDpiY() / twipsPerInch, [this](double scale) { Place(scale); }, texts);
    statusLine_->SetMargin(Pixels(marginTwips, scale_));
    statusLine_->setFixedWidth(client_->width());
    layout()->activate();
}

void MainForm::Place(double scale) {
    client_->setFixedSize(Pixels(clientWidthTwips, scale), Pixels(clientHeightTwips, scale));
    for (const Placed& p : placed_) {
        p.widget->setGeometry(PixelRect(*p.control, scale));
    }
}

void MainForm::CenterOnScreen() {
    QScreen* shownOn = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
    if (shownOn == nullptr) {
        return;
    }
    // The size the window will have when shown, not the size it was built with.
    ensurePolished();
    layout()->activate();
    adjustSize();
    QRect frame = frameGeometry();
    frame.moveCenter(shownOn->availableGeometry().center());
    move(frame.topLeft());
}

void MainForm::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        Rescale();
    }
}

bool MainForm::event(QEvent* event) {
    bool handled = QMainWindow::event(event);
    if (event->type() == QEvent::ApplicationFontChange) {
        Rescale();
    }
    return handled;
}

void MainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    FollowScreen();
}

// A move to another screen, or a change of its dots per inch, sizes the form anew.
void MainForm::FollowScreen() {
    if (followsScreen_ || windowHandle() == nullptr) {
        return;
    }
    followsScreen_ = true;
    auto watch = [this](QScreen* shownOn) {
        if (shownOn != nullptr) {
            connect(shownOn, &QScreen::logicalDotsPerInchChanged, this, &MainForm::Rescale,
                    Qt::UniqueConnection);
        }
    };
    watch(windowHandle()->screen());
    connect(windowHandle(), &QWindow::screenChanged, this, [this, watch](QScreen* shownOn) {
        watch(shownOn);
        Rescale();
    });
}

void MainForm::Mirror(PanelField field) {
    if (field == PanelField::romPath) {
        // A new path, or a reset after a write: the report no longer applies.
        statusLine_->Show(StatusLine::Part::header, QString());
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
        // A long name shows its beginning; the whole name is in the tool tip.
        box->setCursorPosition(0);
        box->setToolTip(text);
    }
}

void MainForm::Load() {
    if (Attempt(loadWording, [this] { LoadCommand(panel(), prompts()); })) {
        ShowLoaded();
    }
    ShowFileReport();
}

void MainForm::Save() {
    std::string romPath = panel().romPath();
    if (Attempt(saveWording, [this] { SaveCommand(panel(), prompts()); })) {
        // A save resets the panel; a value it refused leaves the file chosen.
        if (NoRomChosen(romPath)) {
            ShowEvent(noRomChosen);
        } else if (panel().romPath().empty()) {
            ShowEvent(QStringLiteral("Saved %1; load it again to go on").arg(FileName(romPath)));
        } else {
            ShowEvent(QStringLiteral("Nothing saved: a field needs another value"));
        }
    }
}

void MainForm::CreateInfosheet() {
    ChooserRecord record(prompts());
    if (Attempt(infosheetWording, [this, &record] { CreateInfosheetCommand(panel(), record); })) {
        if (panel().romPath().empty()) {
            ShowEvent(noRomChosen);
        } else if (record.named()) {
            ShowEvent(QStringLiteral("Infosheet written: %1").arg(FileName(record.chosen())));
        } else {
            ShowEvent(QStringLiteral("No infosheet written"));
        }
    }
}

void MainForm::CleanHeader() {
    if (Attempt(cleanWording, [this] { CleanHeaderCommand(panel(), prompts()); })) {
        ShowEvent(!NoRomChosen(panel().romPath())
                      ? QStringLiteral("Header of %1 cleaned").arg(FileName(panel().romPath()))
                      : noRomChosen);
    }
    ShowFileReport();
}

void MainForm::RunScript() {
    ScriptRun run;
    if (Attempt(scriptWording, [this, &run] { run = RunScriptCommand(panel(), prompts()); })) {
        ShowEvent(ScriptEvent(run));
    }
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
    if (Attempt(loadWording, [this, &path] {
            ChosenFilePrompts dropped(prompts(), path);
            LoadCommand(panel(), dropped);
        })) {
        ShowLoaded();
    }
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

bool MainForm::Attempt(const FailureWording& wording, const std::function<void()>& command) {
    try {
        command();
        return true;
    } catch (const Failure& failure) {
        std::string text = FailureText(wording, failure);
        ShowEvent(FromText(text));
        prompts().ShowMessage(text, "Error", MessageIcon::critical, MessageButtons::ok);
        return false;
    }
}

void MainForm::ShowEvent(const QString& text) {
    statusLine_->Show(StatusLine::Part::event, text);
}

void MainForm::ShowLoaded() {
    ShowEvent(!NoRomChosen(panel().romPath())
                  ? QStringLiteral("Loaded %1").arg(FileName(panel().romPath()))
                  : QStringLiteral("Load cancelled: no ROM chosen"));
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
    statusLine_->Show(StatusLine::Part::header, text);
}

FieldPanel& MainForm::panel() {
    return workspace_.panel;
}

Prompts& MainForm::prompts() {
    return workspace_.prompts;
}

}  // namespace ombrix
