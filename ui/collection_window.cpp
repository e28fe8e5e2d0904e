#include "ui/collection_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFileDialog>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QStringList>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>
#include <utility>

#include "check/fix_run.h"
#include "check/fix_script.h"
#include "check/fix_script_files.h"
#include "check/rom_paths.h"
#include "core/dry_run.h"
#include "core/failure.h"
#include "gamedb/game_database.h"
#include "gamedb/read_game_database.h"
#include "gamedb/verdict.h"
#include "ui/check_table_model.h"
#include "ui/program_icon.h"
#include "ui/qt_text.h"
#include "ui/rom_detail.h"

namespace ombrix {

namespace {

// The filter's choices, in the order the list shows them.
struct FilterChoice {
    const char* caption;
    CheckFilter filter;
};
const FilterChoice filterChoices[] = {
    {"All ROMs", CheckFilter::all},
    {"Differ from the database", CheckFilter::differ},
    {"Unknown to the database", CheckFilter::unknown},
    {"Errors", CheckFilter::errors},
    {"Headerless", CheckFilter::headerless},
};

// Whether every entry of the fix's `i`th ROM ran: it was reached, and no
// entry of it stopped the run.
bool RanWhole(const FixRun& run, std::size_t i) {
    return i < run.reached && !(i + 1 == run.reached && run.outcome != ScriptOutcome::ranThrough);
}

QString RomsWord(std::size_t count) {
    return count == 1 ? QStringLiteral("ROM") : QStringLiteral("ROMs");
}

// The formats a fix can write, in the order the list shows them.
struct TargetChoice {
    const char* caption;
    HeaderTarget target;
};
const TargetChoice targetChoices[] = {
    {"Each header's own format", HeaderTarget::keep},
    {"NES 2.0", HeaderTarget::nes2},
    {"iNES", HeaderTarget::ines},
};

// The columns' widths in average characters of the user's font; the notes take the rest.
const int columnCharacters[] = {40, 0, 36, 36};
// The window's width in the same characters, where the screen has room.
constexpr int windowCharacters = 150;

}  // namespace

CollectionWindow::CollectionWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("CollectionWindow"));
    setWindowTitle(QStringLiteral("Check Folder - Corvalen Ombrix"));
    setWindowIcon(ProgramIcon());
    setAttribute(Qt::WA_DeleteOnClose);
    BuildControls();
}

CollectionWindow::~CollectionWindow() {
    StopThreads();
}

