#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <cstddef>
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
#include "script/state_undo.h"
#include "ui/check_table_model.h"

namespace ombrix {

class GameDatabase;

// The collection window's work, without its widgets: the check, Fix Selected
// and the comparison of the files' stamps, each on a thread of its own, and
// the rows they give. It decides what may run at the same time, what Cancel
// stops, and that Fix Selected waits while something else writes. It lives
// on the thread that drives it, which hears of everything through its event
// loop: a QCoreApplication is enough, so tests drive it without a window.
class CollectionWork : public QObject {
    Q_OBJECT

  public:
    // What is under way, as the window's progress bar and Cancel show it.
    enum class Stage {
        idle,
        checking,   // from the reading of the database to the last ROM
        dryRun,     // Fix Selected runs its entries dry
        reviewing,  // the user is shown what the fix would do
        fixing,     // Fix Selected writes
    };
    Q_ENUM(Stage)

    // What a save of the fix script came to: one line, and the files it
    // speaks of whole, a line each, for the line's tip.
    struct SavedScript {
        QString said;
        QString files;
    };

    // Which of the window's commands may start now.
    struct Commands {
        bool saveFixScript = false;  // a check has read the database and is done; no fix
        bool fixSelected = false;    // that, and nothing else writes
        bool fixChoices = false;     // the format and the header opt-in: not while a fix uses them
    };

    explicit CollectionWork(QObject* parent = nullptr);
    // Stops what runs, as StopThreads does.
    ~CollectionWork() override;
    CollectionWork(const CollectionWork&) = delete;
    CollectionWork& operator=(const CollectionWork&) = delete;

    // The rows, in the check's order; a view sorts and filters them, only
    // this class changes them.
    CheckTableModel& Rows() { return *rows_; }
    const CheckTableModel& Rows() const { return *rows_; }
    // The folder of the last check.
    const std::string& Folder() const { return folder_; }
    // "3 ROMs: 1 match, 2 differ", and that the rest are not checked after a cancel.
    QString CountText() const;
    Commands Allowed() const;

    // Reads the database and checks the ROMs under `folder`, in place of the
    // rows there are; not while a fix is under way, whose rows they are.
    void Check(const std::string& databasePath, const std::string& folder);
    // Stops the fix under way after the ROM in hand, else the check after the files begun.
    void Cancel();
    // Writes the fix script for the model's `rows` (nothing: all of them) to
    // `path`, as the command line's check writes it; what that came to.
    SavedScript SaveFixScript(const std::string& path, bool addHeaders,
                              const std::optional<std::vector<int>>& rows = std::nullopt);
    // Fix Selected on the model's `rows`: those with a fix, their entries run
    // dry, shown to the review, and once it says yes run and checked again.
    // A comparison of the stamps under way is waited for, since it may check
    // those rows again. FixFinished says what that came to.
    void FixSelected(std::vector<int> rows, bool addHeaders);
    // Asks the user to go on with the fix it is shown; without one, nothing is written.
    void SetReview(std::function<bool(const FixReview& review)> review) {
        review_ = std::move(review);
    }
    // The files the check and the comparison read, and the files Fix
    // Selected and Save Fix Script write; the system's unless set (a test
    // sets files that wait, or fail).
    void SetCheckFiles(FileSystem* files) { checkFiles_ = files; }
    void SetFixFiles(FileSystem* files) { fixFiles_ = files; }
    // Gives every row its fix to `target`; not while a fix is made of them.
    void SetTarget(HeaderTarget target);
    // Whether Fix Selected and Save Fix Script cut the bytes after a game's
    // data, as the command line's --trim; off unless set.
    void SetTrim(bool trim);
    // Aims every row at its new name for Fix Selected and Save Fix Script, as
    // the command line's --rename and --unh; nullopt for none. Not while a fix
    // is made of them.
    void SetNames(std::optional<NameAim> aim);
    // While `by` writes ("the main window is running a command that writes"),
    // Fix Selected waits: one thing writes at a time. "" lets go, and the
    // stamps are compared, since what wrote may have written a checked ROM.
    void HoldFixes(const QString& by);
    // Looks, on a thread of its own, for the rows whose file changed since
    // it was checked: marks them changed and checks them again. After a
    // check or a fix under way, once it is done.
    void CompareStamps();

    // Cancels everything, waits for the threads and drops what they still
    // hand over; the form still hears of the files a fix wrote.
    void StopThreads();
    // For the end of the program: StopThreads, and nothing writes any more.
    void Shutdown();
    // From the start of StopThreads; any thread may ask.
    bool Closing() const { return closing_; }
    // Whether a thread is still there (done or not); none after StopThreads.
    bool HasThreads() const {
        return worker_.joinable() || fixer_.joinable() || comparer_.joinable();
    }
    bool Running() const { return worker_.joinable() && !finished_; }

