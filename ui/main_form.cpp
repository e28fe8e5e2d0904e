#include "ui/main_form.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeySequence>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStringList>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

#include "core/failure.h"
#include "core/file_stamp.h"
#include "core/nes20_names.h"
#include "core/printable_line.h"
#include "core/prompts.h"
#include "gamedb/database_choice.h"
#include "gamedb/database_line.h"
#include "gamedb/database_location.h"
#include "infosheet/infosheet_writer.h"
#include "notices/about_notices.h"
#include "notices/scripts_notice.h"
#include "panel/save_plan.h"
#include "rom/clean_header.h"
#include "rom/header_report.h"
#include "rom/headerless_rom.h"
#include "rom/load_header.h"
#include "rom/no_rom_chosen.h"
#include "rom/write_header.h"
#include "script/run_script.h"
#include "script/workspace.h"
#include "ui/chooser_record.h"
#include "ui/chosen_file_prompts.h"
#include "ui/collection_window.h"
#include "ui/database_check.h"
#include "ui/database_fields.h"
#include "ui/dropped_path.h"
#include "ui/field_form.h"
#include "ui/header_bytes_text.h"
#include "ui/program_icon.h"
#include "ui/qt_text.h"
#include "ui/recent_menu.h"
#include "ui/remembered.h"
#include "ui/status_line.h"

namespace ombrix {

struct FailureWording {
    const char* file;     // what the command was working on
    const char* verb;     // what could not be done with it
    const char* command;  // for failures that are not about a file
};

struct MainForm::MenuItem {
    const char* name;
    const char* caption;  // "-" for a separator line
    void (MainForm::*run)();
    const char* shortcut = nullptr;
};

namespace {

const FailureWording loadWording{"ROM file", "read", "Load"};
const FailureWording saveWording{"ROM file", "written", "Save"};
const FailureWording infosheetWording{"infosheet", "written", "Create Infosheet"};
const FailureWording cleanWording{"ROM file", "written", "Clean Header"};
const FailureWording scriptWording{"file", "used", "Run Script"};
const FailureWording databaseWording{"database", "written", "Choose Database"};

// The settings' name of the Check Folder chooser's folder.
const QString checkFolderKind = QStringLiteral("check");

const QString noRomChosen = QStringLiteral("No ROM chosen: File, Load first");

// Says the form is writing for as long as it lives.
class WritingNow {
  public:
    explicit WritingNow(const std::function<void(bool)>& say) : say_(say) { say_(true); }
    ~WritingNow() { say_(false); }
    WritingNow(const WritingNow&) = delete;
    WritingNow& operator=(const WritingNow&) = delete;