void CollectionWindow::StopThreads() {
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

void CollectionWindow::Shutdown() {
    StopThreads();
    if (fixWriting_) {
        fixWriting_ = false;
        emit FixWriting(false);
    }
}

void CollectionWindow::BuildControls() {
    auto* column = new QVBoxLayout(this);
    pages_ = new QStackedWidget(this);
    column->addWidget(pages_);

    message_ = new QLabel(pages_);
    message_->setObjectName(QStringLiteral("message"));
    message_->setWordWrap(true);
    message_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    message_->setAccessibleName(QStringLiteral("Message"));
    pages_->addWidget(message_);

    auto* tablePage = new QWidget(pages_);
    auto* rows = new QVBoxLayout(tablePage);
    rows->setContentsMargins(0, 0, 0, 0);
    // A line of its own, wrapped when long: a count that grows never widens the window.
    count_ = new QLabel(tablePage);
    count_->setObjectName(QStringLiteral("count"));
    count_->setAccessibleName(QStringLiteral("Count"));
    count_->setWordWrap(true);
    rows->addWidget(count_);
    auto* top = new QHBoxLayout;
    auto* filterCaption = new QLabel(QStringLiteral("Sh&ow:"), tablePage);
    filter_ = new QComboBox(tablePage);
    filter_->setObjectName(QStringLiteral("filter"));
    filter_->setAccessibleName(QStringLiteral("Show"));
    for (const FilterChoice& choice : filterChoices) {
        filter_->addItem(QString::fromLatin1(choice.caption), static_cast<int>(choice.filter));
    }
    filterCaption->setBuddy(filter_);
    top->addWidget(filterCaption);
    top->addWidget(filter_);
    // How the fixes are made: what Fix Selected writes and Save Fix Script writes down.
    auto* targetCaption = new QLabel(QStringLiteral("Fi&x to:"), tablePage);
    target_ = new QComboBox(tablePage);
    target_->setObjectName(QStringLiteral("target"));
    target_->setAccessibleName(QStringLiteral("Fix to"));
    for (const TargetChoice& choice : targetChoices) {
        target_->addItem(QString::fromLatin1(choice.caption), static_cast<int>(choice.target));
    }
    targetCaption->setBuddy(target_);
    top->addSpacing(QFontMetrics(font()).averageCharWidth() * 2);
    top->addWidget(targetCaption);
    top->addWidget(target_);
    addHeaders_ = new QCheckBox(QStringLiteral("Give headerless ROMs a &header"), tablePage);
    addHeaders_->setObjectName(QStringLiteral("addHeaders"));
    addHeaders_->setAccessibleName(QStringLiteral("Give headerless ROMs a header"));
    top->addWidget(addHeaders_);
    top->addStretch(1);
    rows->addLayout(top);

    roms_ = new CheckTableModel(this);
    shown_ = new CheckFilterModel(this);
    shown_->setSourceModel(roms_);
    table_ = new QTableView(tablePage);
    table_->setObjectName(QStringLiteral("roms"));
    table_->setAccessibleName(QStringLiteral("ROMs"));
    table_->setModel(shown_);
    table_->setSortingEnabled(true);
    // Unsorted until the user asks: the rows stay in the check's order.
    table_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setWordWrap(false);
    table_->setTabKeyNavigation(false);
    table_->verticalHeader()->hide();
    // Stretched, not the header's last-section stretch: that one never shrinks
    // below the header's default size, which a large font makes wider than the room left.
    table_->horizontalHeader()->setSectionResizeMode(CheckTableModel::notes, QHeaderView::Stretch);
    const int character = QFontMetrics(font()).averageCharWidth();
    // Room for the columns, but never more than the screen holds.
    const QSize room = screen()->availableGeometry().size() * 9 / 10;
    const int width = std::min(windowCharacters * character, room.width());
    // The verdicts are a few known words: their column is as wide as the widest, measured.
    const QFontMetrics metrics(table_->font());
    int verdictWidth = metrics.horizontalAdvance(QStringLiteral("Verdict")) + 3 * character;
    for (std::size_t verdict = 0; verdict < verdictCount; ++verdict) {
        verdictWidth = std::max(verdictWidth, metrics.horizontalAdvance(QString::fromLatin1(
                                                  VerdictWord(static_cast<Verdict>(verdict)))) +
                                                  2 * character);
    }
    table_->setColumnWidth(CheckTableModel::verdict, verdictWidth);
    // The other columns share what the verdicts, the Notes title, the scroll
    // bar, the frame and the margins leave (and a character to spare, for
    // what a style adds), at most their own widths: on a
    // narrow screen or at a large font every column stays in view.
    const int taken = verdictWidth +
                      table_->horizontalHeader()->sectionSizeHint(CheckTableModel::notes) +
                      style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, table_) +
                      2 * table_->frameWidth() + style()->pixelMetric(QStyle::PM_LayoutLeftMargin) +
                      style()->pixelMetric(QStyle::PM_LayoutRightMargin) + character;
    int wanted = 0;
    for (int characters : columnCharacters) {
        wanted += characters * character;
    }
    const int share = std::clamp(width - taken, 0, wanted);
    for (int i = 0; i < static_cast<int>(std::size(columnCharacters)); ++i) {
        if (i != CheckTableModel::verdict) {
            table_->setColumnWidth(i, columnCharacters[i] * character * share / wanted);
        }
    }
    // Rows as tall as the font, measured once, not per row.
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->verticalHeader()->setDefaultSectionSize(QFontMetrics(font()).height() + 6);
    detail_ = new QPlainTextEdit(tablePage);
    detail_->setObjectName(QStringLiteral("detail"));
    detail_->setAccessibleName(QStringLiteral("Selected ROM"));
    detail_->setReadOnly(true);
    detail_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    detail_->setTabChangesFocus(true);
    detail_->setPlaceholderText(QStringLiteral("Select a ROM to see its header and its fix."));
    // The field table's columns line up only in a fixed-pitch font; only the
    // family is set, so the size stays the user's.
    QFont fixedPitch;
    fixedPitch.setFamilies(QFontDatabase::systemFont(QFontDatabase::FixedFont).families());
    fixedPitch.setStyleHint(QFont::TypeWriter);
    detail_->setFont(fixedPitch);
    // Room for the header lines and a fix of a few fields without scrolling.
    detail_->setMinimumHeight(9 * QFontMetrics(detail_->font()).lineSpacing());
    auto* split = new QSplitter(Qt::Vertical, tablePage);
    split->addWidget(table_);
    split->addWidget(detail_);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);
    rows->addWidget(split, 1);
    pages_->addWidget(tablePage);
    connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { ShowDetail(current); });

    auto* bottom = new QHBoxLayout;
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("progress"));
    progress_->setAccessibleName(QStringLiteral("Check progress"));
    progress_->setFormat(QStringLiteral("%v of %m ROMs"));
    bottom->addWidget(progress_, 1);
    cancel_ = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel_->setObjectName(QStringLiteral("cancel"));
    cancel_->setAccessibleName(QStringLiteral("Cancel the check"));
    cancel_->setEnabled(false);
    bottom->addWidget(cancel_);
    saved_ = new QLabel(this);
    saved_->setObjectName(QStringLiteral("saved"));
    saved_->setAccessibleName(QStringLiteral("Fix script"));
    saved_->setWordWrap(true);
    saved_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    bottom->addWidget(saved_, 1);
    save_ = new QPushButton(QStringLiteral("&Save Fix Script..."), this);
    save_->setObjectName(QStringLiteral("saveFixScript"));
    save_->setAccessibleName(QStringLiteral("Save Fix Script"));
    save_->setEnabled(false);
    bottom->addWidget(save_);
    fixSelected_ = new QPushButton(QStringLiteral("&Fix Selected..."), this);
    fixSelected_->setObjectName(QStringLiteral("fixSelected"));
    fixSelected_->setAccessibleName(QStringLiteral("Fix Selected"));
    fixSelected_->setEnabled(false);
    bottom->addWidget(fixSelected_);
    column->addLayout(bottom);
    connect(fixSelected_, &QPushButton::clicked, this, &CollectionWindow::FixSelected);
    connect(save_, &QPushButton::clicked, this, &CollectionWindow::ChooseFixScript);

    connect(cancel_, &QPushButton::clicked, this, &CollectionWindow::Cancel);
    connect(filter_, &QComboBox::currentIndexChanged, this, [this](int index) {
        shown_->SetFilter(static_cast<CheckFilter>(filter_->itemData(index).toInt()));
    });
    connect(target_, &QComboBox::currentIndexChanged, this, [this](int index) {
        roms_->SetTarget(static_cast<HeaderTarget>(target_->itemData(index).toInt()));
        ShowCount();
        ShowDetail(table_->currentIndex());
    });
    connect(table_, &QTableView::activated, this, [this](const QModelIndex& index) {
        emit LoadAsked(FromPath(roms_->Rom(shown_->mapToSource(index).row()).path));
    });
    setTabOrder(filter_, target_);
    setTabOrder(target_, addHeaders_);
    setTabOrder(addHeaders_, table_);
    setTabOrder(table_, detail_);
    setTabOrder(detail_, cancel_);
    setTabOrder(cancel_, save_);
    setTabOrder(save_, fixSelected_);

    // A few dozen rows, as many as the screen holds.
    const int line = QFontMetrics(font()).height();
    resize(width, std::min(56 * line, room.height()));
}

