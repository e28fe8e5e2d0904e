#include "ui/collection_window.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <optional>
#include <utility>

#include "check/header_fix.h"
#include "gamedb/verdict.h"
#include "ui/check_table_model.h"
#include "ui/dropped_path.h"
#include "ui/program_icon.h"
#include "ui/qt_text.h"
#include "ui/rom_detail.h"

namespace ombrix {

namespace {

// The filter's choices, in the order the list shows them: the verdicts' order, as the count line's.
struct FilterChoice {
    const char* caption;
    std::optional<Verdict> verdict;  // none: every verdict
};
const FilterChoice filterChoices[] = {
    {"All ROMs", std::nullopt},
    {"Match the database", Verdict::match},
    {"Differ from the database", Verdict::differs},
    {"Unknown to the database", Verdict::unknown},
    {"Headerless", Verdict::headerless},
    {"Ambiguous in the database", Verdict::ambiguous},
    {"Errors", Verdict::error},
};

// How the progress bar and Cancel show each stage of the work, in the order of the stages.
struct StageLook {
    const char* format;
    const char* progressName;
    const char* cancelName;
    bool shown;
};
const StageLook stageLooks[] = {
    {"%v of %m ROMs", "Check progress", "Cancel the check", false},
    {"%v of %m ROMs", "Check progress", "Cancel the check", true},
    {"Dry run: %v of %m ROMs", "Fix progress", "Cancel the fix", true},
    {"Dry run: %v of %m ROMs", "Fix progress", "Cancel the fix", false},
    {"%v of %m ROMs fixed", "Fix progress", "Cancel the fix", true},
};

// The columns' widths in average characters of the user's font; the notes take the rest.
const int columnCharacters[] = {34, 20, 0, 32, 32};
// The window's width in the same characters, where the screen has room.
constexpr int windowCharacters = 160;

// The command line refuses to give headers under a target that takes them off.
bool GivesHeaders(const QCheckBox& addHeaders, const CheckTableModel& rows) {
    return addHeaders.isChecked() && ProfileOf(rows.Target()).format != TargetFormat::none;
}

QPushButton* Button(const char* caption, const char* name, const char* accessible,
                    QWidget* parent) {
    auto* button = new QPushButton(QString::fromLatin1(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAccessibleName(QString::fromLatin1(accessible));
    button->setEnabled(false);
    return button;
}

// How wide the style draws the title of `column` with a sort arrow beside
// it, in bold as the header draws it while a row is selected.
int TitleWidth(const QHeaderView& header, int column) {
    QStyleOptionHeader option;
    option.initFrom(&header);
    option.orientation = Qt::Horizontal;
    option.section = column;
    option.text = header.model()->headerData(column, Qt::Horizontal).toString();
    option.sortIndicator = QStyleOptionHeader::SortDown;
    QFont bold = header.font();
    bold.setBold(true);
    option.fontMetrics = QFontMetrics(bold);
    return header.style()
        ->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), &header)
        .width();
}

// A caption whose letter moves to `control`, and the control, side by side in `grid`.
void AddCaptioned(QGridLayout* grid, int row, int column, const char* caption, QWidget* control) {
    auto* label = new QLabel(QString::fromLatin1(caption), control->parentWidget());
    label->setBuddy(control);
    grid->addWidget(label, row, column);
    grid->addWidget(control, row, column + 1);
}

// A list of `choices`; the list's index is the choice's in `choices`.
template <typename Range>
QComboBox* Choices(const char* name, const char* accessible, const Range& choices, QWidget* page) {
    auto* list = new QComboBox(page);
    list->setObjectName(QString::fromLatin1(name));
    list->setAccessibleName(QString::fromLatin1(accessible));
    for (const auto& choice : choices) {
        list->addItem(QString::fromLatin1(choice.caption));
    }
    return list;
}

}  // namespace

CollectionWindow::CollectionWindow(QWidget* parent)
    : QWidget(parent, Qt::Window), work_(std::make_unique<CollectionWork>()) {
    setObjectName(QStringLiteral("CollectionWindow"));
    setWindowTitle(QStringLiteral("Check Folder - Corvalen Ombrix"));
    setWindowIcon(ProgramIcon());
    setAttribute(Qt::WA_DeleteOnClose);
    setAcceptDrops(true);
    SetReview(nullptr);
    SetFolderOpener(nullptr);
    BuildControls();
    ConnectControls();
    ConnectWork();
}

// While the widgets are all there: stopping may still tell the form of the files a fix wrote.
CollectionWindow::~CollectionWindow() {
    work_->StopThreads();
}

void CollectionWindow::BuildControls() {
    const QSize size = FirstSize();
    auto* column = new QVBoxLayout(this);
    pages_ = new QStackedWidget(this);
    column->addWidget(pages_);
    pages_->addWidget(BuildMessagePage());
    pages_->addWidget(BuildTablePage());
    BuildRowMenu();
    SizeColumns(size.width());
    column->addLayout(BuildBottomRow());
    OrderTabs();
    resize(size);
}

QSize CollectionWindow::FirstSize() const {
    const int character = QFontMetrics(font()).averageCharWidth();
    const int line = QFontMetrics(font()).height();
    // Room for the columns, but never more than the screen holds.
    const QSize room = screen()->availableGeometry().size() * 9 / 10;
    return {std::min(windowCharacters * character, room.width()),
            std::min(56 * line, room.height())};
}

QWidget* CollectionWindow::BuildMessagePage() {
    auto* page = new QWidget(pages_);
    page->setObjectName(QStringLiteral("messagePage"));
    auto* rows = new QVBoxLayout(page);
    rows->setContentsMargins(0, 0, 0, 0);
    message_ = new QLabel(page);
    message_->setObjectName(QStringLiteral("message"));
    message_->setWordWrap(true);
    message_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    message_->setAccessibleName(QStringLiteral("Message"));
    rows->addWidget(message_);
    chooseDatabase_ = Button("Choose &Database...", "chooseDatabase", "Choose Database", page);
    chooseDatabase_->setEnabled(true);
    chooseDatabase_->hide();
    rows->addWidget(chooseDatabase_, 0, Qt::AlignLeft);
    rows->addStretch(1);
    connect(chooseDatabase_, &QPushButton::clicked, this, &CollectionWindow::DatabaseAsked);
    return page;
}

QWidget* CollectionWindow::BuildTablePage() {
    auto* page = new QWidget(pages_);
    auto* rows = new QVBoxLayout(page);
    rows->setContentsMargins(0, 0, 0, 0);
    // A line of its own, wrapped when long: a count that grows never widens the window.
    count_ = new QLabel(page);
    count_->setObjectName(QStringLiteral("count"));
    count_->setAccessibleName(QStringLiteral("Count"));
    count_->setWordWrap(true);
    rows->addWidget(count_);
    rows->addLayout(BuildChoices(page));
    auto* split = new QSplitter(Qt::Vertical, page);
    split->addWidget(BuildTable(page));
    split->addWidget(BuildDetail(page));
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);
    rows->addWidget(split, 1);
    return page;
}

