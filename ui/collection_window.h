#pragma once

#include <QString>
#include <QWidget>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/collection_work.h"

class QCheckBox;
class QComboBox;
class QDragEnterEvent;
class QDropEvent;
class QEvent;
class QShowEvent;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QAction;
class QLineEdit;
class QMenu;
class QModelIndex;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTableView;
class QUrl;

namespace ombrix {

class CheckFilterModel;
class CheckTableModel;

// A window of its own beside the form: the ROMs of a folder as the database
// sees them, checked on the check's thread pool while the window stays
// usable. The check only reads, so the form goes on working meanwhile. The
// window lays out and wires the controls; CollectionWork does the work.
class CollectionWindow : public QWidget {
    Q_OBJECT

  public:
    // The rows Save Fix Script writes the fix of.
    enum class ScriptRows { all, selected, shown };

    explicit CollectionWindow(QWidget* parent = nullptr);
    // Cancels a check under way and waits for it.
    ~CollectionWindow() override;
    CollectionWindow(const CollectionWindow&) = delete;
    CollectionWindow& operator=(const CollectionWindow&) = delete;

    // Reads the database and checks the ROMs under `folder`; rows come as
    // they are checked, the work's Finished follows.
    void Check(const std::string& databasePath, const std::string& folder);
    // Says that no database was found in `places`, and how to get one; its
    // Choose Database button asks for one (DatabaseAsked).
    void ShowNoDatabase(const std::string& folder, const std::vector<std::string>& places);
    // A database was chosen: a window that had none checks its folder with it.
    void DatabaseChosen(const std::string& databasePath);
    // Stops the check after the files already begun, or a fix after the ROM in hand.
    void Cancel();
    // Writes the fix script for the checked ROMs (`rows` of them) to `path`,
    // as the command line's check writes it, and says what that came to, as
    // the window shows it.
    QString SaveFixScript(const std::string& path, ScriptRows rows = ScriptRows::all);
    // Fix Selected: the selected rows with a fix, their fix script's entries
    // run dry for the review to show; when it says yes, the same entries run
    // and those ROMs are checked again, all on a thread of its own. FixFinished
    // says what that came to, as the window shows it.
    void FixSelected();
    // What asks the user to go on with the fix it is shown; a dialog unless set.
    void SetReview(std::function<bool(const FixReview& review)> review);
    // What Open Containing Folder hands a folder to; the desktop's file
    // manager unless set (a test records it). False when it could not.
    void SetFolderOpener(std::function<bool(const QUrl& folder)> opener);

    // Whether the window shows a check of `folder`, however it is spelled.
    bool Checks(const std::string& folder) const;
    // Shows the window in front of the others, with the focus.
    void Bring();

    // The check, the fixes and the rows behind the window: their signals, the
    // files they use, and the holding of fixes while something else writes.
    CollectionWork& Work() { return *work_; }
    const CheckTableModel& Roms() const { return work_->Rows(); }

  signals:
    // The user chose a ROM of the table (double-click, Enter) to open in the form.
    void LoadAsked(const QString& path);
    // A folder was dropped on the window: the form checks it in a window of its own.
    void CheckAsked(const QString& folder);
    // Choose Database in the help shown without a database.
    void DatabaseAsked();

  protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void BuildControls();
    QWidget* BuildMessagePage();
    QWidget* BuildTablePage();
    QGridLayout* BuildChoices(QWidget* page);
    QLineEdit* BuildSearch(QWidget* page);
    QTableView* BuildTable(QWidget* page);
    void SizeColumns(int windowWidth);
    QPlainTextEdit* BuildDetail(QWidget* page);
    void BuildRowMenu();
    QHBoxLayout* BuildBottomRow();
    void ConnectControls();
    void ConnectWork();
    void OrderTabs();
    // As wide as the columns want, as tall as a few dozen rows, within the screen.
    QSize FirstSize() const;
    // Over the form, centred on it, within the form's screen.
    void PlaceOverForm();

    void ShowCheckStarted();
    void ShowStage(CollectionWork::Stage stage, std::size_t total);
    void ShowProgress(std::size_t done, std::size_t total);
    void ShowFailure(const QString& text);
    void ShowCount();
    // The current row moved: the user chose another ROM, or the chosen one left the rows shown.
    void FollowCurrent(const QModelIndex& current);
    bool ChosenShown() const;
    void ShowChosen();
    // The line beside the buttons, and its tip; `saved`: a save's, which the choices outdate.
    void Say(const QString& text, const QString& tip = {}, bool saved = false);
    // Gives the rows the names the rename boxes ask for.
    void AimNames();
    void ChoicesChanged();
    void EnableCommands();
    // The menu of the row at `index` of the view, at `where` on the screen.
    void ShowRowMenu(const QModelIndex& index, const QPoint& where);
    void CopyRows() const;
    void CopyPaths() const;
    void OpenFolderOf(const std::string& path);
    // The model's rows of the selection, whatever the sorting and the filter:
    // the work's operations take rows of the model, never of the view.
    std::vector<int> SelectedRows() const;
    void ChooseFixScript(ScriptRows rows);
    void NameScriptRows();
    std::optional<std::vector<int>> RowsOf(ScriptRows rows) const;
    bool Review(const FixReview& review);

    // Ends before the widgets its signals reach.
    std::unique_ptr<CollectionWork> work_;
    // What the table shows of the rows: sorted, filtered.
    CheckFilterModel* shown_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QLabel* message_ = nullptr;
    QLabel* count_ = nullptr;
    QComboBox* filter_ = nullptr;
    QLineEdit* search_ = nullptr;
    QComboBox* target_ = nullptr;
    QCheckBox* addHeaders_ = nullptr;
    QCheckBox* trim_ = nullptr;
    QCheckBox* rename_ = nullptr;
    QCheckBox* unh_ = nullptr;
    QCheckBox* organise_ = nullptr;
    QLineEdit* organiseDest_ = nullptr;
    QPushButton* chooseDest_ = nullptr;
    QTableView* table_ = nullptr;
    QPlainTextEdit* detail_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QLabel* saved_ = nullptr;
    QPushButton* save_ = nullptr;
    QMenu* saveMenu_ = nullptr;
    QAction* saveAll_ = nullptr;
    QAction* saveSelected_ = nullptr;
    QAction* saveShown_ = nullptr;
    // The line says what a save wrote, with the choices as they were then.
    bool savedShown_ = false;
    QPushButton* fixSelected_ = nullptr;
    QPushButton* chooseDatabase_ = nullptr;
    QMenu* rowMenu_ = nullptr;
    QAction* fixRows_ = nullptr;
    // The path of the row the menu was opened on.
    std::string menuPath_;
    // The model's row of the ROM the user chose, which the detail pane shows.
    std::optional<int> chosen_;
    bool placed_ = false;
    // The folder to check once a database is chosen; "" while none is awaited.
    std::string waitingFolder_;
    std::function<bool(const QUrl&)> openFolder_;
};

}  // namespace ombrix