void CollectionWindow::Check(const std::string& databasePath, const std::string& folder) {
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
    roms_->Clear();
    detail_->clear();
    database_.reset();
    checked_.clear();
    flushPosted_ = false;
    cancelled_ = false;
    finished_ = false;
    checkCancelled_ = false;
    pages_->setCurrentIndex(1);
    count_->setText(QStringLiteral("Reading the database..."));
    progress_->setRange(0, 0);
    progress_->show();
    cancel_->setEnabled(true);
    cancel_->show();
    EnableCommands();
    saved_->clear();
    folder_ = folder;
    setWindowTitle(QStringLiteral("Check Folder: %1 - Corvalen Ombrix").arg(FromPath(folder)));
    worker_ = std::thread(&CollectionWindow::Work, this, databasePath, folder);
}

void CollectionWindow::Work(std::string databasePath, std::string folder) {
    try {
        auto database = std::make_shared<const GameDatabase>(ReadGameDatabase(databasePath));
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
        CheckRun run = CheckRoms(*database, paths, listener);
        QMetaObject::invokeMethod(
            this, [this, cancelled = run.cancelled] { Done(cancelled); }, Qt::QueuedConnection);
    } catch (const Failure& failure) {
        QMetaObject::invokeMethod(
            this, [this, text = FromText(failure.what())] { Failed(text); }, Qt::QueuedConnection);
    }
}