  private:
    std::function<void(bool)> say_;
};

std::string FailureText(const FailureWording& wording, const Failure& failure) {
    if (auto* fileError = dynamic_cast<const FileError*>(&failure)) {
        return std::string("The ") + wording.file + " \"" + fileError->path() + "\" could not be " +
               wording.verb + ": " + fileError->reason() + ".";
    }
    return std::string(wording.command) + " failed: " + failure.what() + ".";
}

QString FileName(const std::string& path) {
    return QFileInfo(FromPath(path)).fileName();
}

QString StoppedWords(ScriptOutcome outcome) {
    switch (outcome) {
        case ScriptOutcome::halted:
            return QStringLiteral("Script halted");
        case ScriptOutcome::partlyFixed:
            // A fix script's blocks go on past one that fails.
            return QStringLiteral("Fix script ran, some fixes failed");
        case ScriptOutcome::ranThrough:
        case ScriptOutcome::aborted:
            break;
    }
    return QStringLiteral("Script aborted");
}

// The tool tip: the status line's parts as they are, and the header bytes in a
// fixed-pitch font, so that the bytes on disk stand over those Save writes.
QString TipText(const QStringList& lines, const QString& byteRows) {
    QString html;
    for (const QString& line : lines) {
        html += QStringLiteral("<p style=\"margin:0; white-space:pre-wrap\">%1</p>")
                    .arg(line.toHtmlEscaped());
    }
    if (!byteRows.isEmpty()) {
        html += QStringLiteral("<pre style=\"font-family:'%1'\">%2</pre>")
                    .arg(QFontDatabase::systemFont(QFontDatabase::FixedFont).family(),
                         byteRows.toHtmlEscaped());
    }
    return html;
}

// A field that stops Save, in the window's words: the control's name and what to do.
QString BlockText(const FieldRefusal& refusal, const QString& control) {
    QString field = QStringLiteral("%1 %2").arg(control).arg(refusal.value);
    switch (refusal.why) {
        case FieldRefusal::Why::needsNes20:
            return QStringLiteral(
                       "%1 needs an NES 2.0 header. Check \"NES 2.0 header\" to write one, or "
                       "check it to change the field in the NES 2.0 frame and uncheck it again.")
                .arg(field);
        case FieldRefusal::Why::doesNotFit:
            return QStringLiteral("%1 does not fit in an NES 2.0 header (%2).")
                .arg(field, FromText(refusal.detail));
        case FieldRefusal::Why::needsConsole:
            return QStringLiteral("%1 needs the console type %2: choose it under Console first.")
                .arg(field, FromText(Nes20ValueText(
                                HeaderField::consoleType,
                                static_cast<std::uint32_t>(std::stoul(refusal.detail)))));
    }
    return FromText(refusal.key);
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
        case ScriptOutcome::aborted:
        case ScriptOutcome::partlyFixed:
            break;  // the run said why before its message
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
    FindDatabase();
    // The menu names users and tools know, kept as they are, typos included.
    BuildMenu("MenuFile", "&File",
              {{"MenuFileLoad", "&Load", &MainForm::Load, "Ctrl+O"},
               {"mnuSave", "&Save", &MainForm::Save, "Ctrl+S"},
               {"mnuCreateInfosheet", "Create &Infosheet", &MainForm::CreateInfosheet},
               {"mnuCLeanHeader", "&Clean Header", &MainForm::CleanHeader},
               {"mnuApplyDatabase", "Apply &Database Fields", &MainForm::ApplyDatabase, "Ctrl+D"},
               {"mnuCheckFolder", "Check &Folder...", &MainForm::CheckFolder, "Ctrl+K"},
               {"mnuChooseDatabase", "Choose Data&base...", &MainForm::ChooseDatabase},
               {"mnuRunScript", "&Run Script", &MainForm::RunScript},
               {"mnubar1", "-", nullptr},
               {"MenuFileExit", "E&xit", &MainForm::EndProgram, "Ctrl+Q"}});
    BuildRecentMenu();
    // Not in the menus users know: each change the window makes can be taken back.
    BuildMenu("MenuEdit", "&Edit",
              {{"mnuUndo", "&Undo", &MainForm::Undo, "Ctrl+Z"},
               {"mnuRedo", "&Redo", &MainForm::Redo, "Ctrl+Shift+Z"}});
    undoAction_ = findChild<QAction*>(QStringLiteral("mnuUndo"));
    redoAction_ = findChild<QAction*>(QStringLiteral("mnuRedo"));
    ShowUndoItems();
    BuildMenu("mnuAbt", "&About",
              {{"mnuAbout", "&About", &MainForm::About},
               {"mnuReg", "&Registration", &MainForm::Registration},
               {"mnuScripts", "&Scripts", &MainForm::Scripts}});
    // The window is as large as the form, the menu bar and the status line, whatever they show.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    FitStatusLine();
    connect(form_, &FieldForm::Rescaled, this, &MainForm::FitStatusLine);
    connect(form_, &FieldForm::Nes20Edited, this, [this] {
        fieldsAsLoaded_ = false;
        if (database_ != nullptr && database_->Entry() != nullptr) {
            ShowDatabaseLine();
        }
    });
    // A new path, or a reset after a write: the report no longer applies.
    pathListener_ = panel().AddListener([this](PanelField field) {
        fieldsAsLoaded_ = false;
        if (field == PanelField::romPath) {
            statusLine_->Show(StatusLine::Part::header, QString());
            statusLine_->Show(StatusLine::Part::database, QString());
            databaseLine_.clear();
            if (database_ != nullptr) {
                database_->Cancel();
            }
            ShowTitle();
        } else if (database_ != nullptr && database_->Entry() != nullptr) {
            ShowDatabaseLine();
        }
    });
    ShowEvent(QStringLiteral("No ROM loaded: File, Load opens one, or drop a .nes file here"));
    // The header bytes are read when asked for, not at every change of a field.
    statusLine_->installEventFilter(this);
    form_->findChild<QWidget*>(QStringLiteral("nes2"))->installEventFilter(this);
    setAcceptDrops(true);
    form_->FirstField()->setFocus();
}

MainForm::~MainForm() {
    panel().RemoveListener(pathListener_);
    // Before the members their signals reach go.
    for (CollectionWindow* window : findChildren<CollectionWindow*>(Qt::FindDirectChildrenOnly)) {
        delete window;
    }
}

// The program ends with the form: every collection window's check is
// cancelled and a fix stopped after its ROM in hand; nothing asks.
void MainForm::closeEvent(QCloseEvent* event) {
    for (CollectionWindow* window : findChildren<CollectionWindow*>(Qt::FindDirectChildrenOnly)) {
        window->Work().Shutdown();
        window->close();
    }
    QMainWindow::closeEvent(event);
}

void MainForm::BuildControls() {
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("central"));
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    form_ = new FieldForm(panel(), central);
    column->addWidget(form_);
    statusLine_ = new StatusLine(central);
    column->addWidget(statusLine_);
    setCentralWidget(central);
}

// Under Load, whose chooser it saves.
void MainForm::BuildRecentMenu() {
    auto* recent = new RecentMenu(this);
    findChild<QMenu*>(QStringLiteral("MenuFile"))
        ->insertMenu(findChild<QAction*>(QStringLiteral("mnuSave")), recent);
    connect(recent, &RecentMenu::Chosen, this, &MainForm::LoadDropped);
}

// Only where the database is is known at start-up; it is read on the first
// load, on a thread of its own.
std::string MainForm::FindDatabase() {
    std::string path;
    try {
        path = LocateGameDatabase(std::nullopt);
    } catch (const Failure&) {
        return "";
    }
    database_ = new DatabaseCheck(path, this);
    statusLine_->SetShownLines(StatusLine::shownLines + StatusLine::databaseLines);
    connect(database_, &DatabaseCheck::Checked, this, [this](const QString& line) {
        databaseLine_ = line;
        if (!database_->Headerless().empty()) {
            ShowNoFieldsForHeaderless();
        }
        ShowDatabaseLine();
    });
    return path;
}

// The line for the file as loaded until the fields would write another
// header; then the fields as they are now, compared with the game.
void MainForm::ShowDatabaseLine() {
    QString line = databaseLine_;
    const GameEntry* game = database_ != nullptr ? database_->Entry() : nullptr;
    if (game != nullptr) {
        std::optional<HeaderBytes> saved = SavedHeader(panel());
        std::optional<HeaderBytes> onDisk = DiskHeader(panel().romPath());
        bool edited =
            !saved || !onDisk ||
            !std::equal(saved->begin() + prgOffset, saved->end(), onDisk->begin() + prgOffset);
        if (saved && edited) {
            line = FromText(FieldsLine(*game, *saved));
        }
    }
    statusLine_->Show(StatusLine::Part::database, line);
}

// Under the form, as wide as it, with the frames' margin.
void MainForm::FitStatusLine() {
    statusLine_->SetMargin(form_->Margin());
    statusLine_->setFixedWidth(form_->width());
    layout()->activate();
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
            if (item.shortcut != nullptr) {
                action->setShortcut(QKeySequence(QString::fromLatin1(item.shortcut)));
            }
        }
        action->setObjectName(QString::fromLatin1(item.name));
    }
}