// Which rows are shown on the first line; on the second, how the fixes are
// made: what Fix Selected writes and Save Fix Script writes down.
QGridLayout* CollectionWindow::BuildChoices(QWidget* page) {
    auto* grid = new QGridLayout;
    filter_ = Choices("filter", "Show", filterChoices, page);
    AddCaptioned(grid, 0, 0, "Sh&ow:", filter_);
    AddCaptioned(grid, 0, 3, "S&earch:", BuildSearch(page));
    // The targets the command line's --target names, in its order.
    target_ = Choices("target", "Fix to", TargetProfiles(), page);
    AddCaptioned(grid, 1, 0, "Fi&x to:", target_);
    addHeaders_ = new QCheckBox(QStringLiteral("Give headerless ROMs a &header"), page);
    addHeaders_->setObjectName(QStringLiteral("addHeaders"));
    addHeaders_->setAccessibleName(QStringLiteral("Give headerless ROMs a header"));
    grid->addWidget(addHeaders_, 1, 3, 1, 2);
    trim_ = new QCheckBox(QStringLiteral("&Trim bytes after the game's data"), page);
    trim_->setObjectName(QStringLiteral("trim"));
    trim_->setAccessibleName(QStringLiteral("Trim bytes after the game's data"));
    grid->addWidget(trim_, 2, 3, 1, 2);
    rename_ = new QCheckBox(QStringLiteral("&Name files as the database does"), page);
    rename_->setObjectName(QStringLiteral("rename"));
    rename_->setAccessibleName(QStringLiteral("Name files as the database does"));
    grid->addWidget(rename_, 3, 3, 1, 2);
    unh_ = new QCheckBox(QStringLiteral("Give .&unh names to ROMs without a header"), page);
    unh_->setObjectName(QStringLiteral("unh"));
    unh_->setAccessibleName(QStringLiteral("Give .unh names to ROMs without a header"));
    grid->addWidget(unh_, 5, 3, 1, 2);
    auto* sort = new QHBoxLayout;
    organise_ = new QCheckBox(QStringLiteral("&Sort into folders under:"), page);
    organise_->setObjectName(QStringLiteral("organise"));
    organise_->setAccessibleName(QStringLiteral("Sort into folders under"));
    sort->addWidget(organise_);
    organiseDest_ = new QLineEdit(page);
    organiseDest_->setObjectName(QStringLiteral("organiseDest"));
    organiseDest_->setAccessibleName(QStringLiteral("Folder to sort into"));
    organiseDest_->setMinimumWidth(QFontMetrics(font()).averageCharWidth() * 24);
    sort->addWidget(organiseDest_, 1);
    chooseDest_ = new QPushButton(QStringLiteral("Bro&wse..."), page);
    chooseDest_->setObjectName(QStringLiteral("chooseDest"));
    chooseDest_->setAccessibleName(QStringLiteral("Choose the folder to sort into"));
    sort->addWidget(chooseDest_);
    grid->addLayout(sort, 4, 3, 1, 2);
    // A gap between the lists and what follows them; the room to spare at the end.
    grid->setColumnMinimumWidth(2, QFontMetrics(font()).averageCharWidth());
    grid->setColumnStretch(4, 1);
    grid->setColumnStretch(5, 1);
    return grid;
}