void CollectionWindow::TakeChecked(std::size_t done, std::size_t total) {
    std::vector<CheckedRom> taken;
    {
        std::lock_guard lock(mutex_);
        taken.swap(checked_);
        flushPosted_ = false;
    }
    roms_->Append(std::move(taken));
    progress_->setRange(0, static_cast<int>(total));
    progress_->setValue(static_cast<int>(done));
    ShowCount();
}

void CollectionWindow::Failed(const QString& text) {
    finished_ = true;
    pages_->setCurrentIndex(0);
    message_->setText(QStringLiteral("The folder could not be checked: %1").arg(text));
    progress_->hide();
    cancel_->hide();
    emit Finished();
}

void CollectionWindow::Done(bool cancelled) {
    TakeChecked(static_cast<std::size_t>(roms_->rowCount()),
                static_cast<std::size_t>(roms_->rowCount()));
    finished_ = true;
    progress_->hide();
    cancel_->setEnabled(false);
    cancel_->hide();
    checkCancelled_ = cancelled;
    ShowCount();
    EnableCommands();
    emit Finished();
    ComparePending();
}

void CollectionWindow::Cancel() {
    if (fixing_) {
        fixCancelled_ = true;
    } else {
        cancelled_ = true;
    }
    cancel_->setEnabled(false);
}

void CollectionWindow::ShowDetail(const QModelIndex& current) {
    if (!current.isValid()) {
        detail_->clear();
        return;
    }
    detail_->setPlainText(FromText(RomDetailText(roms_->Rom(shown_->mapToSource(current).row()))));
}

void CollectionWindow::ChooseFixScript() {
    QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("Save Fix Script"), FromPath(folder_) + QStringLiteral("/fix.crs"),
        QStringLiteral("Scripts (*.crs)"), nullptr, QFileDialog::DontUseNativeDialog);
    if (!path.isEmpty()) {
        SaveFixScript(ToPath(path));
    }
}