double MainForm::Scale() const {
    return form_->Scale();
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

// A window that grew past its screen's edge (the NES 2.0 frame came) moves back onto it.
void MainForm::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (!isVisible() || screen() == nullptr) {
        return;
    }
    QRect available = screen()->availableGeometry();
    // The frame the window manager draws, around the new size.
    QRect frame = frameGeometry();
    frame.setSize(event->size() + (frame.size() - geometry().size()));
    QPoint topLeft = frame.topLeft();
    topLeft.setX(
        std::max(available.left(), std::min(topLeft.x(), available.right() + 1 - frame.width())));
    topLeft.setY(
        std::max(available.top(), std::min(topLeft.y(), available.bottom() + 1 - frame.height())));
    if (topLeft != frame.topLeft()) {
        move(topLeft);
    }
}

void MainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    FollowScreen();
}

// A move to another screen, or a change of its dots per inch, sizes the form anew;
// the form itself follows the font and the style.
void MainForm::FollowScreen() {
    if (followsScreen_ || windowHandle() == nullptr) {
        return;
    }
    followsScreen_ = true;
    auto watch = [this](QScreen* shownOn) {
        if (shownOn != nullptr) {
            connect(shownOn, &QScreen::logicalDotsPerInchChanged, form_, &FieldForm::Rescale,
                    Qt::UniqueConnection);
        }
    };
    watch(windowHandle()->screen());
    connect(windowHandle(), &QWindow::screenChanged, this, [this, watch](QScreen* shownOn) {
        watch(shownOn);
        form_->Rescale();
    });
}