QLineEdit* CollectionWindow::BuildSearch(QWidget* page) {
    search_ = new QLineEdit(page);
    search_->setObjectName(QStringLiteral("search"));
    search_->setAccessibleName(QStringLiteral("Search"));
    search_->setPlaceholderText(QStringLiteral("File or game name"));
    search_->setClearButtonEnabled(true);
    // Room for a name of a few words beside the clear button, its hint whole.
    const QFontMetrics metrics(font());
    search_->setMinimumWidth(metrics.horizontalAdvance(search_->placeholderText()) +
                             8 * metrics.averageCharWidth());
    search_->setMaximumWidth(48 * metrics.averageCharWidth());
    auto* find = new QAction(search_);
    find->setShortcut(QKeySequence::Find);
    find->setShortcutContext(Qt::WindowShortcut);
    addAction(find);
    connect(find, &QAction::triggered, search_, [this] {
        search_->setFocus(Qt::ShortcutFocusReason);
        search_->selectAll();
    });
    return search_;
}

QTableView* CollectionWindow::BuildTable(QWidget* page) {
    shown_ = new CheckFilterModel(this);
    shown_->setSourceModel(&work_->Rows());
    table_ = new QTableView(page);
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
    // Rows as tall as the font, measured once, not per row.
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->verticalHeader()->setDefaultSectionSize(QFontMetrics(font()).height() + 6);
    return table_;
}

// What a row of the table is for, on a right-click or the menu key; Copy
// Row's Ctrl+C also works without it.
void CollectionWindow::BuildRowMenu() {
    rowMenu_ = new QMenu(this);
    rowMenu_->setObjectName(QStringLiteral("rowMenu"));
    auto add = [this](const char* caption, const char* name, auto act) {
        QAction* action = rowMenu_->addAction(QString::fromLatin1(caption));
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, act);
        return action;
    };
    add("&Load in Form", "loadInForm", [this] { emit LoadAsked(FromPath(menuPath_)); });
    fixRows_ = add("&Fix...", "fixRows", &CollectionWindow::FixSelected);
    fixRows_->setEnabled(false);
    rowMenu_->addSeparator();
    add("Copy &Path", "copyPath", &CollectionWindow::CopyPaths);
    QAction* copyRow = add("&Copy Row", "copyRow", &CollectionWindow::CopyRows);
    copyRow->setShortcut(QKeySequence::Copy);
    copyRow->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    table_->addAction(copyRow);
    rowMenu_->addSeparator();
    add("&Open Containing Folder", "openFolder", [this] { OpenFolderOf(menuPath_); });
    table_->installEventFilter(this);
    table_->viewport()->installEventFilter(this);
}

// A right-click comes to the view's viewport, at the row under the mouse; the
// menu key to the view itself, for the current row, under which the menu opens.
bool CollectionWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ContextMenu ||
        (watched != table_ && watched != table_->viewport())) {
        return QWidget::eventFilter(watched, event);
    }
    auto* asked = static_cast<QContextMenuEvent*>(event);
    if (asked->reason() == QContextMenuEvent::Mouse) {
        ShowRowMenu(table_->indexAt(table_->viewport()->mapFromGlobal(asked->globalPos())),
                    asked->globalPos());
    } else {
        const QModelIndex current = table_->currentIndex();
        ShowRowMenu(current,
                    table_->viewport()->mapToGlobal(table_->visualRect(current).bottomLeft()));
    }
    return true;
}

void CollectionWindow::ShowRowMenu(const QModelIndex& index, const QPoint& where) {
    if (!index.isValid()) {
        return;
    }
    menuPath_ = work_->Rows().Rom(shown_->mapToSource(index).row()).path;
    rowMenu_->popup(where);
}

void CollectionWindow::SizeColumns(int windowWidth) {
    const int character = QFontMetrics(font()).averageCharWidth();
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
    const int share = std::clamp(windowWidth - taken, 0, wanted);
    for (int i = 0; i < static_cast<int>(std::size(columnCharacters)); ++i) {
        if (i != CheckTableModel::verdict) {
            table_->setColumnWidth(i, columnCharacters[i] * character * share / wanted);
        }
    }
}

QPlainTextEdit* CollectionWindow::BuildDetail(QWidget* page) {
    detail_ = new QPlainTextEdit(page);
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
    return detail_;
}

