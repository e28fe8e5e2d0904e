#pragma once

#include <QString>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "check/check_roms.h"
#include "check/fix_run.h"
#include "core/file_stamp.h"
#include "core/file_system.h"

class QCheckBox;
class QComboBox;
class QEvent;
class QLabel;
class QModelIndex;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTableView;

namespace ombrix {

class CheckFilterModel;
class CheckTableModel;
class GameDatabase;

// A window of its own beside the form: the ROMs of a folder as the database
// sees them, checked on the check's thread pool while the window stays
// usable. The check only reads, so the form goes on working meanwhile.
class CollectionWindow : public QWidget {
    Q_OBJECT

  public:
    explicit CollectionWindow(QWidget* parent = nullptr);
    // Cancels a check under way and waits for it.
    ~CollectionWindow() override;
    CollectionWindow(const CollectionWindow&) = delete;
    CollectionWindow& operator=(const CollectionWindow&) = delete;

    // Reads the database and checks the ROMs under `folder`; rows come as
    // they are checked, Finished follows.
    void Check(const std::string& databasePath, const std::string& folder);
    // Says that no database was found in `places`, and how to get one.
    void ShowNoDatabase(const std::vector<std::string>& places);
    // Stops the check after the files already begun.
    void Cancel();
    // For the end of the program: stops the check after the files begun and
    // a fix after the ROM in hand, waits for them, and starts nothing more.
    void Shutdown();
    // From the start of Shutdown; any thread may ask.
    bool Closing() const { return closing_; }
    // Whether a thread of the window's is still there (done or not); none after Shutdown.
    bool HasThreads() const {
        return worker_.joinable() || fixer_.joinable() || comparer_.joinable();
    }
    // Writes the fix script for the checked ROMs to `path`, as the command
    // line's check writes it, and says what that came to, as the window shows it.
    QString SaveFixScript(const std::string& path);
    // Fix Selected: the selected rows with a fix, their fix script's entries
    // run dry for `review` to show; when it says yes, the same entries run
    // and those ROMs are checked again, all on a thread of its own. FixFinished
    // says what that came to, as the window shows it.
    void FixSelected();
    // What asks the user to go on with the changes it is shown; a dialog unless set.
    void SetReview(std::function<bool(const QString& changes)> review) {
        review_ = std::move(review);
    }
    // While the main window runs a command that writes, or another window's
    // fix writes, Fix Selected waits: one thing writes at a time. `by` says
    // who writes ("the main window is running a command that writes"); "" lets go.
    void HoldFixes(const QString& by);
    // Looks, on a thread of its own, for the rows whose file changed since it
    // was checked (the file's stamp tells): marks them "changed since the
    // check" and checks them again. StampsCompared follows. After a check or
    // a fix under way, once it is done.
    void CompareStamps();
    // The files Fix Selected writes; the system's unless set (a test sets files that wait).
    void SetFixFiles(FileSystem* files) { fixFiles_ = files; }
    bool Running() const { return worker_.joinable() && !finished_; }
    // From Fix Selected until its FixFinished.
    bool Fixing() const { return fixing_; }

    const CheckTableModel& Roms() const { return *roms_; }

  signals:
    void Finished();
    // Every Fix Selected ends with this, whatever stopped it.
    void FixFinished(const QString& said);
    // From the first write of a Fix Selected to the last.
    void FixWriting(bool writing);
    // The files whose header a Fix Selected changed.
    void RomsFixed(const std::vector<FileIdentity>& files);
    // CompareStamps has marked the rows of the files that changed.
    void ChangedMarked(int rows);
    // CompareStamps is done: the changed rows are checked again.
    void StampsCompared();
    // The user chose a ROM of the table (double-click, Enter) to open in the form.
    void LoadAsked(const QString& path);

  protected:
    void changeEvent(QEvent* event) override;

  private:
    void BuildControls();
    void Work(std::string databasePath, std::string folder);
    // On the window's thread: takes the rows the check has given so far.
    void TakeChecked(std::size_t done, std::size_t total);
    void Failed(const QString& text);
    void Done(bool cancelled);
    void ShowCount();
    void ChooseFixScript();
    void ShowDetail(const QModelIndex& current);
    bool Review(const QString& changes);
    void SetFixProgress(const QString& format, std::size_t total);
    void PostFixProgress(std::size_t done);
    void ShowFixProgress();
    void Reviewed(std::shared_ptr<const FixBlocks> blocks, const FixRun& dry);
    void Fixed(const FixRun& run, std::vector<CheckedRom> again);
    void EndFix(const QString& said);
    void EnableCommands();
    void StopThreads();
    // Starts a comparison asked for while a check or a fix was under way.
    void ComparePending();
    struct Stamped {
        int row;
        std::string path;
        std::optional<FileStamp> stamp;
    };
    void MarkChanged(const std::vector<int>& rows);
    void TakeRechecked(const std::vector<Stamped>& looked, std::vector<bool> changed,
                       std::vector<CheckedRom> again);

    CheckTableModel* roms_ = nullptr;
    CheckFilterModel* shown_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QLabel* message_ = nullptr;
    QLabel* count_ = nullptr;
    QComboBox* filter_ = nullptr;
    QComboBox* target_ = nullptr;
    QCheckBox* addHeaders_ = nullptr;
    QTableView* table_ = nullptr;
    QPlainTextEdit* detail_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QLabel* saved_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* fixSelected_ = nullptr;
    std::function<bool(const QString&)> review_;
    std::string folder_;

    // The rows refer to the database's games: it lives as long as they do.
    std::shared_ptr<const GameDatabase> database_;
    std::mutex mutex_;
    std::vector<CheckedRom> checked_;  // given by the check, not yet taken; under mutex_
    bool flushPosted_ = false;         // under mutex_
    std::atomic<bool> cancelled_{false};
    bool finished_ = false;
    bool checkCancelled_ = false;  // the last check was cancelled: its rows are not all
    std::thread worker_;

    // Fix Selected, under way from FixSelected to EndFix.
    bool fixing_ = false;
    bool fixWriting_ = false;
    bool fixesHeld_ = false;
    QString heldBy_;
    std::vector<int> fixRows_;         // the model's rows it fixes, in order
    std::vector<CheckedRom> fixRoms_;  // those rows as the check saw them
    // The files the fix's thread wrote, until the form is told of them.
    std::vector<FileIdentity> writtenByFix_;
    std::atomic<bool> fixCancelled_{false};
    std::atomic<std::size_t> fixDone_{0};  // how far the worker is
    std::atomic<bool> fixProgressPosted_{false};
    std::thread fixer_;
    FileSystem* fixFiles_ = nullptr;
    // Set by Shutdown: what the threads still hand over is dropped.
    std::atomic<bool> closing_{false};

    // CompareStamps: one at a time; one asked for meanwhile follows it.
    bool comparePending_ = false;
    bool comparing_ = false;
    std::atomic<bool> compareCancelled_{false};
    std::thread comparer_;
    // Counts the checks: what a comparison found is for the rows of its own.
    unsigned generation_ = 0;
};

}  // namespace ombrix