void MainForm::Load() {
    std::optional<HeaderReport> report;
    if (Attempt(loadWording, [this, &report] { report = LoadCommand(panel(), prompts()); })) {
        ShowLoaded(report);
    }
    form_->ShowNes20Fields();
    ShowFileReport(report);
}

void MainForm::Save() {
    if (FixesWriting()) {
        return;
    }
    WritingNow writing([this](bool underWay) { SetWriting(underWay); });
    std::string romPath = panel().romPath();
    // The write resets the panel just before its closing message, so the
    // status line says "Saved" while that message is open.
    FieldPanel::ListenerId saved = panel().AddListener([this, romPath](PanelField field) {
        if (field == PanelField::romPath && panel().romPath().empty()) {
            ShowEvent(QStringLiteral("Saved %1; load it again to go on").arg(FileName(romPath)));
        }
    });
    SaveOutcome outcome = SaveOutcome::saved;
    const std::string change = "Save of " + FileName(romPath).toStdString();
    LeftUndo left;
    UndoFirstFiles files(SystemFiles(), change, [this, &left, &change](const PlannedWrite& write) {
        left = LeaveUndo(write, change);
    });
    bool done = Attempt(saveWording, [this, &outcome, &files] {
        SavePlan plan = PlanSave(panel());
        outcome = SaveCommand(panel(), plan, prompts(), files, KnownHeaderless(),
                              [this, &plan] { return MaySave(plan); });
    });
    // Also when a failure followed the write: its undo is there all the same.
    Remember(left, true);
    panel().RemoveListener(saved);
    form_->ShowNes20Fields();
    if (!done) {
        return;
    }
    switch (outcome) {
        case SaveOutcome::noRomChosen:
            ShowEvent(noRomChosen);
            break;
        case SaveOutcome::headerless:
            ShowEvent(QStringLiteral("Nothing saved: %1 has no header").arg(FileName(romPath)));
            break;
        case SaveOutcome::refused:
            ShowEvent(QStringLiteral("Nothing saved: a field needs another value"));
            break;
        case SaveOutcome::stopped:
            break;  // MaySave said why
        case SaveOutcome::cancelled:
            ShowEvent(QStringLiteral("Save cancelled: nothing written, the fields are kept"));
            break;
        case SaveOutcome::saved:
            break;
    }
}