QHBoxLayout* CollectionWindow::BuildBottomRow() {
    auto* row = new QHBoxLayout;
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("progress"));
    progress_->setAccessibleName(QStringLiteral("Check progress"));
    progress_->setFormat(QStringLiteral("%v of %m ROMs"));
    row->addWidget(progress_, 1);
    cancel_ = Button("&Cancel", "cancel", "Cancel the check", this);
    row->addWidget(cancel_);
    saved_ = new QLabel(this);
    saved_->setObjectName(QStringLiteral("saved"));
    saved_->setAccessibleName(QStringLiteral("Fix script"));
    saved_->setWordWrap(true);
    saved_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(saved_, 1);
    save_ = Button("&Save Fix Script", "saveFixScript", "Save Fix Script", this);
    // Which rows the script is for is asked first, on the button's menu.
    saveMenu_ = new QMenu(save_);
    saveMenu_->setObjectName(QStringLiteral("saveMenu"));
    saveAll_ = saveMenu_->addAction(QString());
    saveAll_->setObjectName(QStringLiteral("saveAll"));
    saveSelected_ = saveMenu_->addAction(QString());
    saveSelected_->setObjectName(QStringLiteral("saveSelected"));
    saveShown_ = saveMenu_->addAction(QString());
    saveShown_->setObjectName(QStringLiteral("saveShown"));
    save_->setMenu(saveMenu_);
    NameScriptRows();
    row->addWidget(save_);
    fixSelected_ = Button("&Fix Selected...", "fixSelected", "Fix Selected", this);
    row->addWidget(fixSelected_);
    return row;
}

void CollectionWindow::OrderTabs() {
    setTabOrder(filter_, search_);
    setTabOrder(search_, target_);
    setTabOrder(target_, addHeaders_);
    setTabOrder(addHeaders_, trim_);
    setTabOrder(trim_, rename_);
    setTabOrder(rename_, organise_);
    setTabOrder(organise_, organiseDest_);
    setTabOrder(organiseDest_, chooseDest_);
    setTabOrder(chooseDest_, unh_);
    setTabOrder(unh_, table_);
    setTabOrder(table_, detail_);
    setTabOrder(detail_, cancel_);
    setTabOrder(cancel_, save_);
    setTabOrder(save_, fixSelected_);
}

void CollectionWindow::ConnectControls() {
    connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &CollectionWindow::FollowCurrent);
    connect(table_, &QTableView::activated, this, [this](const QModelIndex& index) {
        emit LoadAsked(FromPath(work_->Rows().Rom(shown_->mapToSource(index).row()).path));
    });
    connect(filter_, &QComboBox::currentIndexChanged, this,
            [this](int index) { shown_->SetFilter(filterChoices[index].verdict); });
    connect(search_, &QLineEdit::textChanged, shown_, &CheckFilterModel::SetSearch);
    connect(target_, &QComboBox::currentIndexChanged, this, [this](int index) {
        work_->SetTarget(TargetProfiles()[static_cast<std::size_t>(index)].target);
        // Whether headers are given, which a .unh name hangs on, follows the target.
        AimNames();
        EnableCommands();
        ChoicesChanged();
    });
    connect(addHeaders_, &QCheckBox::toggled, this, [this] {
        AimNames();
        ChoicesChanged();
    });
    connect(trim_, &QCheckBox::toggled, this, [this](bool checked) {
        work_->SetTrim(checked);
        AimNames();
        ChoicesChanged();
    });
    // One or the other, as the command line takes one of --rename and --organise.
    connect(rename_, &QCheckBox::toggled, this, [this](bool checked) {
        if (checked) {
            organise_->setChecked(false);
        }
    });
    connect(organise_, &QCheckBox::toggled, this, [this](bool checked) {
        if (checked) {
            rename_->setChecked(false);
        }
    });
    connect(organiseDest_, &QLineEdit::editingFinished, this, [this] {
        if (organise_->isChecked()) {
            AimNames();
            ChoicesChanged();
        }
    });
    connect(chooseDest_, &QPushButton::clicked, this, [this] {
        QString folder = QFileDialog::getExistingDirectory(
            this, QStringLiteral("Sort into Folders Under"),
            organiseDest_->text().isEmpty() ? FromPath(work_->Folder()) : organiseDest_->text(),
            QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
        if (!folder.isEmpty()) {
            organiseDest_->setText(folder);
            organise_->setChecked(true);
            AimNames();
            ChoicesChanged();
        }
    });
    for (QCheckBox* box : {rename_, organise_, unh_}) {
        connect(box, &QCheckBox::toggled, this, [this] {
            AimNames();
            ChoicesChanged();
        });
    }
    connect(cancel_, &QPushButton::clicked, this, &CollectionWindow::Cancel);
    connect(saveMenu_, &QMenu::aboutToShow, this, &CollectionWindow::NameScriptRows);
    connect(saveAll_, &QAction::triggered, this, [this] { ChooseFixScript(ScriptRows::all); });
    connect(saveSelected_, &QAction::triggered, this,
            [this] { ChooseFixScript(ScriptRows::selected); });
    connect(saveShown_, &QAction::triggered, this, [this] { ChooseFixScript(ScriptRows::shown); });
    connect(fixSelected_, &QPushButton::clicked, this, &CollectionWindow::FixSelected);
}

