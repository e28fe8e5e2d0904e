#include "ui/collection_work.h"

#include <QStringList>
#include <algorithm>
#include <utility>

#include "check/fix_run.h"
#include "check/fix_script_files.h"
#include "check/fix_words.h"
#include "check/rom_paths.h"
#include "core/dry_run.h"
#include "core/failure.h"
#include "core/folder_of.h"
#include "gamedb/game_database.h"
#include "gamedb/read_game_database.h"
#include "ui/check_table_model.h"
#include "ui/qt_text.h"
#include "ui/rom_detail.h"

namespace ombrix {

namespace {

// Whether every entry of the fix's `i`th ROM ran: it was reached, and no
// entry of it stopped the run.
QString RomsWord(std::size_t count) {
    return count == 1 ? QStringLiteral("ROM") : QStringLiteral("ROMs");
}

bool SameStamp(const std::optional<FileStamp>& then, const std::optional<FileStamp>& now) {
    return then && now ? then->Same(*now) : then.has_value() == now.has_value();
}

// What the check found in the file, without the stamp.
bool SameFinding(const CheckResult& one, const CheckResult& other) {
    return one.verdict == other.verdict && one.header == other.header &&
           one.dataCrc32 == other.dataCrc32 && one.remarks == other.remarks;
}

std::vector<RomPath> PathsOf(const std::vector<CheckedRom>& roms, std::size_t count) {
    std::vector<RomPath> paths;
    for (std::size_t i = 0; i < count; ++i) {
        paths.push_back(RomPath{roms[i].path, std::nullopt});
    }
    return paths;
}

// Where the fix left the ROM: a rename that ran moved it.
const std::string& PathAfter(const CheckedRom& rom, const FixRun& run, std::size_t i) {
    return i < run.reached && run.RanWhole(i) && !rom.renameTo.empty() ? rom.renameTo : rom.path;
}

// The review's words for a ROM's fix, its new name after what the header gets;
// a header not asked for is not said.
std::string ChangeWords(const CheckedRom& rom, bool trim, bool addHeaders) {
    std::string words = rom.fix.addHeader && !addHeaders ? "" : FixWords(rom.result, rom.fix, trim);
    if (rom.renameTo.empty()) {
        return words;
    }
    // The name alone where the ROM stays in its folder.
    std::string to = FolderOf(rom.renameTo) == FolderOf(AbsolutePath(rom.path))
                         ? rom.renameTo.substr(rom.renameTo.find_last_of('/') + 1)
                         : rom.renameTo;
    return words.empty() ? "renamed to " + to : words + ", renamed to " + to;
}

}  // namespace

CollectionWork::CollectionWork(QObject* parent)
    : QObject(parent), rows_(new CheckTableModel(this)) {}

CollectionWork::~CollectionWork() {
    StopThreads();
}

void CollectionWork::StopThreads() {
    cancelled_ = true;
    fixCancelled_ = true;
    compareCancelled_ = true;
    // Last: whoever sees it set sees the cancels too.
    closing_ = true;
    if (worker_.joinable()) {
        worker_.join();
    }
    // A fix stops after the ROM in hand, never inside one.
    if (fixer_.joinable()) {
        fixer_.join();
    }
    if (!writtenByFix_.empty()) {
        emit RomsFixed(std::exchange(writtenByFix_, {}));
    }
    if (comparer_.joinable()) {
        comparer_.join();
    }
}

void CollectionWork::Shutdown() {
    StopThreads();
    SetWriting(false);
}

QString CollectionWork::CountText() const {
    QString line = CountLine(Summarize(rows_->Roms()));
    // Said as long as the rows stand: a row checked again later does not check the rest.
    if (checkCancelled_) {
        line += QStringLiteral(" (cancelled: the rest are not checked)");
    }
    return line;
}

// Save Fix Script and Fix Selected once a check has read the database and
// is done, and no fix is under way; Fix Selected also not while something else writes.
CollectionWork::Commands CollectionWork::Allowed() const {
    bool idle = database_ != nullptr && finished_ && !fixing_;
    // A fix's entries are made from the choices: they hold until it is done.
    return {.saveFixScript = idle, .fixSelected = idle && !Held(), .fixChoices = !fixing_};
}

void CollectionWork::SetStage(Stage stage, std::size_t total) {
    emit StageChanged(stage, total);
}

void CollectionWork::Check(const std::string& databasePath, const std::string& folder) {
    // The rows a fix replaces when it is done must still be there.
    if (fixing_ || closing_) {
        return;
    }
    if (worker_.joinable()) {
        cancelled_ = true;
        worker_.join();
    }
    // Its rows go; so do the rows it would mark.
    if (comparer_.joinable()) {
        compareCancelled_ = true;
        comparer_.join();
    }
    comparing_ = false;
    comparePending_ = false;
    ++generation_;
    rows_->Clear(folder);
    database_.reset();
    checked_.clear();
    flushPosted_ = false;
    cancelled_ = false;
    finished_ = false;
    checkCancelled_ = false;
    folder_ = folder;
    emit CheckStarted();
    SetStage(Stage::checking);
    emit CommandsChanged();
    worker_ = std::thread(&CollectionWork::Work, this, databasePath, folder);
}

void CollectionWork::Work(std::string databasePath, std::string folder) {
    try {
        auto database =
            std::make_shared<const GameDatabase>(ReadGameDatabase(databasePath, {}, CheckFiles()));
        QMetaObject::invokeMethod(
            this, [this, database] { database_ = database; }, Qt::QueuedConnection);
        std::vector<RomPath> paths = CollectRomPaths({folder});
        CheckListener listener{
            .checked =
                [this](const CheckedRom& rom) {
                    std::lock_guard lock(mutex_);
                    checked_.push_back(rom);
                },
            .progress =
                [this](std::size_t done, std::size_t total) {
                    std::lock_guard lock(mutex_);
                    // One hand-over at a time: rows come in batches, never a flood of events.
                    if (flushPosted_) {
                        return;
                    }
                    flushPosted_ = true;
                    QMetaObject::invokeMethod(
                        this, [this, done, total] { TakeChecked(done, total); },
                        Qt::QueuedConnection);
                },
            .cancel = [this] { return cancelled_.load(); },
        };
        // Fix to: may change after the check; each row is ready for any target.
        CheckRun run = CheckRoms(*database, paths, listener, target_.load(), CheckFiles(),
                                 NewNameLooks::forEveryTarget);
        QMetaObject::invokeMethod(
            this, [this, cancelled = run.cancelled] { Done(cancelled); }, Qt::QueuedConnection);
    } catch (const Failure& failure) {
        QMetaObject::invokeMethod(
            this, [this, text = FromText(failure.what())] { Failed(text); }, Qt::QueuedConnection);
    }
}

void CollectionWork::TakeChecked(std::size_t done, std::size_t total) {
    std::vector<CheckedRom> taken;
    {
        std::lock_guard lock(mutex_);
        taken.swap(checked_);
        flushPosted_ = false;
    }
    rows_->Append(std::move(taken));
    emit Progress(done, total);
    emit RowsAdded();
}

void CollectionWork::Failed(const QString& text) {
    finished_ = true;
    emit CheckFailed(text);
    SetStage(Stage::idle);
    emit Finished();
}

void CollectionWork::Done(bool cancelled) {
    auto rows = static_cast<std::size_t>(rows_->rowCount());
    TakeChecked(rows, rows);
    finished_ = true;
    checkCancelled_ = cancelled;
    SetStage(Stage::idle);
    emit RowsAdded();
    emit CommandsChanged();
    emit Finished();
    ComparePending();
}

void CollectionWork::Cancel() {
    if (fixing_) {
        fixCancelled_ = true;
    } else {
        cancelled_ = true;
    }
}

void CollectionWork::SetTrim(bool trim) {
    trim_ = trim;
    rows_->SetTrim(trim);
    emit RowsReplaced();
}

void CollectionWork::SetNames(std::optional<NameAim> aim) {
    if (fixing_) {
        return;
    }
    rows_->SetNames(std::move(aim));
    emit RowsReplaced();
}

void CollectionWork::SetTarget(HeaderTarget target) {
    if (fixing_) {
        return;
    }
    target_ = target;
    rows_->SetTarget(target);
    emit RowsReplaced();
}

namespace {

// The file names of a script's parts: both of two, the first and the last of more.
QString PartNames(const std::vector<std::string>& parts) {
    auto name = [](const std::string& path) {
        const std::size_t slash = path.find_last_of('/');
        return FromPath(slash == std::string::npos ? path : path.substr(slash + 1));
    };
    if (parts.size() <= 2) {
        QStringList names;
        for (const std::string& part : parts) {
            names.append(name(part));
        }
        return names.join(QStringLiteral(", "));
    }
    return name(parts.front()) + QStringLiteral(" ... ") + name(parts.back());
}

QString WholePaths(const std::vector<std::string>& paths) {
    QStringList lines;
    for (const std::string& path : paths) {
        lines.append(FromPath(path));
    }
    return lines.join(QLatin1Char('\n'));
}

}  // namespace

CollectionWork::SavedScript CollectionWork::SaveFixScript(
    const std::string& path, bool addHeaders, const std::optional<std::vector<int>>& rows) {
    if (database_ == nullptr) {
        return {QStringLiteral("No fix script: the check has not read the database"), {}};
    }
    std::vector<CheckedRom> chosen;
    if (rows) {
        for (int row : *rows) {
            chosen.push_back(rows_->Rom(row));
        }
    }
    FixScriptFiles files;
    try {
        files = WriteFixScriptFiles(path, rows ? chosen : rows_->Roms(), *database_,
                                    fixFiles_ != nullptr ? *fixFiles_ : SystemFiles(), addHeaders,
                                    trim_);
    } catch (const Failure& failure) {
        files.failure = failure.what();
    }
    if (!files.stale.empty()) {
        bool one = files.stale.size() == 1;
        return {QStringLiteral("The fix script was not written: %1 %2 left from an earlier, longer "
                               "fix script and would be out of date beside the new one; remove "
                               "%3 or choose another name")
                    .arg(one ? FromPath(files.stale.front()) : PartNames(files.stale),
                         one ? QStringLiteral("is") : QStringLiteral("are"),
                         one ? QStringLiteral("it") : QStringLiteral("them")),
                WholePaths(files.stale)};
    }
    if (!files.failure.empty()) {
        return {(files.inPlace ? QStringLiteral("The fix script may not outlast a crash: %1")
                               : QStringLiteral("The fix script was not written: %1"))
                    .arg(FromText(files.failure)),
                {}};
    }
    const std::size_t parts = files.written.size();
    QString which = parts == 1
                        ? PartNames(files.written)
                        : QStringLiteral("%1 parts: %2").arg(parts).arg(PartNames(files.written));
    if (rows) {
        which +=
            QStringLiteral(" for %1 %2").arg(Grouped(rows->size())).arg(RomsWord(rows->size()));
    }
    return {QStringLiteral("Wrote %1: %2 %3 to fix, %4 left out")
                .arg(which)
                .arg(Grouped(files.script.fixes))
                .arg(RomsWord(files.script.fixes))
                .arg(Grouped(files.script.leftOut)),
            WholePaths(files.written)};
}

QString CollectionWork::HeldText() const {
    return QStringLiteral("Nothing was fixed: %1; try again when it is done").arg(heldBy_);
}

void CollectionWork::FixSelected(std::vector<int> rows, bool addHeaders) {
    if (database_ == nullptr || Running() || fixing_ || closing_) {
        return;
    }
    fixing_ = true;
    fixCancelled_ = false;
    emit CommandsChanged();
    // The comparison may check these rows again: the fix starts from what it finds.
    if (comparing_) {
        fixAfterCompare_.emplace(std::move(rows), addHeaders);
        SetStage(Stage::dryRun, fixAfterCompare_->first.size());
        return;
    }
    StartFix(std::move(rows), addHeaders);
}

void CollectionWork::StartFix(std::vector<int> rows, bool addHeaders) {
    if (fixCancelled_) {
        EndFix(QStringLiteral("Nothing was fixed"));
        return;
    }
    if (Held()) {
        EndFix(HeldText());
        return;
    }
    // A headerless ROM is given a header, and a ROM is cut short, only when
    // the user asks for that.
    std::erase_if(rows, [&](int row) {
        const CheckedRom& rom = rows_->Rom(row);
        if (trim_ && rom.fix.trimTo && (rom.fix.leftOut.empty() || rom.fix.removeHeaderAfterTrim)) {
            return false;
        }
        // A rename is a fix of its own, whatever becomes of the header.
        if (!rom.renameTo.empty()) {
            return false;
        }
        return !rom.toFix || !rom.fix.leftOut.empty() || (rom.fix.addHeader && !addHeaders);
    });
    std::sort(rows.begin(), rows.end());
    if (rows.empty()) {
        EndFix(QStringLiteral("Nothing to fix: none of the selected ROMs has a fix"));
        return;
    }
    fixRows_ = rows;
    fixAddHeaders_ = addHeaders;
    fixRoms_.clear();
    for (int row : rows) {
        fixRoms_.push_back(rows_->Rom(row));
    }
    DryRunFix(addHeaders);
}

// The dry run reads every ROM whole for its identity check: on the fix's own thread.
void CollectionWork::DryRunFix(bool addHeaders) {
    fixDone_ = 0;
    SetStage(Stage::dryRun, fixRoms_.size());
    fixer_ = std::thread([this, roms = fixRoms_, addHeaders, trim = trim_] {
        std::shared_ptr<const FixBlocks> blocks;
        try {
            blocks = std::make_shared<const FixBlocks>(FixBlocksFor(roms, addHeaders, trim));
        } catch (const Failure& failure) {
            QMetaObject::invokeMethod(
                this,
                [this, text = FromText(failure.what())] {
                    if (!closing_) {
                        fixer_.join();
                        EndFix(QStringLiteral("Nothing was fixed: %1").arg(text));
                    }
                },
                Qt::QueuedConnection);
            return;
        }
        DryRun dryRun;
        FixRun dry = RunFixBlocks(
            *blocks, &dryRun,
            {.progress = [this](std::size_t done, std::size_t) { PostFixProgress(done); },
             .cancel = [this] { return fixCancelled_.load(); }});
        QMetaObject::invokeMethod(
            this, [this, blocks, dry] { Reviewed(blocks, dry); }, Qt::QueuedConnection);
    });
}

// On the fix's thread: one hand-over at a time, however fast the ROMs go.
void CollectionWork::PostFixProgress(std::size_t done) {
    fixDone_ = done;
    if (!fixProgressPosted_.exchange(true)) {
        QMetaObject::invokeMethod(this, &CollectionWork::ShowFixProgress, Qt::QueuedConnection);
    }
}

void CollectionWork::ShowFixProgress() {
    fixProgressPosted_ = false;
    if (fixing_) {
        emit Progress(fixDone_.load(), fixRoms_.size());
    }
}

void CollectionWork::Reviewed(std::shared_ptr<const FixBlocks> blocks, const FixRun& dry) {
    if (closing_) {
        return;
    }
    fixer_.join();
    if (dry.cancelled) {
        EndFix(QStringLiteral("Nothing was fixed"));
        return;
    }
    FixReview review;
    review.entries = QStringLiteral("%1 %2 to fix. What the fix would do:\n")
                         .arg(Grouped(fixRoms_.size()))
                         .arg(RomsWord(fixRoms_.size()));
    for (const std::string& line : dry.told) {
        review.entries += FromText(line) + QLatin1Char('\n');
    }
    for (std::size_t i = 0; i < fixRoms_.size(); ++i) {
        const CheckedRom& rom = fixRoms_[i];
        const int row = fixRows_[i];
        const bool whole = dry.RanWhole(i);
        review.rows.push_back(
            {.path = FromPath(rom.path),
             .file = rows_->FileName(row),
             .folder = rows_->Folder(row),
             .change = whole ? FromText(ChangeWords(rom, trim_, fixAddHeaders_))
                             : QStringLiteral("not fixed: ") + FromText(dry.notFixed[i]),
             .fixes = whole});
        review.fixes += whole ? 1 : 0;
    }
    SetStage(Stage::reviewing);
    if (!review_ || !review_(review) || closing_) {
        EndFix(QStringLiteral("Nothing was fixed"));
        return;
    }
    // Something else began to write while the review was up: the same refusal as before it.
    if (Held()) {
        EndFix(HeldText());
        return;
    }
    RunFix(std::move(blocks));
}

void CollectionWork::RunFix(std::shared_ptr<const FixBlocks> blocks) {
    fixCancelled_ = false;
    fixDone_ = 0;
    SetWriting(true);
    SetStage(Stage::fixing, fixRoms_.size());
    fixer_ = std::thread([this, blocks, database = database_, roms = fixRoms_] {
        // The undo first, whole, or nothing is written.
        LeftUndo undo;
        RunPlan plan;
        try {
            plan = PlanFixBlocks(*blocks);
            plan.scripts = {"Fix Selected of " + Grouped(roms.size()).toStdString() + " " +
                            RomsWord(roms.size()).toStdString()};
            undo = WriteUndoInFolder(plan, plan.scripts.front(), ProgramStateFolder());
        } catch (const Failure& failure) {
            QMetaObject::invokeMethod(
                this,
                [this, text = FromText(failure.text())] {
                    if (!closing_) {
                        fixer_.join();
                        EndFix(QStringLiteral("Nothing was fixed: %1").arg(text));
                    }
                },
                Qt::QueuedConnection);
            return;
        }
        FixRun run = RunFixBlocks(
            *blocks, nullptr,
            {.progress = [this](std::size_t done, std::size_t) { PostFixProgress(done); },
             .cancel = [this] { return fixCancelled_.load(); }},
            fixFiles_, &plan);
        // The files the run wrote, for the form, which hears of them even
        // should the window close first. Read once the thread is joined.
        std::vector<RomPath> paths = PathsOf(roms, run.reached);
        for (std::size_t i = 0; i < run.reached; ++i) {
            paths[i].path = PathAfter(roms[i], run, i);
            if (std::optional<FileStamp> now = StampOf(paths[i].path); now && run.RanWhole(i)) {
                writtenByFix_.push_back(now->identity);
            }
        }
        // Checked again, so that each row says what the file is now; the ROMs
        // a cancel kept from the fix are as they were. Not at the end of the
        // program: the fix is done, its rows go with the window.
        CheckRun again = CheckRoms(*database, paths, {.cancel = [this] { return closing_.load(); }},
                                   target_.load(), CheckFiles(), NewNameLooks::forEveryTarget);
        QMetaObject::invokeMethod(
            this,
            [this, run, roms = std::move(again.roms), undo]() mutable {
                Fixed(run, std::move(roms), undo);
            },
            Qt::QueuedConnection);
    });
}

void CollectionWork::Fixed(const FixRun& run, std::vector<CheckedRom> again, const LeftUndo& undo) {
    if (closing_) {
        return;
    }
    fixer_.join();
    std::string why;
    std::size_t fixed = 0;
    for (std::size_t i = 0; i < again.size() && i < fixRows_.size(); ++i) {
        CheckedRom& rom = again[i];
        // A fix writes the header: one still as the check saw it was not written.
        if (i < run.reached && !run.RanWhole(i)) {
            rom.result.remarks.push_back("not fixed: " + run.notFixed[i]);
            why = why.empty() ? run.notFixed[i] : why;
        } else if (rom.result.header != fixRoms_[i].result.header ||
                   !fixRoms_[i].renameTo.empty() || (trim_ && fixRoms_[i].fix.trimTo)) {
            ++fixed;
        }
        rows_->Replace(fixRows_[i], std::move(rom));
    }
    emit RowsReplaced();
    if (!writtenByFix_.empty()) {
        emit RomsFixed(std::exchange(writtenByFix_, {}));
    }
    QString said = FixedText(run, fixed, why);
    if (!undo.parts.empty()) {
        emit UndoLeft(undo);
        said += QStringLiteral(". Its undo: %1 (Edit, Undo in the main window runs it)")
                    .arg(FromPath(undo.parts.front()));
    }
    EndFix(said);
}

QString CollectionWork::FixedText(const FixRun& run, std::size_t fixed,
                                  const std::string& why) const {
    const std::size_t total = fixRoms_.size();
    std::size_t failed = 0;
    for (std::size_t i = 0; i < run.reached; ++i) {
        if (!run.RanWhole(i)) {
            ++failed;
        }
    }
    QString done = QStringLiteral("%1 of %2 fixed").arg(Grouped(fixed), Grouped(total));
    if (failed != 0) {
        done += QStringLiteral(", %1 not fixed: %2").arg(Grouped(failed), FromText(why));
    }
    if (run.cancelled) {
        const std::size_t left = total - run.reached;
        return QStringLiteral("The fix was cancelled, %1%2 the other %3 %4 not written")
            .arg(done, failed != 0 ? QStringLiteral(";") : QStringLiteral(":"), Grouped(left),
                 left == 1 ? QStringLiteral("was") : QStringLiteral("were"));
    }
    if (failed != 0) {
        return done;
    }
    return QStringLiteral("Fixed %1 of %2 %3").arg(Grouped(fixed), Grouped(total), RomsWord(total));
}

void CollectionWork::EndFix(const QString& said) {
    fixing_ = false;
    SetWriting(false);
    fixRows_.clear();
    fixRoms_.clear();
    SetStage(Stage::idle);
    emit CommandsChanged();
    emit FixFinished(said);
    ComparePending();
}

void CollectionWork::SetWriting(bool writing) {
    if (fixWriting_ != writing) {
        fixWriting_ = writing;
        emit FixWriting(writing);
    }
}

void CollectionWork::HoldFixes(const QString& by) {
    bool was = Held();
    heldBy_ = by;
    if (Held() == was) {
        return;
    }
    emit CommandsChanged();
    // What wrote is done: it may have written a checked ROM.
    if (!Held()) {
        CompareStamps();
    }
}

void CollectionWork::CompareStamps() {
    // A check or fix under way gives its rows their stamps itself; afterwards, the rest.
    if (closing_) {
        return;
    }
    if (Running() || fixing_ || comparing_) {
        comparePending_ = true;
        return;
    }
    if (database_ == nullptr || rows_->rowCount() == 0) {
        return;
    }
    comparing_ = true;
    comparePending_ = false;
    compareCancelled_ = false;
    if (comparer_.joinable()) {
        comparer_.join();
    }
    std::vector<Stamped> looked;
    looked.reserve(rows_->Roms().size());
    for (int row = 0; row < rows_->rowCount(); ++row) {
        const CheckedRom& rom = rows_->Rom(row);
        looked.push_back({row, rom.path, rom.result.stamp});
    }
    comparer_ =
        std::thread(&CollectionWork::Compare, this, std::move(looked), database_, generation_);
}

// On the comparison's thread. A stamp taken in the same tick of the file
// system's clock as a change cannot tell a later one: those files are read
// again quietly.
void CollectionWork::Compare(std::vector<Stamped> looked,
                             std::shared_ptr<const GameDatabase> database, unsigned generation) {
    std::vector<Stamped> again;
    std::vector<bool> changed;
    std::vector<int> marked;
    for (const Stamped& rom : looked) {
        if (compareCancelled_) {
            return;
        }
        bool differs = !SameStamp(rom.stamp, StampOf(rom.path));
        if (differs || (rom.stamp && rom.stamp->Racy())) {
            again.push_back(rom);
            changed.push_back(differs);
            if (differs) {
                marked.push_back(rom.row);
            }
        }
    }
    QMetaObject::invokeMethod(
        this,
        [this, marked, generation] {
            if (generation == generation_ && !closing_) {
                MarkChanged(marked);
            }
        },
        Qt::QueuedConnection);
    std::vector<RomPath> paths;
    for (const Stamped& rom : again) {
        paths.push_back(RomPath{rom.path, std::nullopt});
    }
    CheckRun run =
        CheckRoms(*database, paths, {.cancel = [this] { return compareCancelled_.load(); }},
                  target_.load(), CheckFiles(), NewNameLooks::forEveryTarget);
    QMetaObject::invokeMethod(
        this,
        [this, again = std::move(again), changed = std::move(changed), roms = std::move(run.roms),
         generation]() mutable {
            if (generation == generation_ && !closing_) {
                TakeRechecked(again, std::move(changed), std::move(roms));
            }
        },
        Qt::QueuedConnection);
}

void CollectionWork::MarkChanged(const std::vector<int>& rows) {
    for (int row : rows) {
        CheckedRom rom = rows_->Rom(row);
        rom.changed = true;
        rows_->Replace(row, std::move(rom));
    }
    emit RowsReplaced();
    emit ChangedMarked(static_cast<int>(rows.size()));
}

void CollectionWork::TakeRechecked(const std::vector<Stamped>& looked, std::vector<bool> changed,
                                   std::vector<CheckedRom> again) {
    comparer_.join();
    comparing_ = false;
    for (std::size_t i = 0; i < again.size(); ++i) {
        const CheckedRom& row = rows_->Rom(looked[i].row);
        // A fix meanwhile checked the row again itself, later than this.
        if (!SameStamp(row.result.stamp, looked[i].stamp)) {
            continue;
        }
        CheckedRom& rom = again[i];
        if (changed[i] || !SameFinding(rom.result, row.result)) {
            rom.result.remarks.push_back("changed since the check; checked again");
            rows_->Replace(looked[i].row, std::move(rom));
        } else {
            CheckedRom same = row;
            same.result.stamp = rom.result.stamp;
            rows_->Replace(looked[i].row, std::move(same));
        }
    }
    emit RowsReplaced();
    emit StampsCompared();
    if (fixAfterCompare_) {
        auto [rows, addHeaders] = std::move(*fixAfterCompare_);
        fixAfterCompare_.reset();
        StartFix(std::move(rows), addHeaders);
        return;
    }
    ComparePending();
}

void CollectionWork::ComparePending() {
    if (comparePending_) {
        CompareStamps();
    }
}

}  // namespace ombrix