  signals:
    // A check begins: its rows are gone, the database is being read.
    void CheckStarted();
    void StageChanged(CollectionWork::Stage stage, std::size_t total);
    void Progress(std::size_t done, std::size_t total);
    // Rows came: the count is another.
    void RowsAdded();
    // Rows were checked again, marked or given another fix: they read otherwise.
    void RowsReplaced();
    void CommandsChanged();
    // The check could not be made: no rows.
    void CheckFailed(const QString& text);
    void Finished();
    // Every Fix Selected ends with this, whatever stopped it.
    void FixFinished(const QString& said);
    // From the first write of a Fix Selected to the last.
    void FixWriting(bool writing);
    // The files whose header a Fix Selected changed.
    void RomsFixed(const std::vector<FileIdentity>& files);
    // A Fix Selected left its undo in the state folder, before its first write.
    void UndoLeft(const LeftUndo& undo);
    // CompareStamps has marked the rows of the files that changed.
    void ChangedMarked(int rows);
    // CompareStamps is done: the changed rows are checked again.
    void StampsCompared();

  private:
    void SetStage(Stage stage, std::size_t total = 0);
    void Work(std::string databasePath, std::string folder);
    // On the driving thread: takes the rows the check has given so far.
    void TakeChecked(std::size_t done, std::size_t total);
    void Failed(const QString& text);
    void Done(bool cancelled);

    FileSystem& CheckFiles() const { return checkFiles_ != nullptr ? *checkFiles_ : SystemFiles(); }
    bool Held() const { return !heldBy_.isEmpty(); }
    QString HeldText() const;
    void StartFix(std::vector<int> rows, bool addHeaders);
    void DryRunFix(bool addHeaders);
    void PostFixProgress(std::size_t done);
    void ShowFixProgress();
    void Reviewed(std::shared_ptr<const FixBlocks> blocks, const FixRun& dry);
    void RunFix(std::shared_ptr<const FixBlocks> blocks);
    void Fixed(const FixRun& run, std::vector<CheckedRom> again, const LeftUndo& undo);
    QString FixedText(const FixRun& run, std::size_t fixed, const std::string& why) const;
    void EndFix(const QString& said);
    void SetWriting(bool writing);

    // Starts a comparison asked for while a check or a fix was under way.
    void ComparePending();
    struct Stamped {
        int row;
        std::string path;
        std::optional<FileStamp> stamp;
    };
    void Compare(std::vector<Stamped> looked, std::shared_ptr<const GameDatabase> database,
                 unsigned generation);
    void MarkChanged(const std::vector<int>& rows);
    void TakeRechecked(const std::vector<Stamped>& looked, std::vector<bool> changed,
                       std::vector<CheckedRom> again);

    CheckTableModel* rows_;
    std::function<bool(const FixReview&)> review_;
    FileSystem* checkFiles_ = nullptr;
    FileSystem* fixFiles_ = nullptr;
    std::string folder_;

    // The rows refer to the database's games: it lives as long as they do.
    std::shared_ptr<const GameDatabase> database_;
    std::mutex mutex_;
    std::vector<CheckedRom> checked_;  // given by the check, not yet taken; under mutex_
    bool flushPosted_ = false;         // under mutex_
    std::atomic<bool> cancelled_{false};
    // The target Fix to: chose, which the checks' threads check for.
    std::atomic<HeaderTarget> target_{HeaderTarget::keep};
    bool trim_ = false;
    bool fixAddHeaders_ = false;  // the fix in hand gives headerless ROMs a header
    bool finished_ = false;
    bool checkCancelled_ = false;  // the last check was cancelled: its rows are not all
    std::thread worker_;

    // Fix Selected, under way from FixSelected to EndFix.
    bool fixing_ = false;
    bool fixWriting_ = false;
    QString heldBy_;                   // who else writes; empty when nobody does
    std::vector<int> fixRows_;         // the model's rows it fixes, in order
    std::vector<CheckedRom> fixRoms_;  // those rows as the check saw them
    // Asked for while a comparison runs: the rows and the header opt-in it starts with after it.
    std::optional<std::pair<std::vector<int>, bool>> fixAfterCompare_;
    // The files the fix's thread wrote, until the form is told of them.
    std::vector<FileIdentity> writtenByFix_;
    std::atomic<bool> fixCancelled_{false};
    std::atomic<std::size_t> fixDone_{0};  // how far the fix's thread is
    std::atomic<bool> fixProgressPosted_{false};
    std::thread fixer_;
    // Set by StopThreads: what the threads still hand over is dropped.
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