void CollectionWindow::ConnectWork() {
    CollectionWork* work = work_.get();
    connect(work, &CollectionWork::CheckStarted, this, &CollectionWindow::ShowCheckStarted);
    connect(work, &CollectionWork::StageChanged, this, &CollectionWindow::ShowStage);
    connect(work, &CollectionWork::Progress, this, &CollectionWindow::ShowProgress);
    connect(work, &CollectionWork::RowsAdded, this, &CollectionWindow::ShowCount);
    connect(work, &CollectionWork::RowsReplaced, this, [this] {
        ShowCount();
        ShowChosen();
    });
    connect(work, &CollectionWork::CommandsChanged, this, &CollectionWindow::EnableCommands);
    connect(work, &CollectionWork::CheckFailed, this, &CollectionWindow::ShowFailure);
    connect(work, &CollectionWork::FixFinished, this, [this](const QString& said) { Say(said); });
}

void CollectionWindow::Check(const std::string& databasePath, const std::string& folder) {
    work_->Check(databasePath, folder);
}

void CollectionWindow::ShowCheckStarted() {
    chosen_.reset();
    detail_->clear();
    pages_->setCurrentIndex(1);
    count_->setText(QStringLiteral("Reading the database..."));
    Say({});
    setWindowTitle(
        QStringLiteral("Check Folder: %1 - Corvalen Ombrix").arg(FromPath(work_->Folder())));
}

void CollectionWindow::ShowStage(CollectionWork::Stage stage, std::size_t total) {
    const StageLook& look = stageLooks[static_cast<std::size_t>(stage)];
    progress_->setFormat(QString::fromLatin1(look.format));
    progress_->setAccessibleName(QString::fromLatin1(look.progressName));
    cancel_->setAccessibleName(QString::fromLatin1(look.cancelName));
    progress_->setRange(0, static_cast<int>(total));
    progress_->setValue(0);
    progress_->setVisible(look.shown);
    cancel_->setEnabled(look.shown);
    cancel_->setVisible(look.shown);
}

void CollectionWindow::ShowProgress(std::size_t done, std::size_t total) {
    progress_->setRange(0, static_cast<int>(total));
    progress_->setValue(static_cast<int>(done));
}

void CollectionWindow::ShowFailure(const QString& text) {
    pages_->setCurrentIndex(0);
    chooseDatabase_->hide();
    message_->setText(QStringLiteral("The folder could not be checked: %1").arg(text));
}

void CollectionWindow::Cancel() {
    work_->Cancel();
    cancel_->setEnabled(false);
}

// A re-check or the user's filter that takes the chosen ROM out of the rows
// shown makes the view move its current row to a neighbour by itself; the
// pane is then left empty rather than showing a ROM nobody chose.
void CollectionWindow::FollowCurrent(const QModelIndex& current) {
    std::optional<int> row;
    if (current.isValid()) {
        row = shown_->mapToSource(current).row();
    }
    if (chosen_ && row != chosen_ && !ChosenShown()) {
        chosen_.reset();
        detail_->clear();
        // Once the view is done moving: nothing stays current that the user did not choose.
        const QPersistentModelIndex moved(current);
        QMetaObject::invokeMethod(
            this,
            [this, moved] {
                if (moved.isValid() && table_->currentIndex() == moved) {
                    table_->selectionModel()->clearCurrentIndex();
                }
            },
            Qt::QueuedConnection);
        return;
    }
    chosen_ = row;
    ShowChosen();
}

bool CollectionWindow::ChosenShown() const {
    return chosen_ && *chosen_ < work_->Rows().rowCount() && shown_->Shows(*chosen_);
}

void CollectionWindow::ShowChosen() {
    if (!ChosenShown()) {
        detail_->clear();
        return;
    }
    detail_->setPlainText(
        FromText(RomDetailText(work_->Rows().Rom(*chosen_), work_->Rows().Trim())));
}

void CollectionWindow::Say(const QString& text, const QString& tip, bool saved) {
    saved_->setText(text);
    saved_->setToolTip(tip);
    savedShown_ = saved;
}

// What a save wrote was made with the choices as they were.
void CollectionWindow::AimNames() {
    std::optional<std::string> dest;
    if (organise_->isChecked()) {
        // Every link on the way followed now, so no name lies through one below it.
        std::error_code error;
        std::filesystem::path real =
            std::filesystem::canonical(ToPath(organiseDest_->text()), error);
        if (error || organiseDest_->text().isEmpty() ||
            !std::filesystem::is_directory(real, error)) {
            work_->SetNames(std::nullopt);
            Say(QStringLiteral("Sort into folders under: needs a folder that is there: %1")
                    .arg(organiseDest_->text()));
            return;
        }
        dest = real.string();
    }
    if (!rename_->isChecked() && !dest && !unh_->isChecked()) {
        work_->SetNames(std::nullopt);
        return;
    }
    work_->SetNames(NameAim{.dest = dest,
                            .databaseNames = rename_->isChecked() || dest.has_value(),
                            .unh = unh_->isChecked(),
                            .headersGiven = GivesHeaders(*addHeaders_, work_->Rows()),
                            .trimmed = trim_->isChecked()});
}