QString CollectionWindow::SaveFixScript(const std::string& path) {
    QString said;
    if (database_ == nullptr) {
        said = QStringLiteral("No fix script: the check has not read the database");
        saved_->setText(said);
        return said;
    }
    FixScriptFiles files;
    try {
        files = WriteFixScriptFiles(path, roms_->Roms(), *database_, SystemFiles(),
                                    addHeaders_->isChecked());
    } catch (const Failure& failure) {
        files.failure = failure.what();
    }
    if (!files.stale.empty()) {
        QStringList stale;
        for (const std::string& part : files.stale) {
            stale.append(FromPath(part));
        }
        bool one = files.stale.size() == 1;
        said = QStringLiteral(
                   "The fix script was not written: %1 %2 left from an earlier, longer fix "
                   "script and would be out of date beside the new one; remove %3 or choose "
                   "another name")
                   .arg(stale.join(QStringLiteral(", ")),
                        one ? QStringLiteral("is") : QStringLiteral("are"),
                        one ? QStringLiteral("it") : QStringLiteral("them"));
    } else if (!files.failure.empty()) {
        said = (files.inPlace ? QStringLiteral("The fix script may not outlast a crash: %1")
                              : QStringLiteral("The fix script was not written: %1"))
                   .arg(FromText(files.failure));
    } else {
        QStringList written;
        for (const std::string& part : files.written) {
            written.append(FromPath(part));
        }
        said = QStringLiteral("Fix script: %1: %2 %3 to fix, %4 left out")
                   .arg(written.join(QStringLiteral(", ")))
                   .arg(files.script.fixes)
                   .arg(RomsWord(files.script.fixes))
                   .arg(files.script.leftOut);
    }
    saved_->setText(said);
    return said;
}

bool CollectionWindow::Review(const QString& changes) {
    if (review_) {
        return review_(changes);
    }
    QDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("Fix Selected"));
    auto* rows = new QVBoxLayout(&dialog);
    auto* text = new QPlainTextEdit(changes, &dialog);
    text->setObjectName(QStringLiteral("changes"));
    text->setAccessibleName(QStringLiteral("Changes"));
    text->setReadOnly(true);
    // Wrapped: a SAVE's bytes at the end of a long line stay in view.
    text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    rows->addWidget(text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    rows->addWidget(buttons);
    // Cancel is the default: Enter writes nothing by mistake.
    buttons->button(QDialogButtonBox::Cancel)->setDefault(true);
    const int character = QFontMetrics(font()).averageCharWidth();
    const int line = QFontMetrics(font()).height();
    dialog.resize(110 * character, 25 * line);
    return dialog.exec() == QDialog::Accepted;
}

