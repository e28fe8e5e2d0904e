#pragma once

#include <QString>
#include <QWidget>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/collection_work.h"

class QCheckBox;
class QComboBox;
class QDragEnterEvent;
class QDropEvent;
class QEvent;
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
    explicit CollectionWindow(QWidget* parent = nullptr);
    // Cancels a check under way and waits for it.
    ~CollectionWindow() override;
    CollectionWindow(const CollectionWindow&) = delete;
    CollectionWindow& operator=(const CollectionWindow&) = delete;

    // Reads the database and checks the ROMs under `folder`; rows come as
    // they are checked, the work's Finished follows.
    void Check(const std::string& databasePath, const std::string& folder);
    // Says that no database was found in `places`, and how to get one.
    void ShowNoDatabase(const std::vector<std::string>& places);
    // Stops the check after the files already begun, or a fix after the ROM in hand.
    void Cancel();
    // Writes the fix script for the checked ROMs to `path`, as the command
    // line's check writes it, and says what that came to, as the window shows it.
    QString SaveFixScript(const std::string& path);
    // Fix Selected: the selected rows with a fix, their fix script's entries
    // run dry for the review to show; when it says yes, the same entries run
    // and those ROMs are checked again, all on a thread of its own. FixFinished
    // says what that came to, as the window shows it.
    void FixSelected();
    // What asks the user to go on with the changes it is shown; a dialog unless set.
    void SetReview(std::function<bool(const QString& changes)> review);
    // What Open Containing Folder hands a folder to; the desktop's file
    // manager unless set (a test records it). False when it could not.
    void SetFolderOpener(std::function<bool(const QUrl& folder)> opener);

    // The check, the fixes and the rows behind the window: their signals, the
    // files they use, and the holding of fixes while something else writes.
    CollectionWork& Work() { return *work_; }
    const CheckTableModel& Roms() const { return work_->Rows(); }

  signals:
    // The user chose a ROM of the table (double-click, Enter) to open in the form.
    void LoadAsked(const QString& path);
    // A folder was dropped on the window: the form checks it in a window of its own.
    void CheckAsked(const QString& folder);

  protected:
    void changeEvent(QEvent* event) override;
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

    void ShowCheckStarted();
    void ShowStage(CollectionWork::Stage stage, std::size_t total);
    void ShowProgress(std::size_t done, std::size_t total);
    void ShowFailure(const QString& text);
    void ShowCount();
    void ShowDetail(const QModelIndex& current);
    void EnableCommands();
    // The menu of the row at `index` of the view, at `where` on the screen.
    void ShowRowMenu(const QModelIndex& index, const QPoint& where);
    void CopyRows() const;
    void CopyPaths() const;
    void OpenFolderOf(const std::string& path);
    // The model's rows of the selection, whatever the sorting and the filter:
    // the work's operations take rows of the model, never of the view.
    std::vector<int> SelectedRows() const;
    void ChooseFixScript();
    bool Review(const QString& changes);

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
    QTableView* table_ = nullptr;
    QPlainTextEdit* detail_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QLabel* saved_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* fixSelected_ = nullptr;
    QMenu* rowMenu_ = nullptr;
    QAction* fixRows_ = nullptr;
    // The path of the row the menu was opened on.
    std::string menuPath_;
    std::function<bool(const QUrl&)> openFolder_;
};

}  // namespace ombrix