void MainForm::CreateInfosheet() {
    if (FixesWriting()) {
        return;
    }
    WritingNow writing([this](bool underWay) { SetWriting(underWay); });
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
    if (FixesWriting()) {
        return;
    }
    WritingNow writing([this](bool underWay) { SetWriting(underWay); });
    // Said before the closing message, which then stands over it.
    auto cleaned = [this] {
        ShowEvent(QStringLiteral("Header of %1 cleaned").arg(FileName(panel().romPath())));
    };
    bool written = true;
    const std::string change = "Clean Header of " + FileName(panel().romPath()).toStdString();
    LeftUndo left;
    UndoFirstFiles files(SystemFiles(), change, [this, &left, &change](const PlannedWrite& write) {
        left = LeaveUndo(write, change);
    });
    if (Attempt(cleanWording,
                [this, &cleaned, &written, &files] {
                    written =
                        CleanHeaderCommand(panel(), prompts(), files, cleaned, KnownHeaderless());
                }) &&
        NoRomChosen(panel().romPath())) {
        ShowEvent(noRomChosen);
    }
    Remember(left, true);
    if (!written) {
        ShowEvent(
            QStringLiteral("Nothing cleaned: %1 has no header").arg(FileName(panel().romPath())));
    }
    form_->ShowNes20Fields();
    ShowFileReport();
}

void MainForm::RunScript() {
    if (FixesWriting()) {
        return;
    }
    WritingNow writing([this](bool underWay) { SetWriting(underWay); });
    ScriptRun run;
    QString stopped;
    // Said before the message box, so the line behind it already tells why.
    auto stopping = [this, &stopped](ScriptOutcome outcome, const std::string& reason) {
        stopped =
            QStringLiteral("%1: %2").arg(StoppedWords(outcome), FromText(PrintableLine(reason)));
        ShowEvent(stopped);
    };
    LeftUndo left;
    auto leaveUndo = [this, &left](const RunPlan& plan) {
        RunPlan named = plan;
        named.scripts = {"Run Script of " + FileName(plan.scripts.front()).toStdString()};
        left = LeaveUndo(named);
    };
    if (Attempt(scriptWording, [this, &run, &stopping, &leaveUndo] {
            run = RunScriptCommand(panel(), prompts(), stopping, leaveUndo);
        })) {
        ShowEvent(stopped.isEmpty() ? ScriptEvent(run) : stopped);
    }
    Remember(left, false);
    // The run went on without it, as ombrix-run does; the user hears of it here.
    if (!left.notUndone.empty()) {
        ShowEvent(QStringLiteral("%1. Edit, Undo cannot take this back: %2")
                      .arg(statusLine_->Text(StatusLine::Part::event),
                           FromText(PrintableLine(left.notUndone.front()))));
    }
    form_->ShowNes20Fields();
    ShowFileReport();
}

// Ends the program at once: the last window closes, and nothing asks or saves.
void MainForm::ApplyDatabase() {
    if (NoRomChosen(panel().romPath())) {
        ShowEvent(noRomChosen);
        return;
    }
    if (database_ == nullptr) {
        ShowEvent(QStringLiteral("Nothing applied: no NES 2.0 database was found"));
        return;
    }
    if (!database_->Fields()) {
        ShowEvent(QStringLiteral("Nothing applied yet: the database check is still under way"));
        return;
    }
    // The game the file's data is, against the fields on screen, edits and all.
    DatabaseFields fields = *database_->Fields();
    if (const GameEntry* game = database_->Entry()) {
        std::string why;
        std::optional<HeaderBytes> onScreen = FieldsHeader(panel(), &why);
        if (!onScreen) {
            ShowEvent(QStringLiteral("Nothing applied: the fields on screen make no header (%1)")
                          .arg(FromText(why)));
            return;
        }
        fields = DatabaseFieldsFor(*game, *onScreen);
    }
    if (!fields.none.empty()) {
        ShowEvent(QStringLiteral("Nothing applied: %1").arg(FromText(fields.none)));
        return;
    }
    ApplyDatabaseFields(fields, panel());
    form_->ShowNes20Fields();
    ShowDatabaseLine();
    ShowEvent(QStringLiteral("Database fields applied: check them, then File, Save writes them"));
}