void CollectionWindow::ChoicesChanged() {
    if (savedShown_) {
        Say({});
    }
}

void CollectionWindow::NameScriptRows() {
    const std::size_t selected =
        static_cast<std::size_t>(table_->selectionModel()->selectedRows().size());
    const auto shown = static_cast<std::size_t>(shown_->rowCount());
    saveAll_->setText(QStringLiteral("&All ROMs (%1)...")
                          .arg(Grouped(static_cast<std::size_t>(work_->Rows().rowCount()))));
    saveSelected_->setText(QStringLiteral("&Selected ROMs (%1)...").arg(Grouped(selected)));
    saveSelected_->setEnabled(selected != 0);
    saveShown_->setText(QStringLiteral("ROMs S&hown (%1)...").arg(Grouped(shown)));
    saveShown_->setEnabled(shown != 0);
}

std::optional<std::vector<int>> CollectionWindow::RowsOf(ScriptRows rows) const {
    std::vector<int> chosen;
    switch (rows) {
        case ScriptRows::all:
            return std::nullopt;
        case ScriptRows::selected:
            chosen = SelectedRows();
            break;
        case ScriptRows::shown:
            for (int row = 0; row < shown_->rowCount(); ++row) {
                chosen.push_back(shown_->mapToSource(shown_->index(row, 0)).row());
            }
            break;
    }
    // In the check's order, as a script of all of them has them.
    std::sort(chosen.begin(), chosen.end());
    return chosen;
}

void CollectionWindow::ChooseFixScript(ScriptRows rows) {
    QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("Save Fix Script"),
        FromPath(work_->Folder()) + QStringLiteral("/fix.crs"), QStringLiteral("Scripts (*.crs)"),
        nullptr, QFileDialog::DontUseNativeDialog);
    if (!path.isEmpty()) {
        SaveFixScript(ToPath(path), rows);
    }
}

QString CollectionWindow::SaveFixScript(const std::string& path, ScriptRows rows) {
    CollectionWork::SavedScript saved =
        work_->SaveFixScript(path, GivesHeaders(*addHeaders_, work_->Rows()), RowsOf(rows));
    Say(saved.said, saved.files, true);
    return saved.said;
}

void CollectionWindow::SetReview(std::function<bool(const FixReview& review)> review) {
    if (!review) {
        review = [this](const FixReview& shown) { return Review(shown); };
    }
    work_->SetReview(std::move(review));
}

