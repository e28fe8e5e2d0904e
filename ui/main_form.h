#pragma once

#include <QMainWindow>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/file_system.h"
#include "panel/field_panel.h"
#include "rom/header_report.h"
#include "script/state_undo.h"

class QAction;
class QDragEnterEvent;
class QDropEvent;
class QString;

namespace ombrix {

class CollectionWindow;
class DatabaseCheck;
class FieldForm;
class Prompts;
class StatusLine;
class Workspace;

struct FailureWording;
struct SavePlan;

// The one window: the form that shows the workspace's field panel, the menus
// whose items run the commands on it, and below the form the status line,
// which says what the last command did, what the loaded file's header
// reveals and, when the user has an NES 2.0 database, what it says of the ROM.
class MainForm : public QMainWindow {
    Q_OBJECT

  public:
    explicit MainForm(Workspace& workspace, QWidget* parent = nullptr);
    ~MainForm() override;
    MainForm(const MainForm&) = delete;
    MainForm& operator=(const MainForm&) = delete;

    // Pixels per twip: the one factor that sizes the whole form for the
    // application font and the screen.
    double Scale() const;
    // Places the window in the middle of its screen.
    void CenterOnScreen();
    // The loaded file's header bytes on disk and as Save would write them:
    // the tool tip of the status line and of the NES 2.0 switch.
    QString HeaderBytesTip() const;
    // File, Check Folder once the folder is chosen: a collection window for
    // `folder`, or one that says no database was found; the caller shows it.
    CollectionWindow* OpenCollection(const std::string& folder);
    // What a file dropped on the window or named on the command line opens: a
    // folder is checked as by File, Check Folder, anything else is loaded.
    void Open(const std::string& path);
    // The files the checks of the collection windows it opens read; the
    // system's unless set (a test holds a check at a file).
    void SetCheckFiles(FileSystem* files) { checkFiles_ = files; }

  signals:
    // Around each command that writes (Save, Clean Header, Create Infosheet,
    // Run Script); the collection windows hold their fixes meanwhile.
    void WritesUnderWay(bool underWay);

  protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct MenuItem;

    void BuildControls();
    void BuildMenu(const char* name, const char* caption, std::initializer_list<MenuItem> items);
    void BuildRecentMenu();
    void FitStatusLine();
    void FollowScreen();

    void Load();
    void Save();
    void CreateInfosheet();
    void CleanHeader();
    void ApplyDatabase();
    void CheckFolder();
    void ChooseDatabase();
    void UseDatabase();
    void RunScript();
    void EndProgram();
    void About();
    void Registration();
    void Scripts();
    void LoadDropped(const std::string& path);
    // True, and says so, while a collection window's Fix Selected writes:
    // the form's writing commands then write nothing.
    bool FixesWriting();
    void SetWriting(bool underWay);
    void HoldFixes();
    // A Fix Selected changed `files`: the loaded ROM may be one of them.
    void TellFixed(const std::vector<FileIdentity>& files);

    // Runs a command; a failure it does not handle becomes one "Error"
    // message, and the status line says it too. False after a failure.
    bool Attempt(const FailureWording& wording, const std::function<void()>& command);
    void ShowEvent(const QString& text);
    // After a load: what it came to, and for a file without a header no fields.
    void ShowLoaded(const std::optional<HeaderReport>& report);
    // A file without a header has no fields to show: its first bytes are game
    // data. Only fields a load read and nothing changed since are emptied.
    void ShowNoFieldsForHeaderless();
    void ShowFileReport(const std::optional<HeaderReport>& loaded = std::nullopt);
    void ShowDatabaseLine();
    // The database found now, "" when there is none.
    std::string FindDatabase();
    void ShowTitle();
    // Why the database says the loaded file has no header; "" when it does not (yet).
    std::string KnownHeaderless() const;
    // The file the fields on screen were read from when it is not the one
    // Save writes (a script OPENed it); "" otherwise.
    std::string FieldsFromElsewhere() const;
    // Save's own checks before its question: a field that blocks the write,
    // said in the window's words and shown, and fields from another file.
    bool MaySave(const SavePlan& plan);

    // A change the window made and the undo it left; ofForm: the form's own
    // Save or Clean Header, whose ROM the form shows again once taken back.
    struct Change {
        LeftUndo undo;
        bool ofForm = false;
    };
    void ShowUndoItems();
    void Undo();
    void Redo();
    void TakeBack(bool redo);
    bool ReviewUndo(const QString& verb, const QStringList& paragraphs);
    void ShowTakenBack(const Change& change);
    // Writes the undo of a change into the state folder before its first
    // write; throws Failure, and then the change must not start.
    LeftUndo LeaveUndo(const RunPlan& plan);
    LeftUndo LeaveUndo(const PlannedWrite& write, const std::string& change);
    void Remember(const LeftUndo& undo, bool ofForm);

    FieldPanel& panel();
    Prompts& prompts();

    Workspace& workspace_;
    FieldPanel::ListenerId pathListener_;
    FieldForm* form_ = nullptr;
    StatusLine* statusLine_ = nullptr;
    DatabaseCheck* database_ = nullptr;
    QString databaseLine_;  // the database's line for the file as loaded
    bool followsScreen_ = false;
    // The collection windows whose Fix Selected is writing.
    std::set<const QObject*> fixesWriting_;
    bool writing_ = false;  // inside one of the form's commands that write
    // The fields on screen are the last load's, unchanged since.
    bool fieldsAsLoaded_ = false;
    FileSystem* checkFiles_ = nullptr;
    // Since the program started: the changes Edit, Undo takes back, last
    // first, and the undos Edit, Redo takes back.
    std::vector<Change> undos_;
    std::vector<Change> redos_;
    QAction* undoAction_ = nullptr;
    QAction* redoAction_ = nullptr;
};

}  // namespace ombrix