void MainForm::CheckFolder() {
    QString last = FromPath(remembered::Folder(checkFolderKind));
    QString folder = QFileDialog::getExistingDirectory(
        this, QStringLiteral("Check Folder"), QFileInfo(last).isDir() ? last : QDir::currentPath(),
        QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    if (folder.isEmpty()) {
        ShowEvent(QStringLiteral("No folder chosen: nothing checked"));
        return;
    }
    remembered::SetFolder(checkFolderKind, ToPath(folder));
    OpenCollection(ToPath(folder))->show();
}

void MainForm::ChooseDatabase() {
    DatabaseChoice choice;
    if (!Attempt(databaseWording, [this, &choice] {
            choice = ChooseDatabaseCommand(prompts(), DatabasePlacesHere());
        })) {
        return;
    }
    switch (choice.outcome) {
        case DatabaseChoice::Outcome::cancelled:
            ShowEvent(QStringLiteral("No database chosen: nothing changed"));
            return;
        case DatabaseChoice::Outcome::refused:
            ShowEvent(QStringLiteral("No database chosen: that file is not one"));
            return;
        case DatabaseChoice::Outcome::declined:
            ShowEvent(QStringLiteral("Database not copied: nothing changed"));
            return;
        case DatabaseChoice::Outcome::inPlace:
            ShowEvent(QStringLiteral("Database %1 is the one in use").arg(FromPath(choice.path)));
            break;
        case DatabaseChoice::Outcome::copied:
            ShowEvent(QStringLiteral("Database of %1 games copied to %2, and in use")
                          .arg(choice.games)
                          .arg(FromPath(choice.path)));
            break;
    }
    UseDatabase();
}

// The database both programs find now, at once: for the loaded ROM, and for
// each collection window that was waiting for one.
void MainForm::UseDatabase() {
    delete database_;
    database_ = nullptr;
    databaseLine_.clear();
    statusLine_->Show(StatusLine::Part::database, QString());
    std::string path = FindDatabase();
    ShowFileReport();
    if (path.empty()) {
        return;
    }
    for (CollectionWindow* window : findChildren<CollectionWindow*>(Qt::FindDirectChildrenOnly)) {
        window->DatabaseChosen(path);
    }
}

// Where the database is is looked up again: the user may have put it there
// since start-up. A folder checked in a window already is that window's.
CollectionWindow* MainForm::OpenCollection(const std::string& folder) {
    for (CollectionWindow* open : findChildren<CollectionWindow*>(Qt::FindDirectChildrenOnly)) {
        if (open->isVisible() && open->Checks(folder)) {
            open->Bring();
            return open;
        }
    }
    auto* window = new CollectionWindow(this);
    window->Work().SetCheckFiles(checkFiles_);
    connect(window, &CollectionWindow::LoadAsked, this, [this](const QString& path) {
        LoadDropped(ToPath(path));
        raise();
        activateWindow();
    });
    connect(window, &CollectionWindow::CheckAsked, this,
            [this](const QString& dropped) { OpenCollection(ToPath(dropped))->show(); });
    connect(window, &CollectionWindow::DatabaseAsked, this, &MainForm::ChooseDatabase);
    connect(&window->Work(), &CollectionWork::FixWriting, this, [this, window](bool writing) {
        if (writing) {
            fixesWriting_.insert(window);
        } else {
            fixesWriting_.erase(window);
        }
        HoldFixes();
    });
    connect(window, &QObject::destroyed, this, [this](QObject* gone) {
        fixesWriting_.erase(gone);
        HoldFixes();
    });
    connect(&window->Work(), &CollectionWork::RomsFixed, this, &MainForm::TellFixed);
    connect(&window->Work(), &CollectionWork::UndoLeft, this,
            [this](const LeftUndo& undo) { Remember(undo, false); });
    // Edit's shortcuts there too, where no text field takes them.
    window->addAction(undoAction_);
    window->addAction(redoAction_);
    try {
        window->Check(LocateGameDatabase(std::nullopt), folder);
    } catch (const DatabaseNotFound& notFound) {
        window->ShowNoDatabase(folder, notFound.places());
    }
    return window;
}

void MainForm::SetWriting(bool underWay) {
    writing_ = underWay;
    emit WritesUnderWay(underWay);
    HoldFixes();
}

// A window's fix waits while the form writes or another window's fix does.
void MainForm::HoldFixes() {
    for (CollectionWindow* window : findChildren<CollectionWindow*>(Qt::FindDirectChildrenOnly)) {
        bool other = std::any_of(fixesWriting_.begin(), fixesWriting_.end(),
                                 [window](const QObject* writing) { return writing != window; });
        window->Work().HoldFixes(
            writing_ ? QStringLiteral("the main window is running a command that writes")
            : other  ? QStringLiteral("another Check Folder window's Fix Selected is writing")
                     : QString());
    }
}

bool MainForm::FixesWriting() {
    if (fixesWriting_.empty()) {
        return false;
    }
    ShowEvent(QStringLiteral(
        "Nothing written: Fix Selected is writing ROM headers; try again when it is done"));
    return true;
}

// The same file, not the same spelling: by device and inode.
void MainForm::TellFixed(const std::vector<FileIdentity>& files) {
    std::string romPath = panel().romPath();
    if (NoRomChosen(romPath)) {
        return;
    }
    std::optional<FileStamp> loaded = StampOf(romPath);
    if (!loaded || std::find(files.begin(), files.end(), loaded->identity) == files.end()) {
        return;
    }
    ShowEvent(QStringLiteral("%1 was fixed by Fix Selected; load it again to see the new header")
                  .arg(FileName(romPath)));
    // The header line tells the file as it is now; the fields keep the user's edits.
    ShowFileReport();
}

QString MainForm::HeaderBytesTip() const {
    return FromText(HeaderBytesText(workspace_.panel));
}

bool MainForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ToolTip) {
        return QMainWindow::eventFilter(watched, event);
    }
    QStringList lines;
    if (watched == statusLine_ && !statusLine_->WholeText().isEmpty()) {
        lines = statusLine_->WholeText().split(u'\n');
    }
    QString tip = TipText(lines, HeaderBytesTip());
    if (tip.isEmpty()) {
        QToolTip::hideText();
    } else {
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), tip,
                           qobject_cast<QWidget*>(watched));
    }
    return true;
}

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
    std::optional<HeaderReport> report;
    if (Attempt(loadWording, [this, &path, &report] {
            ChosenFilePrompts dropped(prompts(), path);
            report = LoadCommand(panel(), dropped);
        })) {
        ShowLoaded(report);
    }
    form_->ShowNes20Fields();
    ShowFileReport(report);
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
    Open(path);
}