// A table of what changes in each ROM, the script's entries behind Details;
// the button that writes says how many ROMs it fixes, and Cancel is the
// default: Enter writes nothing by mistake.
bool CollectionWindow::Review(const FixReview& review) {
    QDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("Fix Selected"));
    auto* rows = new QVBoxLayout(&dialog);
    const std::size_t count = review.rows.size();
    QString heading =
        QStringLiteral("%1 %2 to fix, each as its row says")
            .arg(Grouped(count), count == 1 ? QStringLiteral("ROM") : QStringLiteral("ROMs"));
    if (const std::size_t left = count - review.fixes; left == 0) {
        heading += QLatin1Char('.');
    } else {
        heading += QStringLiteral("; %1 would not be fixed and %2 left as %3.")
                       .arg(Grouped(left), left == 1 ? QStringLiteral("is") : QStringLiteral("are"),
                            left == 1 ? QStringLiteral("it is") : QStringLiteral("they are"));
    }
    auto* label = new QLabel(heading, &dialog);
    label->setObjectName(QStringLiteral("reviewHeading"));
    label->setWordWrap(true);
    rows->addWidget(label);

    FixReviewModel model(review);
    QSortFilterProxyModel sorted;
    sorted.setSourceModel(&model);
    auto* table = new QTableView(&dialog);
    table->setObjectName(QStringLiteral("review"));
    table->setAccessibleName(QStringLiteral("What the fix changes"));
    table->setModel(&sorted);
    table->setSortingEnabled(true);
    // In the order the fix runs them until the user sorts.
    table->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setWordWrap(false);
    table->setTabKeyNavigation(false);
    table->verticalHeader()->hide();
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(QFontMetrics(font()).height() + 6);
    table->horizontalHeader()->setStretchLastSection(true);
    // Each column as wide as its widest cell, within a share of the room:
    // the changes are what the user reads, and a long one keeps its tip.
    const QFontMetrics metrics(table->font());
    const int character = metrics.averageCharWidth();
    const int padding = 3 * character;
    int widths[FixReviewModel::columns] = {};
    for (int column = 0; column < FixReviewModel::columns; ++column) {
        widths[column] =
            metrics.horizontalAdvance(model.headerData(column, Qt::Horizontal).toString());
    }
    for (const FixReview::Row& row : review.rows) {
        widths[FixReviewModel::file] =
            std::max(widths[FixReviewModel::file], metrics.horizontalAdvance(row.file));
        widths[FixReviewModel::folder] =
            std::max(widths[FixReviewModel::folder], metrics.horizontalAdvance(row.folder));
        widths[FixReviewModel::change] =
            std::max(widths[FixReviewModel::change], metrics.horizontalAdvance(row.change));
    }
    QHeaderView* header = table->horizontalHeader();
    const int fileWidth = std::max(std::min(widths[FixReviewModel::file], 40 * character) + padding,
                                   TitleWidth(*header, FixReviewModel::file));
    const int folderWidth =
        std::max(std::min(widths[FixReviewModel::folder], 24 * character) + padding,
                 TitleWidth(*header, FixReviewModel::folder));
    const int changeWidth = std::max(
        std::clamp(widths[FixReviewModel::change], 40 * character, 80 * character) + padding,
        TitleWidth(*header, FixReviewModel::change));
    table->setColumnWidth(FixReviewModel::file, fileWidth);
    table->setColumnWidth(FixReviewModel::folder, folderWidth);
    rows->addWidget(table, 1);

    auto* entries = new QPlainTextEdit(review.entries, &dialog);
    entries->setObjectName(QStringLiteral("changes"));
    entries->setAccessibleName(QStringLiteral("Script entries"));
    entries->setReadOnly(true);
    // Wrapped: a SAVE's bytes at the end of a long line stay in view.
    entries->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    entries->setTabChangesFocus(true);
    entries->hide();
    rows->addWidget(entries, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QPushButton* fix = buttons->button(QDialogButtonBox::Ok);
    fix->setText(QStringLiteral("&Fix %1 %2")
                     .arg(Grouped(review.fixes),
                          review.fixes == 1 ? QStringLiteral("ROM") : QStringLiteral("ROMs")));
    fix->setEnabled(review.fixes != 0);
    QPushButton* details =
        buttons->addButton(QStringLiteral("&Details"), QDialogButtonBox::ActionRole);
    details->setObjectName(QStringLiteral("details"));
    details->setCheckable(true);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    rows->addWidget(buttons);
    buttons->button(QDialogButtonBox::Cancel)->setDefault(true);
    const int line = QFontMetrics(font()).height();
    const QSize room = screen()->availableGeometry().size() * 9 / 10;
    // The columns, the scroll bar, the frames and the margins.
    const int wanted = fileWidth + folderWidth + changeWidth +
                       style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, table) +
                       2 * table->frameWidth() + 4 * character;
    dialog.resize(std::min(wanted, room.width()), std::min(25 * line, room.height()));
    // The entries get room of their own where the screen has it, rather than half the table's.
    // Grown down, and up where the screen ends: its buttons stay on the screen.
    int grown = 0;
    connect(details, &QPushButton::toggled, &dialog,
            [&dialog, entries, &grown, line, room](bool on) {
                entries->setVisible(on);
                if (on) {
                    grown = std::clamp(room.height() - dialog.height(), 0, 15 * line);
                }
                const int change = on ? grown : -grown;
                const QRect area = dialog.screen()->availableGeometry();
                QRect frame = dialog.frameGeometry();
                frame.setHeight(frame.height() + change);
                frame.moveBottom(std::min(frame.bottom(), area.bottom()));
                frame.moveTop(std::max(frame.top(), area.top()));
                dialog.move(frame.topLeft());
                dialog.resize(dialog.width(), dialog.height() + change);
                if (!on) {
                    grown = 0;
                }
            });
    return dialog.exec() == QDialog::Accepted;
}

// The selected rows top to bottom, as the table shows them.
void CollectionWindow::CopyRows() const {
    std::vector<int> rows;
    for (const QModelIndex& index : table_->selectionModel()->selectedRows()) {
        rows.push_back(index.row());
    }
    std::sort(rows.begin(), rows.end());
    if (!rows.empty()) {
        QGuiApplication::clipboard()->setText(TabSeparatedRows(*shown_, rows));
    }
}