void CollectionWindow::FixSelected() {
    if (database_ == nullptr || Running() || fixing_ || closing_) {
        return;
    }
    fixing_ = true;
    EnableCommands();
    if (fixesHeld_) {
        EndFix(QStringLiteral("Nothing was fixed: %1; try again when it is done").arg(heldBy_));
        return;
    }
    std::vector<int> rows;
    for (const QModelIndex& index : table_->selectionModel()->selectedRows()) {
        int row = shown_->mapToSource(index).row();
        const CheckedRom& rom = roms_->Rom(row);
        // A headerless ROM is given a header only when the user asks for that.
        if (rom.toFix && rom.fix.leftOut.empty() &&
            (!rom.fix.addHeader || addHeaders_->isChecked())) {
            rows.push_back(row);
        }
    }
    std::sort(rows.begin(), rows.end());
    if (rows.empty()) {
        EndFix(QStringLiteral("Nothing to fix: none of the selected ROMs has a fix"));
        return;
    }
    fixRows_ = rows;
    fixRoms_.clear();
    for (int row : rows) {
        fixRoms_.push_back(roms_->Rom(row));
    }
    fixCancelled_ = false;
    SetFixProgress(QStringLiteral("Dry run: %v of %m ROMs"), rows.size());
    // The dry run reads every ROM whole for its identity check: on the fix's own thread.
    fixer_ = std::thread([this, roms = fixRoms_, addHeaders = addHeaders_->isChecked()] {
        std::shared_ptr<const FixBlocks> blocks;
        try {
            blocks = std::make_shared<const FixBlocks>(FixBlocksFor(roms, addHeaders));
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

void CollectionWindow::Reviewed(std::shared_ptr<const FixBlocks> blocks, const FixRun& dry) {
    if (closing_) {
        return;
    }
    fixer_.join();
    if (dry.cancelled) {
        EndFix(QStringLiteral("Nothing was fixed"));
        return;
    }
    QString changes = QStringLiteral("%1 %2 to fix. What the fix would do:\n")
                          .arg(Grouped(fixRoms_.size()))
                          .arg(RomsWord(fixRoms_.size()));
    for (const std::string& line : dry.told) {
        changes += FromText(line) + QLatin1Char('\n');
    }
    progress_->hide();
    cancel_->hide();
    if (!Review(changes) || closing_) {
        EndFix(QStringLiteral("Nothing was fixed"));
        return;
    }
    // The main window's command ran while the review was up: the same refusal as before it.
    if (fixesHeld_) {
        EndFix(QStringLiteral("Nothing was fixed: %1; try again when it is done").arg(heldBy_));
        return;
    }
    fixCancelled_ = false;
    fixWriting_ = true;
    emit FixWriting(true);
    SetFixProgress(QStringLiteral("%v of %m ROMs fixed"), fixRoms_.size());
    fixer_ = std::thread([this, blocks, database = database_, roms = fixRoms_] {
        FixRun run = RunFixBlocks(
            *blocks, nullptr,
            {.progress = [this](std::size_t done, std::size_t) { PostFixProgress(done); },
             .cancel = [this] { return fixCancelled_.load(); }},
            fixFiles_);
        // The files the run wrote, for the form, which hears of them even
        // should the window close first. Read once the thread is joined.
        for (std::size_t i = 0; i < run.reached; ++i) {
            if (std::optional<FileStamp> now = StampOf(roms[i].path); now && RanWhole(run, i)) {
                writtenByFix_.push_back(now->identity);
            }
        }
        // Checked again, so that each row says what the file is now; the ROMs
        // a cancel kept from the fix are as they were.
        std::vector<RomPath> paths;
        for (std::size_t i = 0; i < run.reached; ++i) {
            paths.push_back(RomPath{roms[i].path, std::nullopt});
        }
        // Not at the end of the program: the fix is done, its rows go with the window.
        CheckRun again =
            CheckRoms(*database, paths, {.cancel = [this] { return closing_.load(); }});
        QMetaObject::invokeMethod(
            this,
            [this, run, roms = std::move(again.roms)]() mutable { Fixed(run, std::move(roms)); },
            Qt::QueuedConnection);
    });
}

void CollectionWindow::Fixed(const FixRun& run, std::vector<CheckedRom> again) {
    if (closing_) {
        return;
    }
    fixer_.join();
    std::string why;
    for (const std::string& line : run.told) {
        why = line.substr(line.starts_with("stopped: ") ? 9 : 0);
    }
    std::size_t fixed = 0;
    for (std::size_t i = 0; i < again.size() && i < fixRows_.size(); ++i) {
        CheckedRom& rom = again[i];
        // A fix writes the header: one still as the check saw it was not written.
        if (!RanWhole(run, i)) {
            rom.result.remarks.push_back("not fixed: " + why);
        } else if (rom.result.header != fixRoms_[i].result.header) {
            ++fixed;
        }
        roms_->Replace(fixRows_[i], std::move(rom));
    }
    ShowCount();
    ShowDetail(table_->currentIndex());
    if (!writtenByFix_.empty()) {
        emit RomsFixed(std::exchange(writtenByFix_, {}));
    }
    std::size_t total = fixRoms_.size();
    if (run.outcome != ScriptOutcome::ranThrough) {
        EndFix(QStringLiteral("The fix stopped, %1 of %2 fixed: %3")
                   .arg(Grouped(fixed))
                   .arg(Grouped(total))
                   .arg(FromText(why)));
    } else if (run.cancelled) {
        EndFix(QStringLiteral("The fix was cancelled, %1 of %2 fixed: the other %3 %4 not written")
                   .arg(Grouped(fixed))
                   .arg(Grouped(total))
                   .arg(Grouped(total - run.reached))
                   .arg(total - run.reached == 1 ? QStringLiteral("was") : QStringLiteral("were")));
    } else {
        EndFix(QStringLiteral("Fixed %1 of %2 %3")
                   .arg(Grouped(fixed), Grouped(total), RomsWord(total)));
    }
}

void CollectionWindow::EndFix(const QString& said) {
    fixing_ = false;
    if (fixWriting_) {
        fixWriting_ = false;
        emit FixWriting(false);
    }
    fixRows_.clear();
    fixRoms_.clear();
    progress_->hide();
    cancel_->hide();
    progress_->setFormat(QStringLiteral("%v of %m ROMs"));
    progress_->setAccessibleName(QStringLiteral("Check progress"));
    cancel_->setAccessibleName(QStringLiteral("Cancel the check"));
    EnableCommands();
    saved_->setText(said);
    emit FixFinished(said);
    ComparePending();
}

void CollectionWindow::HoldFixes(const QString& by) {
    heldBy_ = by;
    bool held = !by.isEmpty();
    if (held == fixesHeld_) {
        return;
    }
    fixesHeld_ = held;
    EnableCommands();
    // The form's command is done: it may have written a checked ROM.
    if (!held) {
        CompareStamps();
    }
}

namespace {

bool SameStamp(const std::optional<FileStamp>& then, const std::optional<FileStamp>& now) {
    return then && now ? then->Same(*now) : then.has_value() == now.has_value();
}

// What the check found in the file, without the stamp.
bool SameFinding(const CheckResult& one, const CheckResult& other) {
    return one.verdict == other.verdict && one.header == other.header &&
           one.dataCrc32 == other.dataCrc32 && one.remarks == other.remarks;
}

}  // namespace

// Back from another program, which may have written a checked ROM.
void CollectionWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        CompareStamps();
    }
}

void CollectionWindow::CompareStamps() {
    // A check or fix under way gives its rows their stamps itself; afterwards, the rest.
    if (closing_) {
        return;
    }
    if (Running() || fixing_ || comparing_) {
        comparePending_ = true;
        return;
    }
    if (database_ == nullptr || roms_->rowCount() == 0) {
        return;
    }
    comparing_ = true;
    comparePending_ = false;
    compareCancelled_ = false;
    if (comparer_.joinable()) {
        comparer_.join();
    }
    std::vector<Stamped> looked;
    looked.reserve(roms_->Roms().size());
    for (int row = 0; row < roms_->rowCount(); ++row) {
        const CheckedRom& rom = roms_->Rom(row);
        looked.push_back({row, rom.path, rom.result.stamp});
    }
    comparer_ = std::thread([this, looked = std::move(looked), database = database_,
                             generation = generation_] {
        // A stamp taken in the same tick of the file system's clock as a
        // change cannot tell a later one: those files are read again quietly.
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
            CheckRoms(*database, paths, {.cancel = [this] { return compareCancelled_.load(); }});
        QMetaObject::invokeMethod(
            this,
            [this, again = std::move(again), changed = std::move(changed),
             roms = std::move(run.roms), generation]() mutable {
                if (generation == generation_ && !closing_) {
                    TakeRechecked(again, std::move(changed), std::move(roms));
                }
            },
            Qt::QueuedConnection);
    });
}

void CollectionWindow::MarkChanged(const std::vector<int>& rows) {
    for (int row : rows) {
        CheckedRom rom = roms_->Rom(row);
        rom.changed = true;
        roms_->Replace(row, std::move(rom));
    }
    ShowDetail(table_->currentIndex());
    emit ChangedMarked(static_cast<int>(rows.size()));
}

void CollectionWindow::TakeRechecked(const std::vector<Stamped>& looked, std::vector<bool> changed,
                                     std::vector<CheckedRom> again) {
    comparer_.join();
    comparing_ = false;
    for (std::size_t i = 0; i < again.size(); ++i) {
        const CheckedRom& row = roms_->Rom(looked[i].row);
        // A fix meanwhile checked the row again itself, later than this.
        if (!SameStamp(row.result.stamp, looked[i].stamp)) {
            continue;
        }
        CheckedRom& rom = again[i];
        if (changed[i] || !SameFinding(rom.result, row.result)) {
            rom.result.remarks.push_back("changed since the check; checked again");
            roms_->Replace(looked[i].row, std::move(rom));
        } else {
            CheckedRom same = row;
            same.result.stamp = rom.result.stamp;
            roms_->Replace(looked[i].row, std::move(same));
        }
    }
    ShowCount();
    ShowDetail(table_->currentIndex());
    emit StampsCompared();
    ComparePending();
}

void CollectionWindow::ComparePending() {
    if (comparePending_) {
        CompareStamps();
    }
}

// Save Fix Script and Fix Selected once a check has read the database and
// is done, and no fix is under way; Fix Selected also not while the main window writes.
void CollectionWindow::EnableCommands() {
    bool idle = database_ != nullptr && finished_ && !fixing_;
    save_->setEnabled(idle);
    fixSelected_->setEnabled(idle && !fixesHeld_);
    // A fix's entries are made from these: they hold until it is done.
    target_->setEnabled(!fixing_);
    addHeaders_->setEnabled(!fixing_);
}

void CollectionWindow::SetFixProgress(const QString& format, std::size_t total) {
    fixDone_ = 0;
    progress_->setFormat(format);
    progress_->setAccessibleName(QStringLiteral("Fix progress"));
    progress_->setRange(0, static_cast<int>(total));
    progress_->setValue(0);
    progress_->show();
    cancel_->setAccessibleName(QStringLiteral("Cancel the fix"));
    cancel_->setEnabled(true);
    cancel_->show();
}

// On the fix's thread: one hand-over at a time, however fast the ROMs go.
void CollectionWindow::PostFixProgress(std::size_t done) {
    fixDone_ = done;
    if (!fixProgressPosted_.exchange(true)) {
        QMetaObject::invokeMethod(this, &CollectionWindow::ShowFixProgress, Qt::QueuedConnection);
    }
}

void CollectionWindow::ShowFixProgress() {
    fixProgressPosted_ = false;
    if (fixing_) {
        progress_->setValue(static_cast<int>(fixDone_.load()));
    }
}

void CollectionWindow::ShowCount() {
    QString line = CountLine(Summarize(roms_->Roms()));
    // Said as long as the rows stand: a row checked again later does not check the rest.
    if (checkCancelled_) {
        line += QStringLiteral(" (cancelled: the rest are not checked)");
    }
    count_->setText(line);
}

void CollectionWindow::ShowNoDatabase(const std::vector<std::string>& places) {
    finished_ = true;
    QString looked;
    for (const std::string& place : places) {
        looked += QStringLiteral("\n    ") + FromPath(place);
    }
    message_->setText(
        QStringLiteral(
            "No NES 2.0 database was found. Looked for it in:%1\n\n"
            "Get the database. It is compiled by the nesdev community and published as a .7z "
            "archive in the nesdev forum thread \"NES 2.0 XML Database\" (topic 19940). Its "
            "licence is not stated, so Corvalen Ombrix does not ship it: download the archive "
            "yourself and extract nes20db.xml.\n\n"
            "Put it where it is found: the first of the places above that exists is used, "
            "for example:\n"
            "    mkdir -p ~/.local/share/corvalen-ombrix\n"
            "    cp nes20db.xml ~/.local/share/corvalen-ombrix/\n\n"
            "Then choose File, Check Folder again.")
            .arg(looked));
    pages_->setCurrentIndex(0);
    progress_->hide();
    cancel_->hide();
}

}  // namespace ombrix