void MainForm::Open(const std::string& path) {
    if (QFileInfo(FromPath(path)).isDir()) {
        OpenCollection(path)->show();
    } else {
        LoadDropped(path);
    }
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

// A ROM loaded goes to the top of Open Recent, by a path that does not
// depend on the folder the program was started in.
void MainForm::ShowLoaded(const std::optional<HeaderReport>& report) {
    if (NoRomChosen(panel().romPath())) {
        ShowEvent(QStringLiteral("Load cancelled: no ROM chosen"));
    } else {
        ShowEvent(QStringLiteral("Loaded %1").arg(FileName(panel().romPath())));
        remembered::AddRecentRom(ToPath(QFileInfo(FromPath(panel().romPath())).absoluteFilePath()));
    }
    fieldsAsLoaded_ = report.has_value();
    if (report && !HeaderlessGuess(*report).empty()) {
        ShowNoFieldsForHeaderless();
    }
}

void MainForm::ShowNoFieldsForHeaderless() {
    if (!fieldsAsLoaded_) {
        return;
    }
    ClearHeaderFields(panel());
    form_->ShowNes20Fields();
}

// What the header and size of the file that `romPath` names reveal, as the
// file now is: after a Load, which read them (`loaded`), a Clean Header or a
// script that may have changed it.
void MainForm::ShowFileReport(const std::optional<HeaderReport>& loaded) {
    QString text;
    if (loaded) {
        text = FromText(HeaderReportText(*loaded));
    } else if (!NoRomChosen(panel().romPath())) {
        try {
            text = FromText(HeaderReportText(ReadHeaderReport(panel().romPath())));
        } catch (const FileError&) {
            // The command has already said why the file cannot be read.
        }
    }
    if (std::string from = FieldsFromElsewhere(); !from.empty() && !text.isEmpty()) {
        QString rom = FileName(panel().romPath());
        text = QStringLiteral("Fields read from %1 by a script; Save writes them into %2. %2: %3")
                   .arg(FileName(from), rom, text);
    }
    statusLine_->Show(StatusLine::Part::header, text);
    if (database_ != nullptr && !text.isEmpty()) {
        database_->Check(panel().romPath());
    }
}

void MainForm::ShowTitle() {
    const QString program = QStringLiteral("Corvalen Ombrix");
    setWindowTitle(NoRomChosen(panel().romPath())
                       ? program
                       : QStringLiteral("%1 - %2").arg(FileName(panel().romPath()), program));
}

std::string MainForm::KnownHeaderless() const {
    return database_ != nullptr ? database_->Headerless() : std::string();
}

// The same file, not the same spelling.
std::string MainForm::FieldsFromElsewhere() const {
    const std::string& from = workspace_.panel.fieldsFrom();
    const std::string& rom = workspace_.panel.romPath();
    if (from.empty() || NoRomChosen(rom) || from == rom) {
        return "";
    }
    std::optional<FileStamp> read = StampOf(from);
    std::optional<FileStamp> written = StampOf(rom);
    if (read && written && read->identity == written->identity) {
        return "";
    }
    return from;
}

bool MainForm::MaySave(const SavePlan& plan) {
    if (std::optional<FieldRefusal> block = SaveBlock(plan)) {
        QWidget* control = form_->ControlOf(block->key);
        QString name = control != nullptr ? control->accessibleName() : FromText(block->key);
        prompts().ShowMessage(BlockText(*block, name).toStdString(), "Invalid Value",
                              MessageIcon::critical, MessageButtons::ok);
        ShowEvent(QStringLiteral("Nothing saved: a field needs another value"));
        // A Vs. or extended type waits for its console type, whose list is where
        // the user goes on; a field in a hidden frame is reached through the
        // switch that shows it.
        if (block->why == FieldRefusal::Why::needsConsole) {
            control = form_->ControlOf("CONSOLE");
        }
        QWidget* shown = control != nullptr && control->isVisibleTo(this)
                             ? control
                             : form_->findChild<QWidget*>(QStringLiteral("nes2"));
        if (shown != nullptr) {
            shown->setFocus(Qt::OtherFocusReason);
        }
        return false;
    }
    if (std::string from = FieldsFromElsewhere(); !from.empty()) {
        QString rom = FileName(panel().romPath());
        MessageAnswer answer = prompts().ShowMessage(
            QStringLiteral("The fields on screen were read from %1 by a script, not from "
                           "%2.\rWrite them into %2?")
                .arg(FromPath(from), rom)
                .toStdString(),
            "Save", MessageIcon::none, MessageButtons::yesNo);
        if (answer != MessageAnswer::yes) {
            ShowEvent(QStringLiteral("Save cancelled: nothing written, the fields are kept"));
            return false;
        }
    }
    return true;
}

FieldPanel& MainForm::panel() {
    return workspace_.panel;
}

Prompts& MainForm::prompts() {
    return workspace_.prompts;
}

}  // namespace ombrix