void CollectionWindow::CopyPaths() const {
    QModelIndexList selected = table_->selectionModel()->selectedRows();
    std::sort(selected.begin(), selected.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QStringList paths;
    for (const QModelIndex& index : selected) {
        paths << FromPath(work_->Rows().Rom(shown_->mapToSource(index).row()).path);
    }
    if (!paths.isEmpty()) {
        QGuiApplication::clipboard()->setText(paths.join(QLatin1Char('\n')));
    }
}

void CollectionWindow::SetFolderOpener(std::function<bool(const QUrl& folder)> opener) {
    if (!opener) {
        opener = [](const QUrl& folder) { return QDesktopServices::openUrl(folder); };
    }
    openFolder_ = std::move(opener);
}

void CollectionWindow::OpenFolderOf(const std::string& path) {
    const QString folder = QFileInfo(FromPath(path)).absolutePath();
    if (!openFolder_(QUrl::fromLocalFile(folder))) {
        Say(QStringLiteral("The folder could not be opened: %1").arg(folder));
    }
}

std::vector<int> CollectionWindow::SelectedRows() const {
    std::vector<int> rows;
    for (const QModelIndex& index : table_->selectionModel()->selectedRows()) {
        rows.push_back(shown_->mapToSource(index).row());
    }
    return rows;
}

void CollectionWindow::FixSelected() {
    work_->FixSelected(SelectedRows(), GivesHeaders(*addHeaders_, work_->Rows()));
}

bool CollectionWindow::Checks(const std::string& folder) const {
    if (work_->Folder().empty()) {
        return false;
    }
    const QFileInfo mine(FromPath(work_->Folder()));
    const QFileInfo other(FromPath(folder));
    const QString mineReal = mine.canonicalFilePath();
    const QString otherReal = other.canonicalFilePath();
    if (mineReal.isEmpty() || otherReal.isEmpty()) {
        return mine.absoluteFilePath() == other.absoluteFilePath();
    }
    return mineReal == otherReal;
}

void CollectionWindow::Bring() {
    if (isMinimized()) {
        showNormal();
    } else {
        show();
    }
    raise();
    activateWindow();
}

void CollectionWindow::showEvent(QShowEvent* event) {
    if (!placed_ && !event->spontaneous()) {
        placed_ = true;
        PlaceOverForm();
    }
    QWidget::showEvent(event);
}

// A window manager puts a new window where it likes, often in a corner of
// the screen, far from the form it was opened from.
void CollectionWindow::PlaceOverForm() {
    const QWidget* form = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
    if (form == nullptr || !form->isVisible()) {
        return;
    }
    const QRect area = form->screen()->availableGeometry();
    // The frame the window manager will give this window: as wide as the form's.
    const QSize frame = form->frameGeometry().size() - form->size();
    QRect placed(QPoint(), size() + frame);
    placed.moveCenter(form->frameGeometry().center());
    placed.moveRight(std::min(placed.right(), area.right()));
    placed.moveBottom(std::min(placed.bottom(), area.bottom()));
    placed.moveLeft(std::max(placed.left(), area.left()));
    placed.moveTop(std::max(placed.top(), area.top()));
    move(placed.topLeft());
}

// Back from another program, which may have written a checked ROM.
void CollectionWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        work_->CompareStamps();
    }
}

void CollectionWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (!DroppedPath(event->mimeData()).empty()) {
        event->acceptProposedAction();
    }
}

// A dropped file goes to the form as a chosen row's does.
void CollectionWindow::dropEvent(QDropEvent* event) {
    QString path = FromPath(DroppedPath(event->mimeData()));
    if (path.isEmpty()) {
        return;
    }
    event->acceptProposedAction();
    if (QFileInfo(path).isDir()) {
        emit CheckAsked(path);
    } else {
        emit LoadAsked(path);
    }
}

void CollectionWindow::EnableCommands() {
    const CollectionWork::Commands allowed = work_->Allowed();
    save_->setEnabled(allowed.saveFixScript);
    fixSelected_->setEnabled(allowed.fixSelected);
    fixRows_->setEnabled(allowed.fixSelected);
    target_->setEnabled(allowed.fixChoices);
    // Its tick stays for when another target is chosen.
    const bool takesHeadersOff = ProfileOf(work_->Rows().Target()).format == TargetFormat::none;
    addHeaders_->setEnabled(allowed.fixChoices && !takesHeadersOff);
    addHeaders_->setToolTip(
        takesHeadersOff ? QStringLiteral("Fix to: No header takes headers off and gives none. "
                                         "Choose another target to give headerless ROMs a header.")
                        : QString());
    trim_->setEnabled(allowed.fixChoices);
    rename_->setEnabled(allowed.fixChoices);
    organise_->setEnabled(allowed.fixChoices);
    organiseDest_->setEnabled(allowed.fixChoices);
    chooseDest_->setEnabled(allowed.fixChoices);
    unh_->setEnabled(allowed.fixChoices);
}

void CollectionWindow::ShowCount() {
    count_->setText(work_->CountText());
}

void CollectionWindow::ShowNoDatabase(const std::string& folder,
                                      const std::vector<std::string>& places) {
    waitingFolder_ = folder;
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
            "Then choose it with Choose Database below (or File, Choose Database in the main "
            "window): it is copied to the first of the places above, where this window and "
            "ombrix-run --check both find it, and this folder is checked with it. Or put it "
            "there yourself, for example:\n"
            "    mkdir -p ~/.local/share/corvalen-ombrix\n"
            "    cp nes20db.xml ~/.local/share/corvalen-ombrix/\n"
            "and choose File, Check Folder again.")
            .arg(looked));
    pages_->setCurrentIndex(0);
    chooseDatabase_->show();
    progress_->hide();
    cancel_->hide();
}

void CollectionWindow::DatabaseChosen(const std::string& databasePath) {
    if (waitingFolder_.empty()) {
        return;
    }
    std::string folder = std::exchange(waitingFolder_, std::string());
    chooseDatabase_->hide();
    Check(databasePath, folder);
}

}  // namespace ombrix
