/*
 * Drives the collection window on small ROM files written into temporary folders, and reads the
 * outcome back from its table, labels, detail pane and the files on disk. A check and a fix each
 * end with a signal, so helpers start one, wait for that signal and hand back the outcome. Widgets
 * are found by object name, and rows are counted as shown, after sorting and filtering. A fix
 * needs a finished check and an answer to its review, given by a callback or by clicking the
 * dialog. Runs that must be seen midway are held at a gated file.
 */
#include "ui/collection_window.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStringList>
#include <QTableView>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "check/check_roms.h"
#include "core/cancelling_prompts.h"
#include "gamedb/check_rom.h"
#include "gamedb/database_location.h"
#include "gamedb/read_game_database.h"
#include "script/run_script.h"
#include "script/workspace.h"
#include "tests/support/gamedb_fixture.h"
#include "tests/support/gated_files.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"
#include "tests/ui/window_test_main.h"
#include "tests/ui/without_undo.h"
#include "ui/check_table_model.h"
#include "ui/rom_detail.h"

namespace ombrix {
namespace {

using testing::FixtureRomData;
using testing::InesHeader;
using testing::RomFile;

// One ROM of each verdict the fixture can give, in name order, one in a subfolder.
struct FixtureFolder {
    testing::TempDir dir;
    // The tests count on the order the check gives these: a, b, c and d are rows 0 to 3, and the
    // file in the subfolder comes last, as row 4.
    FixtureFolder() {
        testing::WriteFileBytes(dir.File("a match.nes"),
                                RomFile(InesHeader(2, 1, 0, 1), FixtureRomData('A')));
        // The header says mapper 1, vertical, no battery. The fixture database has mapper 4,
        // horizontal, with a battery for the same data, so three fields differ.
        testing::WriteFileBytes(dir.File("b differs.nes"),
                                RomFile(InesHeader(8, 16, 1, 1), FixtureRomData('B')));
        // 40960 bytes are two PRG units of 16384 and one CHR unit of 8192, just what the header
        // says: the ROM is unknown for its content, not for a wrong size.
        testing::WriteFileBytes(
            dir.File("c unknown.nes"),
            RomFile(InesHeader(2, 1, 0, 1), testing::PatternBytes(0x1234, 40960)));
        testing::WriteFileBytes(dir.File("d text.nes"), "This is no ROM.\n");
        testing::WriteFileBytes(dir.File("not a rom.txt"), "passed over: no .nes name");
        std::filesystem::create_directory(dir.File("sub"));
        // The same data as the match, without its 16 header bytes, so the database still finds
        // game A. The extension in capitals must be accepted too.
        testing::WriteFileBytes(dir.File("sub/e headerless.NES"), FixtureRomData('A'));
    }
};

// The application font at `points` (0: as it is) while it lives, as a desktop's setting gives it.
class ApplicationFontAt {
  public:
    // The usual font is kept before the new one is set, so that it can be put back, and also when
    // `points` is 0 and nothing is changed.
    explicit ApplicationFontAt(double points) : usual_(QApplication::font()) {
        if (points > 0) {
            QFont sized = usual_;
            sized.setPointSizeF(points);
            QApplication::setFont(sized);
        }
    }
    // Runs also when a failed QVERIFY or QCOMPARE returns early from the test, so that the next
    // test does not start with this one's font size.
    ~ApplicationFontAt() { QApplication::setFont(usual_); }
    ApplicationFontAt(const ApplicationFontAt&) = delete;
    ApplicationFontAt& operator=(const ApplicationFontAt&) = delete;

  private:
    const QFont usual_;
};

QTableView* Table(CollectionWindow& window) {
    return window.findChild<QTableView*>(QStringLiteral("roms"));
}

QString Text(CollectionWindow& window, const char* name) {
    return window.findChild<QLabel*>(QString::fromLatin1(name))->text();
}

// A column of the rows as the table shows them, top to bottom.
QStringList Shown(CollectionWindow& window, int column) {
    // This is the model the view shows, after sorting and filtering: row 0 is the topmost row on
    // the screen, not the first file checked.
    QAbstractItemModel* model = Table(window)->model();
    QStringList cells;
    for (int row = 0; row < model->rowCount(); ++row) {
        cells.append(model->index(row, column).data().toString());
    }
    return cells;
}

// False when no end is signalled within a minute. A check that fails, on a broken database for
// instance, signals its end as well, so true does not mean that there are rows.
bool CheckToTheEnd(CollectionWindow& window, const std::string& folder,
                   const std::string& database = testing::GameDatabaseFixturePath()) {
    // The spy is connected before the check starts, so that its end cannot be missed. The wait
    // below counts signals that come after Check has returned.
    QSignalSpy finished(&window.Work(), &CollectionWork::Finished);
    window.Check(database, folder);
    return finished.wait(60000);
}

// Fix Selected on the selection, to its end: what it said.
QString FixToTheEnd(CollectionWindow& window) {
    QSignalSpy finished(&window.Work(), &CollectionWork::FixFinished);
    window.FixSelected();
    // The end may have been signalled while FixSelected still ran. A wait begun after that would
    // see no further signal and last the whole minute, so the list is looked at first.
    if (finished.isEmpty() && !finished.wait(60000)) {
        // A text that no caller expects: the comparison at the caller then fails and shows why.
        return QStringLiteral("(Fix Selected did not finish)");
    }
    return testing::WithoutUndo(finished.at(0).at(0).toString());
}

void SelectRows(QTableView* table, std::initializer_list<int> rows) {
    for (int row : rows) {
        // Select without Clear adds to what is selected already, so a test that wants other rows
        // has to clear the selection first. Rows widens the one cell to its whole row.
        table->selectionModel()->select(table->model()->index(row, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

// The row menu as a right-click on the shown `row` opens it; its actions by name.
QMenu* RightClick(CollectionWindow& window, int row) {
    QTableView* table = Table(window);
    // The rectangle is in the viewport's own coordinates, so the event goes to the viewport and
    // carries the same point mapped to the screen. The event is sent and not posted: it has been
    // handled when the call returns.
    const QPoint at = table->visualRect(table->model()->index(row, 0)).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, table->viewport()->mapToGlobal(at));
    QApplication::sendEvent(table->viewport(), &event);
    return window.findChild<QMenu*>(QStringLiteral("rowMenu"));
}

// The actions belong to the window, so they are found, and may be asked whether they are enabled,
// before the menu was ever opened.
QAction* MenuItem(CollectionWindow& window, const char* name) {
    return window.findChild<QAction*>(QString::fromLatin1(name));
}

// Answers the review dialog once it is up, however long the dry run before it takes.
class WhenReviewUp {
  public:
    // The review dialog is modal and keeps FixSelected from returning until it is answered.
    // Nothing after that call can click it, so the answer comes from a timer that fires in the
    // dialog's own event loop. Make this object before the fix starts, and keep it until the fix
    // has ended.
    explicit WhenReviewUp(std::function<void(QWidget* dialog)> answer)
        : answer_(std::move(answer)) {
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            if (QWidget* dialog = QApplication::activeModalWidget()) {
                // Stopped before the answer is given: an answer that lets events run would
                // otherwise be called a second time for the same dialog.
                poll_.stop();
                answered_ = true;
                answer_(dialog);
            }
        });
        poll_.start(10);
    }
    bool Answered() const { return answered_; }

  private:
    std::function<void(QWidget*)> answer_;
    QTimer poll_;
    // Tells a dialog that was answered from one that never came, where the result of the fix alone
    // might look the same.
    bool answered_ = false;
};

// The rows of a view's model as "cell | cell | ...", top to bottom.
QStringList Rows(const QAbstractItemModel& model) {
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model.columnCount(); ++column) {
            cells << model.index(row, column).data().toString();
        }
        rows << cells.join(" | ");
    }
    return rows;
}

// The EXPECT lines of a fix script's file: which ROMs it fixes.
QStringList ExpectedPaths(const std::string& script) {
    QStringList paths;
    for (const QString& line : QString::fromStdString(testing::ReadFileBytes(script))
                                   .split(QRegularExpression("[\r\n]+"))) {
        if (line.startsWith("EXPECT ")) {
            // The path may hold blanks, so it is taken from the second word up to the third from
            // the end, which leaves out the two words after it. "EXPECT /t/b1 y.nes 4E45 X" gives
            // "/t/b1 y.nes".
            paths << line.section(' ', 1, -3);
        }
    }
    return paths;
}

// Each count goes to the place its verdict has in the enum, so the order of the pairs given does
// not matter.
CheckSummary SummaryOf(std::size_t roms, std::vector<std::pair<Verdict, std::size_t>> counts) {
    CheckSummary summary;
    summary.roms = roms;
    for (auto [verdict, count] : counts) {
        summary.verdicts[static_cast<std::size_t>(verdict)] = count;
    }
    return summary;
}

}  // namespace

}  // namespace ombrix

// Lets QTest's data tables hold a CheckSummary. The macro must stand outside every namespace and
// before the first use of the type in a column, which is why the namespace is closed above and
// opened again below.
Q_DECLARE_METATYPE(ombrix::CheckSummary)

namespace ombrix {

// Qt Test runs the private slots as tests in the order they are declared. A slot ending in _data
// is no test: it fills the table for the slot of the same name, which then runs once per row. The
// class is declared in a .cpp file, so the moc output is included at the end.
class CollectionWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void countLineNamesEveryVerdictSomeRomHas_data();
    void countLineNamesEveryVerdictSomeRomHas();
    void checksAFolderIntoRowsInTheChecksOrder();
    void theWindowKeepsItsSizeAsTheCountGrows();
    void everyColumnIsInViewAtEveryFontSize_data();
    void everyColumnIsInViewAtEveryFontSize();
    void theFilterShowsOnlyItsRows_data();
    void theFilterShowsOnlyItsRows();
    void sortsByEveryColumn_data();
    void sortsByEveryColumn();
    void rowsThatTieInTheSortedColumnGoByTheirPath_data();
    void rowsThatTieInTheSortedColumnGoByTheirPath();
    void tabGoesThroughTheControlsInTheOrderTheyAreRead_data();
    void tabGoesThroughTheControlsInTheOrderTheyAreRead();
    void cancelStopsTheCheckWithTheRowsBeforeIt();
    void withoutADatabaseSaysWhereItLookedAndHowToGetOne();
    void aBrokenDatabaseIsSaidNotShownAsAnEmptyTable();
    void enterOnARowAsksToLoadThatRom();
    void copiesTheSelectedRowsAsTheyAreShown_data();
    void copiesTheSelectedRowsAsTheyAreShown();
    void theRowMenuLoadsOpensItsFolderAndFixesTheSelection();
    void theRowMenusFixWaitsAsFixSelectedDoes();
    void theDetailPaneShowsTheHeaderAndWhatTheFixWouldWrite();
    void theDetailPaneComparesEveryFieldWithWhatTheFixWrites();
    void aRomReachedThroughALinkShowsTheHeaderItWouldGet();
    void theDetailPaneIsFixedPitchAtTheUsersSizeAndItsTableFits_data();
    void theDetailPaneIsFixedPitchAtTheUsersSizeAndItsTableFits();
    void theDetailPaneRunsTheEntriesOfANameWithACommaAsAScriptReadsThem();
    void theSavedFixScriptFixesTheRomsThatDiffer();
    void savesTheFixScriptOfTheRowsTheUserChooses_data();
    void savesTheFixScriptOfTheRowsTheUserChooses();
    void aFixScriptOfManyPartsIsSaidInOneLine();
    void aFixScriptBesideAnOlderOnesPartsIsNotWritten();
    void fixSelectedWritesOnlyWhatItShowedAndChecksAgain_data();
    void fixSelectedWritesOnlyWhatItShowedAndChecksAgain();
    void fixSelectedsDialogShowsTheChangesAndCancelWritesNothing();
    void theReviewIsATableOfWhatChangesInEachRom_data();
    void theReviewIsATableOfWhatChangesInEachRom();
    void afterARecheckThePaneStaysOnTheRomTheUserChose_data();
    void afterARecheckThePaneStaysOnTheRomTheUserChose();
    void cancelStopsTheFixAfterTheRomInHand();
    void theFormatChosenAndTheHeaderOptInMakeTheFix();
    void fixToNoHeaderTakesHeadersOffAndMatchesRomsWithoutOne();
    void underNoHeaderTheHeaderOptInIsOffAndKeptForAnotherTarget();
    void noHeaderChosenAfterTheCheckForeseesANameTooLongForTheNewFile();
    void underNoHeaderATrimCutsTheBytesThatKeptTheHeaderOn();
    void theRenameBoxesNameTheRowsAndFixSelectedRenames_data();
    void theRenameBoxesNameTheRowsAndFixSelectedRenames();
    void sortingIntoAFolderNotThereIsSaid();
    void aTrimUnderKeepIsSaidInTheRowAndThePane();
    void backInTheWindowTheRowsOfFilesChangedMeanwhileAreCheckedAgain();
};

void CollectionWindowTest::countLineNamesEveryVerdictSomeRomHas_data() {
    QTest::addColumn<CheckSummary>("summary");
    QTest::addColumn<QString>("line");
    // The three counts add up to 3127. From a thousand on, the digits are grouped by commas, and a
    // count other than one takes the plural: "1,607 differ", where a single ROM "differs".
    QTest::newRow("thousands grouped, empty verdicts left out")
        << SummaryOf(3127,
                     {{Verdict::match, 1040}, {Verdict::differs, 1607}, {Verdict::unknown, 480}})
        << "3,127 ROMs: 1,040 match, 1,607 differ, 480 unknown";
    // Given backwards, so that the order of the line can only come from the verdicts themselves.
    QTest::newRow("one of each, in the verdicts' order")
        << SummaryOf(6, {{Verdict::error, 1},
                         {Verdict::ambiguous, 1},
                         {Verdict::headerless, 1},
                         {Verdict::unknown, 1},
                         {Verdict::differs, 1},
                         {Verdict::match, 1}})
        << "6 ROMs: 1 match, 1 differs, 1 unknown, 1 headerless, 1 ambiguous, 1 error";
    QTest::newRow("a million errors")
        << SummaryOf(1000000, {{Verdict::error, 1000000}}) << "1,000,000 ROMs: 1,000,000 errors";
    QTest::newRow("one ROM") << SummaryOf(1, {{Verdict::match, 1}}) << "1 ROM: 1 match";
    // With no verdict to name, the colon goes too.
    QTest::newRow("none") << SummaryOf(0, {}) << "0 ROMs";
}

void CollectionWindowTest::countLineNamesEveryVerdictSomeRomHas() {
    QFETCH(CheckSummary, summary);
    QFETCH(QString, line);
    QCOMPARE(CountLine(summary), line);
}

// The plain run that the other tests build on: five rows in the order the check went, each column
// read on its own, and the controls of a running check gone at the end.
void CollectionWindowTest::checksAFolderIntoRowsInTheChecksOrder() {
    FixtureFolder folder;
    CollectionWindow window;
    QVERIFY(CheckToTheEnd(window, folder.dir.path()));
    // The text file without a ROM's extension has no row, and the file in the subfolder comes
    // after the folder's own files.
    QCOMPARE(Shown(window, CheckTableModel::file),
             (QStringList{"a match.nes", "b differs.nes", "c unknown.nes", "d text.nes",
                          "e headerless.NES"}));
    QCOMPARE(Shown(window, CheckTableModel::verdict),
             (QStringList{"match", "differs", "unknown", "error", "headerless"}));
    // The checked folder's own files have no folder to show.
    QCOMPARE(Shown(window, CheckTableModel::folder), (QStringList{"", "", "", "", "sub"}));
    QStringList games = Shown(window, CheckTableModel::game);
    QVERIFY(games[0].startsWith("Fixture A"));
    QVERIFY(games[1].startsWith("Fixture B"));
    QVERIFY(games[2].isEmpty());
    QStringList differs = Shown(window, CheckTableModel::differs);
    QVERIFY(differs[0].isEmpty());
    // The header's value stands before the arrow, the database's after it: "mapper 1->4".
    QVERIFY2(differs[1].contains("mapper 1->"), qPrintable(differs[1]));
    // The reason an error has is its note.
    QVERIFY(!Shown(window, CheckTableModel::notes)[3].isEmpty());
    // The text file with a .nes name counts as a ROM here, as an error; "not a rom.txt" is not
    // counted at all.
    QCOMPARE(Text(window, "count"),
             QString("5 ROMs: 1 match, 1 differs, 1 unknown, 1 headerless, 1 error"));
    // The window is not shown in this test, so isVisible would be false for every widget.
    // isVisibleTo asks whether the widget would be seen if the window were.
    QVERIFY(!window.findChild<QProgressBar*>()->isVisibleTo(&window));
    QVERIFY(!window.findChild<QPushButton*>(QStringLiteral("cancel"))->isVisibleTo(&window));
}

// The count line grows as rows come; the window the user placed stays as it is.
void CollectionWindowTest::theWindowKeepsItsSizeAsTheCountGrows() {
    FixtureFolder folder;
    CollectionWindow window;
    window.show();
    // The size is taken only once the window is on the screen, as it may still change until then.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QSize size = window.size();
    QVERIFY(CheckToTheEnd(window, folder.dir.path()));
    QApplication::processEvents();
    auto* count = window.findChild<QLabel*>(QStringLiteral("count"));
    // Makes sure that the long line is there before its room is measured: with a short one the
    // checks below would prove little.
    QVERIFY2(count->text().contains("headerless"), qPrintable(count->text()));
    QCOMPARE(window.size(), size);
    // The label either has the line whole in its width or is at least two lines high, so that it
    // can wrap. Less than both would cut the text off.
    QVERIFY2(count->width() >= count->fontMetrics().horizontalAdvance(count->text()) ||
                 count->height() >= 2 * count->fontMetrics().lineSpacing(),
             qPrintable(count->text()));
}

void CollectionWindowTest::everyColumnIsInViewAtEveryFontSize_data() {
    QTest::addColumn<double>("points");
    // 0 leaves the application's font as it is.
    QTest::newRow("the default font") << 0.0;
    for (double points : {12.0, 14.0, 18.0, 24.0, 32.0}) {
        QTest::newRow(qPrintable(QString("%1 pt").arg(points))) << points;
    }
}

// The columns fit the table without scrolling sideways, the notes too,
// whether the window is as wide as it is drawn or as the screen lets it be.
void CollectionWindowTest::everyColumnIsInViewAtEveryFontSize() {
    QFETCH(double, points);
    // Set before the window is made, so that the window is laid out with this font from the start.
    const ApplicationFontAt sized(points);
    // Rows enough for the vertical scroll bar, which takes its width from the columns'.
    testing::TempDir dir;
    // None of these is a ROM, so each row also has a reason in its Notes column, the one that
    // would be pushed out of view first.
    for (int i = 0; i < 300; ++i) {
        testing::WriteFileBytes(dir.File(std::to_string(i) + ".nes"), "This is no ROM.\n");
    }
    CollectionWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(CheckToTheEnd(window, dir.path()));
    QTableView* table = Table(window);
    // The view lays itself out in events it posts to itself: wait for them,
    // not for one pass of the event loop.
    QTRY_VERIFY(table->verticalScrollBar()->isVisible());
    // A maximum of 0 means that nothing lies beyond the table's side. Any other value is the
    // number of pixels that could be scrolled to.
    QTRY_VERIFY2(table->horizontalScrollBar()->maximum() == 0,
                 qPrintable(QString("%1 px beside a table %2 px wide")
                                .arg(table->horizontalScrollBar()->maximum())
                                .arg(table->viewport()->width())));
    QHeaderView* header = table->horizontalHeader();
    QString sizes;
    // Collected for the failure message, so that a failure shows which column took the room.
    for (int i = 0; i < header->count(); ++i) {
        sizes += QString(" %1").arg(header->sectionSize(i));
    }
    // No sideways scrolling could also be had by squeezing the last column to nothing, so Notes
    // must still be as wide as its header asks.
    QVERIFY2(header->sectionSize(CheckTableModel::notes) >=
                 header->sectionSizeHint(CheckTableModel::notes),
             qPrintable(QString("sections%1 in %2; Notes wants %3")
                            .arg(sizes)
                            .arg(table->viewport()->width())
                            .arg(header->sectionSizeHint(CheckTableModel::notes))));
}

void CollectionWindowTest::theFilterShowsOnlyItsRows_data() {
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("files");
    const QString all = "All ROMs";
    // The rows stand in the check's order: the file in the subfolder comes after "f
    // ambiguous.nes", though its own name sorts before it.
    QTest::newRow("all") << all << ""
                         << QStringList{"a match.nes", "b differs.nes",   "c unknown.nes",
                                        "d text.nes",  "f ambiguous.nes", "e headerless.NES"};
    QTest::newRow("match") << "Match the database"
                           << "" << QStringList{"a match.nes"};
    QTest::newRow("differ") << "Differ from the database"
                            << "" << QStringList{"b differs.nes"};
    // An ambiguous ROM has a filter of its own.
    QTest::newRow("unknown") << "Unknown to the database"
                             << "" << QStringList{"c unknown.nes"};
    QTest::newRow("headerless") << "Headerless"
                                << "" << QStringList{"e headerless.NES"};
    QTest::newRow("ambiguous") << "Ambiguous in the database"
                               << "" << QStringList{"f ambiguous.nes"};
    QTest::newRow("errors") << "Errors"
                            << "" << QStringList{"d text.nes"};
    QTest::newRow("a file name, its case ignored") << all << "MATCH" << QStringList{"a match.nes"};
    // Game A's data with a header and without.
    QTest::newRow("a game name") << all << "nrom" << QStringList{"a match.nes", "e headerless.NES"};
    // "Battery" stands in the name of game B and "differs" in the file's name: each word may be
    // found in either, and every word must be found.
    QTest::newRow("words in any order, in the file name or the game name")
        << all << "Battery differs" << QStringList{"b differs.nes"};
    // "mmc3" is found for game B and "match" for another file. A row must hold both words, so none
    // is left.
    QTest::newRow("a word found nowhere") << all << "mmc3 match" << QStringList{};
    // Every path holds the temporary folder's name: it is not searched, nor is "sub".
    QTest::newRow("the folders are not searched") << all << "ombrix" << QStringList{};
    // The text is split at runs of blanks into "nrom" and "a". An empty word between the blanks
    // must not count as one that is looked for.
    QTest::newRow("blanks around the words")
        << all << "  nrom   a  " << QStringList{"a match.nes", "e headerless.NES"};
    QTest::newRow("the search within the filter") << "Headerless"
                                                  << "nrom" << QStringList{"e headerless.NES"};
    QTest::newRow("the filter within the search") << "Differ from the database"
                                                  << "nrom" << QStringList{};
}

// A folder with a ROM of every verdict: each filter, with what is typed in
// the search, shows exactly its rows.
void CollectionWindowTest::theFilterShowsOnlyItsRows() {
    QFETCH(QString, choice);
    QFETCH(QString, search);
    QFETCH(QStringList, files);
    FixtureFolder folder;
    testing::WriteFileBytes(folder.dir.File("f ambiguous.nes"),
                            RomFile(InesHeader(2, 1, 0, 1), FixtureRomData('T')));
    // The database gets a folder of its own, outside the one that is checked.
    testing::TempDir databaseDir;
    const std::string database = databaseDir.File("nes20db.xml");
    // With this database the data T belongs to two games, which makes "f ambiguous.nes" ambiguous.
    testing::WriteFileBytes(database, testing::GameDatabaseFixtureWithTwinOf('T'));
    CollectionWindow window;
    QVERIFY(CheckToTheEnd(window, folder.dir.path(), database));
    auto* filter = window.findChild<QComboBox*>(QStringLiteral("filter"));
    const int index = filter->findText(choice);
    // A caption that is not in the box gives -1. Setting that index would choose nothing, and the
    // test would go on with a filter it did not mean.
    QVERIFY(index >= 0);
    // Through another choice first, so that each row's filter is set anew.
    filter->setCurrentIndex((index + 1) % filter->count());
    filter->setCurrentIndex(index);
    auto* box = window.findChild<QLineEdit*>(QStringLiteral("search"));
    // Typed key by key, as a user does, so the rows are filtered anew after each letter and must
    // be right at the last one.
    QTest::keyClicks(box, search);
    QCOMPARE(Shown(window, CheckTableModel::file), files);
    // Each row of the filter is its verdict's.
    if (choice != "All ROMs") {
        // Four letters are as much as the captions share with the verdict words: "differs" is not
        // the start of "Differ from the database", but "diff" is. When the search leaves no row
        // the loop has nothing to check; the list of files above covers that.
        for (const QString& verdict : Shown(window, CheckTableModel::verdict)) {
            QVERIFY2(choice.startsWith(verdict.left(4), Qt::CaseInsensitive), qPrintable(verdict));
        }
    }
    // The count is of the whole check, whatever is shown.
    QCOMPARE(Text(window, "count"),
             QString("6 ROMs: 1 match, 1 differs, 1 unknown, 1 headerless, 1 ambiguous, 1 error"));
    // Emptied, the search shows the filter's rows again.
    box->clear();
    // The folder holds one ROM of each of the six verdicts, so each filter but "All ROMs" leaves a
    // single row.
    QCOMPARE(Shown(window, CheckTableModel::file).size(), choice == "All ROMs" ? 6 : qsizetype{1});
}

void CollectionWindowTest::sortsByEveryColumn_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<Qt::SortOrder>("order");
    QTest::addColumn<QStringList>("files");
    QTest::newRow("file, descending")
        << int{CheckTableModel::file} << Qt::DescendingOrder
        << QStringList{"e headerless.NES", "d text.nes", "c unknown.nes", "b differs.nes",
                       "a match.nes"};
    // The verdicts sort as words: differs, error, headerless, match, unknown. That is not the
    // order in which the count line names them.
    QTest::newRow("verdict") << int{CheckTableModel::verdict} << Qt::AscendingOrder
                             << QStringList{"b differs.nes", "d text.nes", "e headerless.NES",
                                            "a match.nes", "c unknown.nes"};
    // The rows from here on give no list of files, since several of their cells are alike or
    // empty. For them the order of the cells alone is compared.
    QTest::newRow("what differs, descending")
        << int{CheckTableModel::differs} << Qt::DescendingOrder;
    QTest::newRow("game") << int{CheckTableModel::game} << Qt::AscendingOrder;
    QTest::newRow("notes") << int{CheckTableModel::notes} << Qt::AscendingOrder;
}

void CollectionWindowTest::rowsThatTieInTheSortedColumnGoByTheirPath_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<Qt::SortOrder>("order");
    QTest::addColumn<QStringList>("paths");
    // Three files are errors here. They go by the whole path, so "sub/a text.nes" comes last of
    // them; by file name alone it would be first.
    QTest::newRow("verdict") << int{CheckTableModel::verdict} << Qt::AscendingOrder
                             << QStringList{"b differs.nes",  "d text.nes",           "f text.nes",
                                            "sub/a text.nes", "sub/e headerless.NES", "a match.nes",
                                            "c unknown.nes"};
    // The verdicts go backwards, the paths of a verdict still forwards.
    QTest::newRow("verdict, descending")
        << int{CheckTableModel::verdict} << Qt::DescendingOrder
        << QStringList{"c unknown.nes", "a match.nes",    "sub/e headerless.NES", "d text.nes",
                       "f text.nes",    "sub/a text.nes", "b differs.nes"};
    // Files of the checked folder itself have an empty folder cell, which sorts before "sub".
    QTest::newRow("folder") << int{CheckTableModel::folder} << Qt::AscendingOrder
                            << QStringList{"a match.nes",         "b differs.nes", "c unknown.nes",
                                           "d text.nes",          "f text.nes",    "sub/a text.nes",
                                           "sub/e headerless.NES"};
    // Now "sub" comes first, yet within each folder the names still run forwards.
    QTest::newRow("folder, descending")
        << int{CheckTableModel::folder} << Qt::DescendingOrder
        << QStringList{"sub/a text.nes", "sub/e headerless.NES", "a match.nes", "b differs.nes",
                       "c unknown.nes",  "d text.nes",           "f text.nes"};
    // No game first, then game A's two ROMs.
    QTest::newRow("game") << int{CheckTableModel::game} << Qt::AscendingOrder
                          << QStringList{"c unknown.nes",  "d text.nes",  "f text.nes",
                                         "sub/a text.nes", "a match.nes", "sub/e headerless.NES",
                                         "b differs.nes"};
}

// Sorted by the file names backwards first, so that a sort that keeps the
// order it finds leaves the ties backwards too.
void CollectionWindowTest::rowsThatTieInTheSortedColumnGoByTheirPath() {
    QFETCH(int, column);
    QFETCH(Qt::SortOrder, order);
    QFETCH(QStringList, paths);
    FixtureFolder folder;
    testing::WriteFileBytes(folder.dir.File("f text.nes"), "No ROM either.\n");
    testing::WriteFileBytes(folder.dir.File("sub/a text.nes"), "Nor this.\n");
    CollectionWindow window;
    QVERIFY(CheckToTheEnd(window, folder.dir.path()));
    QTableView* table = Table(window);
    table->sortByColumn(CheckTableModel::file, Qt::DescendingOrder);
    table->sortByColumn(column, order);
    QStringList shown;
    for (int row = 0; row < table->model()->rowCount(); ++row) {
        // The table shows the path in two columns. They are put together again here, so that two
        // files of the same name in different folders could be told apart.
        const QString within =
            table->model()->index(row, CheckTableModel::folder).data().toString();
        const QString file = table->model()->index(row, CheckTableModel::file).data().toString();
        shown << (within.isEmpty() ? file : within + "/" + file);
    }
    QCOMPARE(shown, paths);
}

// Clicking a column's header sorts the rows by it.
void CollectionWindowTest::sortsByEveryColumn() {
    QFETCH(int, column);
    QFETCH(Qt::SortOrder, order);
    FixtureFolder folder;
    CollectionWindow window;
    QVERIFY(CheckToTheEnd(window, folder.dir.path()));
    Table(window)->sortByColumn(column, order);
    QStringList cells = Shown(window, column);
    // The expected order comes from the column's own cells, sorted without regard to case. Equal
    // cells may stand in either order here; the test of ties looks at those.
    QStringList sorted = cells;
    sorted.sort(Qt::CaseInsensitive);
    if (order == Qt::DescendingOrder) {
        std::reverse(sorted.begin(), sorted.end());
    }
    QCOMPARE(cells, sorted);
    // For these two rows of data the cells leave no doubt about which file stands where, so the
    // files are compared as well.
    if (QTest::currentDataTag() == QByteArray("file, descending") ||
        QTest::currentDataTag() == QByteArray("verdict")) {
        // Fetched only inside this branch, because the other rows of the data table have no value
        // in this column.
        QFETCH(QStringList, files);
        QCOMPARE(Shown(window, CheckTableModel::file), files);
    }
}

void CollectionWindowTest::tabGoesThroughTheControlsInTheOrderTheyAreRead_data() {
    QTest::addColumn<bool>("fixing");
    QTest::addColumn<QStringList>("stops");
    // The two lists name the controls by object name, in the order in which Tab must reach them.
    QTest::newRow("checked") << false << QStringList{"filter",        "search",       "target",
                                                     "addHeaders",    "trim",         "rename",
                                                     "organise",      "organiseDest", "chooseDest",
                                                     "unh",           "roms",         "detail",
                                                     "saveFixScript", "fixSelected"};
    // Only what may be used meanwhile: the fix's choices and commands wait for it.
    QTest::newRow("while a fix writes")
        << true << QStringList{"filter", "search", "roms", "detail", "cancel"};
}

// From the filter on, Tab visits each control once, top to bottom and left
// to right, and comes back to the filter; Shift+Tab goes the same way back.
void CollectionWindowTest::tabGoesThroughTheControlsInTheOrderTheyAreRead() {
    QFETCH(bool, fixing);
    QFETCH(QStringList, stops);
    testing::TempDir dir;
    std::vector<std::string> paths;
    // Two ROMs that both need a fix: the fix can finish the first and then be held at the second.
    for (int i = 0; i < 2; ++i) {
        paths.push_back(dir.File("b" + std::to_string(i) + ".nes"));
        testing::WriteFileBytes(paths.back(),
                                RomFile(InesHeader(8, 16, 1, 1), FixtureRomData('B')));
    }
    testing::GatedFiles files(paths[1]);
    auto release = qScopeGuard([&] { files.Release(); });
    CollectionWindow window;
    QVERIFY(CheckToTheEnd(window, dir.path()));
    QSignalSpy fixed(&window.Work(), &CollectionWork::FixFinished);
    // In the other row of data no fix is started, and the gated files are not used at all.
    if (fixing) {
        SelectRows(Table(window), {0, 1});
        window.Work().SetFixFiles(&files);
        // Stands in for the review dialog, which would otherwise open and wait for a click that
        // does not come.
        window.SetReview([](const FixReview&) { return true; });
        window.FixSelected();
        // Waits for the fix to reach the gated file, or to end without reaching it. The second
        // condition spares the full minute when something went wrong, and the next line then
        // fails.
        QTRY_VERIFY_WITH_TIMEOUT(files.Waiting() || !fixed.isEmpty(), 60000);
        QVERIFY(fixed.isEmpty());
    }
    window.show();
    // Keys go to the widget that has the focus, and the application has one only while a window of
    // its own is active.
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.findChild<QWidget*>(QStringLiteral("filter"))->setFocus();
    // The two pairs are copied into `order`, so the list may be turned round for the way back
    // without changing `stops`.
    for (auto [key, order] : {std::pair{Qt::Key_Tab, stops}, std::pair{Qt::Key_Backtab, stops}}) {
        if (key == Qt::Key_Backtab) {
            // The first stop stays where it is, since both rounds begin at the filter: filter,
            // search, roms, detail, cancel becomes filter, cancel, detail, roms, search.
            std::reverse(order.begin() + 1, order.end());
        }
        // The list begins with the widget that has the focus already. With five stops the loop
        // presses the key five times and ends with six names, the first one twice.
        QStringList visited{QApplication::focusWidget()->objectName()};
        // One round and a step: the chain must come back to where it began.
        while (visited.size() <= order.size()) {
            QTest::keyClick(QApplication::focusWidget(), key);
            visited << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(visited, order + QStringList{order.first()});
    }
    // Released before the wait, which would otherwise last its whole minute with the fix still
    // held at the second file.
    files.Release();
    QVERIFY(!fixing || !fixed.isEmpty() || fixed.wait(60000));
}

// Cancel with the check held at its thousandth file, one in hand in each of
// its threads: it begins no further file, and the rows it shows are the
// files before those and those, in order.
void CollectionWindowTest::cancelStopsTheCheckWithTheRowsBeforeIt() {
    testing::TempDir dir;
    // Far more files follow the thousandth than there are threads, so a check that ignored Cancel
    // would show many more rows than are allowed below.
    const int files = 3000;
    const int before = 1000;
    for (int i = 0; i < files; ++i) {
        char name[32];
        // Padded with zeros to five digits, so that the order of the names is the order of the
        // numbers: "00999.nes" comes before "01000.nes".
        std::snprintf(name, sizeof name, "%05d.nes", i);
        testing::WriteFileBytes(dir.File(name), "This is no ROM.\n");
    }
    // Opens of 01000.nes and of all later files wait. Files 0 to 999 are checked freely, and so is
    // the database read.
    testing::GatedFiles held(testing::NumberedRomsFrom(before));
    CollectionWindow window;
    // Set before the check begins, so that the check's opens go through the gate.
    window.Work().SetCheckFiles(&held);
    // Before the window goes, which waits for the check.
    auto release = qScopeGuard([&] { held.Release(); });
    QSignalSpy finished(&window.Work(), &CollectionWork::Finished);
    window.Check(testing::GameDatabaseFixturePath(), dir.path());
    // The rows appear while the check is still running. That exactly 1000 are there means that the
    // files in front of the gate are done and none behind it is.
    QTRY_COMPARE_WITH_TIMEOUT(Shown(window, CheckTableModel::file).size(), before, 60000);
    QVERIFY(held.Waiting());
    QVERIFY(window.findChild<QPushButton*>(QStringLiteral("cancel"))->isEnabled());
    // Cancel must come before the release. The other way round, the threads could take further
    // files before the click was handled.
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("cancel")), Qt::LeftButton);
    held.Release();
    QVERIFY(finished.wait(60000));
    QStringList shown = Shown(window, CheckTableModel::file);
    // Each thread may have had one file in hand at the gate, and those are still finished. With 8
    // threads there may be 1000 to 1008 rows. hardware_concurrency may return 0 when it does not
    // know, hence the 1.
    const auto threads = static_cast<qsizetype>(std::max(1u, std::thread::hardware_concurrency()));
    QVERIFY2(shown.size() >= before && shown.size() <= before + threads,
             qPrintable(QString("%1 rows, %2 threads").arg(shown.size()).arg(threads)));
    // Row i must be file i: a file finished out of turn by another thread must leave no gap and no
    // row in the wrong place.
    for (int i = 0; i < shown.size(); ++i) {
        QCOMPARE(shown[i], QString::asprintf("%05d.nes", i));
    }
    QVERIFY2(Text(window, "count").endsWith("(cancelled: the rest are not checked)"),
             qPrintable(Text(window, "count")));
    // Files written this second are read again by a look at the stamps; the
    // rows checked again are still not all the folder's.
    QSignalSpy compared(&window.Work(), &CollectionWork::StampsCompared);
    // The look at the stamps runs in the background and ends with a signal, as the check does.
    window.Work().CompareStamps();
    QVERIFY(compared.wait(60000));
    QVERIFY2(Text(window, "count").endsWith("(cancelled: the rest are not checked)"),
             qPrintable(Text(window, "count")));
}

void CollectionWindowTest::withoutADatabaseSaysWhereItLookedAndHowToGetOne() {
    CollectionWindow window;
    // The places are worked out from three made-up folders, so the message does not depend on the
    // home folder of the machine that runs the test.
    std::vector<std::string> places = DatabasePlaces("/data home", "/home/ann", "/usr/bin");
    window.ShowNoDatabase("/roms", places);
    QString message = Text(window, "message");
    for (const std::string& place : places) {
        QVERIFY2(message.contains(QString::fromStdString(place)), qPrintable(message));
    }
    QVERIFY(message.contains("\"NES 2.0 XML Database\" (topic 19940)"));
    QVERIFY(message.contains("cp nes20db.xml ~/.local/share/corvalen-ombrix/"));
    // The window has one stack of pages, and the message takes the place of the table instead of
    // standing beside an empty one.
    auto* pages = window.findChild<QStackedWidget*>();
    QCOMPARE(pages->currentWidget(), window.findChild<QWidget*>(QStringLiteral("messagePage")));
    QVERIFY(!window.findChild<QPushButton*>(QStringLiteral("cancel"))->isVisibleTo(&window));
    auto* choose = window.findChild<QPushButton*>(QStringLiteral("chooseDatabase"));
    QVERIFY(choose->isVisibleTo(&window));
    // The window tells of the click with a signal, and the test looks no further than that: one
    // click, one signal.
    QSignalSpy asked(&window, &CollectionWindow::DatabaseAsked);
    choose->click();
    QCOMPARE(asked.count(), 1);
}

void CollectionWindowTest::aBrokenDatabaseIsSaidNotShownAsAnEmptyTable() {
    FixtureFolder folder;
    testing::TempDir dir;
    // XML that breaks off inside a game, so that reading it has to fail.
    testing::WriteFileBytes(dir.File("nes20db.xml"), "<nes20db><game>");
    CollectionWindow window;
    // The failed check also signals its end, so this is true. Whether it failed shows in the
    // message and the page below.
    QVERIFY(CheckToTheEnd(window, folder.dir.path(), dir.File("nes20db.xml")));
    QString message = Text(window, "message");
    QVERIFY2(message.startsWith("The folder could not be checked: ") &&
                 message.contains(QString::fromStdString(dir.File("nes20db.xml"))),
             qPrintable(message));
    // No row could be made, and an empty table would look like a folder without ROMs.
    QCOMPARE(window.findChild<QStackedWidget*>()->currentWidget(),
             window.findChild<QWidget*>(QStringLiteral("messagePage")));
    // The offer to choose a database belongs to the message that none was found; here one was
    // found and could not be read.
    QVERIFY(
        !window.findChild<QPushButton*>(QStringLiteral("chooseDatabase"))->isVisibleTo(&window));
}

// Sorted, so that the row shown is not the row of the model.
void CollectionWindowTest::enterOnARowAsksToLoadThatRom() {
    FixtureFolder folder;
    CollectionWindow window;
    QVERIFY(CheckToTheEnd(window, folder.dir.path()));
    QSignalSpy asked(&window, &CollectionWindow::LoadAsked);
    QTableView* table = Table(window);
    table->sortByColumn(CheckTableModel::file, Qt::DescendingOrder);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    table->setFocus();
    // Sorted backwards, the rows are e, d, c, b, a: row 1 is "d text.nes". In the order of the
    // check, row 1 is "b differs.nes", which is what a mix-up of the two would load.
    table->setCurrentIndex(table->model()->index(1, 0));
    QTest::keyClick(table, Qt::Key_Return);
    QCOMPARE(asked.count(), 1);
    QCOMPARE(asked.at(0).at(0).toString(), QString::fromStdString(folder.dir.File("d text.nes")));
}

void CollectionWindowTest::copiesTheSelectedRowsAsTheyAreShown_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<QStringList>("lines");
    // Six cells and five tabs: file, folder, verdict, game, what differs, notes. Empty cells keep
    // their tabs, or the later columns would move to the left when pasted.
    const QString match = "a match.nes\t\tmatch\tFixture A - NROM vertical\t\t";
    const QString tab =
        "b tab.nes\tsub\terror\t\t\tnot an iNES file: it does not start with "
        "\"NES\" and 1A";
    // Each line break character becomes one blank: the line feed after "c" gives one, the carriage
    // return and line feed after "line" give two.
    const QString lines =
        "c line  break.nes\tsub\terror\t\t\tnot an iNES file: it does not "
        "start with \"NES\" and 1A";
    // Sorted by file name, descending: c, b, a.
    QTest::newRow("Ctrl+C, one row") << "ctrl+c" << QList<int>{2} << QStringList{match};
    // Row 2 is clicked before row 0, and the lines still come in the order of the table.
    QTest::newRow("Ctrl+C, top to bottom whatever the order of the clicks")
        << "ctrl+c" << QList<int>{2, 0} << QStringList{lines, match};
    QTest::newRow("Copy Row, a tab and line breaks in names as blanks")
        << "copyRow" << QList<int>{0, 1} << QStringList{lines, tab};
    // Whole, as the check found them.
    QTest::newRow("Copy Path") << "copyPath" << QList<int>{2, 0}
                               << QStringList{"sub/c\nline\r\nbreak.nes", "a match.nes"};
}

// Pasted into a spreadsheet, each row is a line and each column a cell.
void CollectionWindowTest::copiesTheSelectedRowsAsTheyAreShown() {
    QFETCH(QString, how);
    QFETCH(QList<int>, rows);
    QFETCH(QStringList, lines);
    testing::TempDir dir;
    testing::WriteFileBytes(dir.File("a match.nes"),
                            RomFile(InesHeader(2, 1, 0, 1), FixtureRomData('A')));
    std::filesystem::create_directory(dir.File("sub"));
    testing::WriteFileBytes(dir.File("sub/b\ttab.nes"), "This is no ROM.\n");
    testing::WriteFileBytes(dir.File("sub/c\nline\r\nbreak.nes"), "This is no ROM.\n");
    CollectionWindow window;
    QVERIFY(CheckToTheEnd(window, dir.path()));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTableView* table = Table(window);
    table->sortByColumn(CheckTableModel::file, Qt::DescendingOrder);
    table->setFocus();
    for (int row : rows) {
        table->selectionModel()->select(table->model()->index(row, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Something else is put on the clipboard first. A copy that did nothing would otherwise pass
    // on the text an earlier row of data left there.
    QGuiApplication::clipboard()->setText("what was there");
    if (how == "ctrl+c") {
        QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
    } else {
        // The click lands on a row that is selected already and must leave the other selected rows
        // selected, since all of them are to be copied.
        QVERIFY(RightClick(window, rows.first()) != nullptr);
        MenuItem(window, qPrintable(how))->trigger();
    }
    if (how == "copyPath") {
        for (QString& line : lines) {
            // The data table cannot know the temporary folder, so it is put in front here: a
            // copied path is the whole path, not the one below the checked folder.
            line = QString::fromStdString(dir.File("")) + line;
        }
    }
    // Lines are parted by a line feed, with none after the last.
    QCOMPARE(QGuiApplication::clipboard()->text(), lines.join('\n'));
}

// The menu's row, not the view's row of that number: the table is sorted.
// Load in Form and Open Containing Folder take the row clicked; Fix, the selection.
void CollectionWindowTest::theRowMenuLoadsOpensItsFolderAndFixesTheSelection() {
    FixtureFolder folder;
    CollectionWindow window;
    QVERIFY(CheckToTheEnd(window, folder.dir.path()));
    QTableView* table = Table(window);
    // The rows are now e, d, c, b, a from top to bottom, with "e headerless.NES" from the
    // subfolder in row 0.
    table->sortByColumn(CheckTableModel::file, Qt::DescendingOrder);
    QList<QUrl> opened;
    bool opens = true;
    // Takes the place of the desktop's file manager. It notes what it was asked to open, and its
    // answer says whether that worked, so the failure can be tried as well.
    window.SetFolderOpener([&](const QUrl& url) {
        opened << url;
        return opens;
    });
    QSignalSpy asked(&window, &CollectionWindow::LoadAsked);
    QMenu* menu = RightClick(window, 0);
    QVERIFY(menu != nullptr && menu->isVisible());
    MenuItem(window, "loadInForm")->trigger();
    QCOMPARE(asked.count(), 1);
    QCOMPARE(asked.at(0).at(0).toString(),
             QString::fromStdString(folder.dir.File("sub/e headerless.NES")));
    RightClick(window, 0);
    MenuItem(window, "openFolder")->trigger();
    QCOMPARE(opened,
             QList<QUrl>{QUrl::fromLocalFile(QString::fromStdString(folder.dir.File("sub")))});
    // From here on the opener says no, and the window must tell the user so in the line beside the
    // buttons.
    opens = false;
    RightClick(window, 1);
    MenuItem(window, "openFolder")->trigger();
    QCOMPARE(opened.size(), 2);
    // Row 1, "d text.nes", lies in the checked folder itself, so that folder is opened and not
    // "sub".
    QCOMPARE(opened.at(1), QUrl::fromLocalFile(QString::fromStdString(folder.dir.path())));
    QCOMPARE(Text(window, "saved"),
             "The folder could not be opened: " + QString::fromStdString(folder.dir.path()));
    // Nothing is under a click beside the rows.
    menu->hide();
    // Two pixels above the lower edge of the viewport, below the five rows, where a click has no
    // row under it.
    const QPoint below(5, table->viewport()->height() - 2);
    QContextMenuEvent beside(QContextMenuEvent::Mouse, below,
                             table->viewport()->mapToGlobal(below));
    QApplication::sendEvent(table->viewport(), &beside);
    QVERIFY(!menu->isVisible());

    // b differs and a match, the last two shown; the menu opened on the match.
    SelectRows(table, {3, 4});
    QStringList shown;
    // Keeps the file of each row of the review. The match is selected too but has no fix, so just
    // one file is to be there.
    window.SetReview([&](const FixReview& review) {
        for (const FixReview::Row& row : review.rows) {
            shown << row.file;
        }
        return true;
    });
    QSignalSpy fixed(&window.Work(), &CollectionWork::FixFinished);
    // Opened on the match, which has nothing to fix: a menu that took the row clicked, and not the
    // selection, would fix nothing.
    RightClick(window, 4);
    MenuItem(window, "fixRows")->trigger();
    QVERIFY(fixed.wait(60000));
    QCOMPARE(testing::WithoutUndo(fixed.at(0).at(0).toString()), QString("Fixed 1 of 1 ROM"));
    QCOMPARE(shown, QStringList{"b differs.nes"});
}

// Fix waits for the check, and while another writes, as Fix Selected does.
void CollectionWindowTest::theRowMenusFixWaitsAsFixSelectedDoes() {
    FixtureFolder folder;
    CollectionWindow window;
    QAction* fix = MenuItem(window, "fixRows");
    // Before the first check there is nothing that could be fixed.
    QVERIFY(!fix->isEnabled());
    QVERIFY(CheckToTheEnd(window, folder.dir.path()));
    QVERIFY(fix->isEnabled());
    // A second spy for the second check. It is connected before that check starts, so that its end
    // cannot come too early to be seen.
    QSignalSpy finished(&window.Work(), &CollectionWork::Finished);
    window.Check(testing::GameDatabaseFixturePath(), folder.dir.path());
    QVERIFY(!fix->isEnabled());
    QVERIFY(finished.wait(60000));
    QVERIFY(fix->isEnabled());
    // A text is the reason for the hold and takes effect at once; an empty text ends it.
    window.Work().HoldFixes("the main window is running a command that writes");
    QVERIFY(!fix->isEnabled());
    window.Work().HoldFixes("");
    QVERIFY(fix->isEnabled());
    // The other items need no more than a row.
    for (const char* name : {"loadInForm", "copyPath", "copyRow", "openFolder"}) {
        QVERIFY2(MenuItem(window, name)->isEnabled(), name);
    }
}

void CollectionWindowTest::theDetailPaneShowsTheHeaderAndWhatTheFixWouldWrite() {
    FixtureFolder folder;
    const std::string differs = folder.dir.File("b differs.nes");
    const std::string before = testing::ReadFileBytes(differs);
    CollectionWindow window;
    QVERIFY(CheckToTheEnd(window, folder.dir.path()));
    QTableView* table = Table(window);
    auto* detail = window.findChild<QPlainTextEdit*>(QStringLiteral("detail"));
    // `row` counts in the order of the check; `lines` must each stand somewhere in the pane's
    // text, in whatever order.
    struct Case {
        int row;
        QStringList lines;
    };
    // In byte 6 of the header the upper four bits are the low part of the mapper number, bit 1 is
    // the battery and bit 0 vertical mirroring. 11 is mapper 1, vertical, without a battery; 42 is
    // mapper 4, horizontal, with one.
    const std::vector<Case> cases{
        {0,
         {"Verdict: match", "Database game: Fixture A - NROM vertical",
          "On disk: 4E 45 53 1A 02 01 01 00 00 00 00 00 00 00 00 00",
          "The fix script changes nothing in this file."}},
        {1,
         {"Database game: Fixture B - MMC3 battery",
          "On disk: 4E 45 53 1A 08 10 11 00 00 00 00 00 00 00 00 00", "differs: mapper 1->4",
          "differs: mirroring V->H", "differs: battery no->yes", "SET MAP 4",
          "header 4E 45 53 1A 08 10 11 00 00 00 00 00 00 00 00 00 -> "
          "4E 45 53 1A 08 10 42 00 00 00 00 00 00 00 00 00"}},
        {3, {"Verdict: error", "not an iNES file"}},
        {4,
         {"Verdict: headerless", "Given:   4E 45 53 1A 02 01 01 00",
          "(the header Give headerless ROMs a header gives it, as --add-headers)"}},
    };
    // Sorted, so that a row shown is not the model's row of that number.
    table->sortByColumn(CheckTableModel::file, Qt::DescendingOrder);
    for (const Case& c : cases) {
        // The table is sorted backwards by file name, so the rows are exactly turned round: with
        // five rows, row 1 of the check is shown as row 3.
        int shownRow = table->model()->rowCount() - 1 - c.row;
        table->setCurrentIndex(table->model()->index(shownRow, CheckTableModel::verdict));
        QString text = detail->toPlainText();
        for (const QString& line : c.lines) {
            QVERIFY2(text.contains(line), qPrintable(line + " not in:\n" + text));
        }
    }
    // The dry run wrote nothing.
    QCOMPARE(testing::ReadFileBytes(differs), before);
}

// Most dumps' names hold a comma ("(USA, Europe)"); the fix script spells
// such an entry in double quotes, and the pane's dry run must read it as a
// script run does, not take the quotes for part of a command.
void CollectionWindowTest::theDetailPaneRunsTheEntriesOfANameWithACommaAsAScriptReadsThem() {
    testing::TempDir dir;
    // The name holds blanks, brackets and a comma at once, all of which an entry of a script has
    // to carry unharmed.
    const std::string rom = dir.File("b differs (USA, Europe).nes");
    testing::WriteFileBytes(rom, RomFile(InesHeader(8, 16, 1, 1), FixtureRomData('B')));
    CollectionWindow window;
    QVERIFY(CheckToTheEnd(window, dir.path()));
    QTableView* table = Table(window);
    table->setCurrentIndex(table->model()->index(0, CheckTableModel::verdict));
    QString text = window.findChild<QPlainTextEdit*>(QStringLiteral("detail"))->toPlainText();
    const QString path = QString::fromStdString(rom);
    // The three lines show the dry run at work: the identity it expects, the open that reads the
    // file, and the save with the header before and after. Each names the path without quotes.
    for (const QString& line :
         {"EXPECT " + path + " 4E45531A081011000000000000000000 ", "OPEN " + path + ": reads",
          "SAVE " + path + ": writes " + path +
              ": header 4E 45 53 1A 08 10 11 00 00 00 00 00 00 "
              "00 00 00 -> 4E 45 53 1A 08 10 42 00"}) {
        QVERIFY2(text.contains(line), qPrintable(line + " not in:\n" + text));
    }
    // An entry that was not taken apart as a script does it would begin with a quote, and no
    // command has such a name.
    QVERIFY2(!text.contains("unknown command"), qPrintable(text));
}

// The rows of the detail pane's field table, "name|on disk|fixed" with
// "changed " in front of a marked one; the columns are found by the caption
// line's "Field".
QStringList FieldRows(const QString& text) {
    QStringList rows;
    const QStringList lines = text.split('\n');
    qsizetype caption = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Two blanks after the word tell the caption line from a sentence that happens to begin
        // with "Field".
        if (lines[i].trimmed().startsWith("Field  ")) {
            caption = i;
            break;
        }
    }
    // The pane of a file that is no ROM has no table. The list is then empty, which the caller
    // compares like any other.
    if (caption < 0) {
        return rows;
    }
    // What stands to the left of this column is the mark, and the names of the fields begin at it.
    const qsizetype nameColumn = lines[caption].indexOf("Field");
    // The table ends at an empty line, at a line that opens with a bracket, or at the end of the
    // text.
    for (qsizetype i = caption + 1;
         i < lines.size() && !lines[i].isEmpty() && !lines[i].startsWith('('); ++i) {
        QString mark = lines[i].left(nameColumn).trimmed();
        // Columns are at least two blanks apart, so single blanks within a cell are kept: "console
        // type  Vs. System  Vs. System" gives three cells. A row with the mark in front gives
        // "changed submapper|2|0".
        QStringList cells = lines[i].mid(nameColumn).split(QRegularExpression(" {2,}"));
        rows.append((mark.isEmpty() ? "" : mark + " ") + cells.join('|'));
    }
    return rows;
}

QString HexOf(const std::string& bytes) {
    // In pairs of digits with blanks between them and in capitals, as the pane writes them: "4E 45
    // 53 1A".
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())).toHex(' ').toUpper();
}

// Each field of the header on disk beside what the fix script's own entries
// write, the changed ones marked, for every kind of row; and the bytes shown
// are those a real run of the entries leaves in the file.
void CollectionWindowTest::theDetailPaneComparesEveryFieldWithWhatTheFixWrites() {
    testing::TempDir dir;
    // Fixture D, a Vs. System game, in NES 2.0 with submapper 2 and no
    // PRG-RAM where the database has submapper 0 and 2 KiB.
    const testing::Header dNes20{0x4E, 0x45, 0x53, 0x1A, 2, 1, 0x38, 0x69,
                                 0x20, 0,    0,    0,    0, 3, 0,    4};
    // Bytes 6 and 7, 38 and 69, give mapper 63 in hex, which is 99. Byte 8, 20, is submapper 2.
    // The fix makes byte 8 zero and byte 10 five, and 64 << 5 is 2048 bytes of PRG-RAM.
    testing::WriteFileBytes(dir.File("a nes2.nes"), RomFile(dNes20, FixtureRomData('D')));
    testing::WriteFileBytes(dir.File("b ines.nes"),
                            RomFile(InesHeader(8, 16, 1, 1), FixtureRomData('B')));
    // Text from byte 7 on whose first letter marks the header NES 2.0.
    testing::Header marked = InesHeader(2, 1, 0, 1);
    // Nine letters fill bytes 7 to 15. The first, H, is 48 in hex; its bits under the mask 0C are
    // 08, the mark of NES 2.0.
    for (std::size_t i = 0; i < 9; ++i) {
        marked[7 + i] = static_cast<std::uint8_t>("HiskDude!"[i]);
    }
    testing::WriteFileBytes(dir.File("c left out.nes"), RomFile(marked, FixtureRomData('A')));
    testing::WriteFileBytes(dir.File("d text.nes"), "This is no ROM.\n");
    testing::WriteFileBytes(dir.File("e match.nes"),
                            RomFile(InesHeader(2, 1, 0, 1), FixtureRomData('A')));
    // No header at all: the pane must work one out from the database and show it as given, not as
    // fixed.
    testing::WriteFileBytes(dir.File("f headerless.nes"), FixtureRomData('L'));
    CollectionWindow window;
    QVERIFY(CheckToTheEnd(window, dir.path()));
    QTableView* table = Table(window);
    auto* detail = window.findChild<QPlainTextEdit*>(QStringLiteral("detail"));
    struct Case {
        int row;
        QStringList changed;  // the rows marked, in order
        QStringList rows;     // some of the rows not marked
        QStringList lines;
        QStringList absent;
    };
    // `row` is the row in the table, left in the order of the check. `changed` must be all the
    // marked rows and no others, while `rows` and `lines` name only some of what is there.
    // `absent` holds texts that must not appear.
    const std::vector<Case> cases{
        {0,
         {"changed submapper|2|0", "changed PRG-RAM|none|2 KiB"},
         {"format|NES 2.0|NES 2.0", "mapper|99|99", "four-screen VRAM|yes|yes",
          "console type|Vs. System|Vs. System", "Vs. PPU type|RP2C04-0002|RP2C04-0002",
          "default expansion device|Vs. System, 1P via $4016|Vs. System, 1P via $4016"},
         {"Database game: Fixture D - Vs four-screen", "\nCategory: Vs. System\n",
          "On disk: 4E 45 53 1A 02 01 38 69 20 00 00 00 00 03 00 04",
          "Fixed:   4E 45 53 1A 02 01 38 69 00 00 05 00 00 03 00 04", "differs: submapper 2->0",
          "The fix script, run dry (nothing is written):", "SET SUB 0", "SET PRGRAM 2048"},
         {"such field"}},
        {1,
         {"changed mapper|1|4", "changed mirroring|vertical|horizontal", "changed battery|no|yes"},
         {"format|iNES|iNES", "PRG ROM|128 KiB|128 KiB", "TV system|NTSC|NTSC"},
         {"\nCategory: Homebrew\n", "Fixed:   4E 45 53 1A 08 10 42 00 00 00 00 00 00 00 00 00"},
         {"submapper"}},
        {2,
         {},
         {"format|archaic iNES", "mirroring|vertical"},
         {"On disk: 4E 45 53 1A 02 01 01 48 69 73 6B 44 75 64 65 21",
          "No fix: byte 7 holds text that marks the header NES 2.0, which CLEAN keeps"},
         {"Fixed:", "run dry"}},
        {3, {}, {}, {"Verdict: error", "not an iNES file"}, {"On disk:", "Field"}},
        {4,
         {},
         {"format|iNES", "PRG-RAM (iNES)|not given"},
         {"The fix script changes nothing in this file."},
         {"Fixed:", "run dry"}},
        {5,
         {},
         {"format|NES 2.0", "mapper|185", "submapper|4", "timing|NTSC"},
         {"\nCategory: Licensed Japan\n", "(data: the file has no header)",
          "Given:   4E 45 53 1A 02 01 91 B8 40 00 00 00 00 00 00 01",
          "The fix with a header given, run dry (nothing is written):", "ADDHEADER"},
         {"Fixed:"}},
    };
    QStringList fixedLines;
    for (const Case& c : cases) {
        table->setCurrentIndex(table->model()->index(c.row, CheckTableModel::verdict));
        const QString text = detail->toPlainText();
        const QStringList rows = FieldRows(text);
        // Compared as a whole, with the order: a field marked without a reason fails just as one
        // that is missing does.
        QStringList changed = rows.filter(QRegularExpression("^changed "));
        QVERIFY2(changed == c.changed, qPrintable(changed.join(", ") + " in:\n" + text));
        for (const QString& row : c.rows) {
            QVERIFY2(rows.contains(row), qPrintable(row + " not in:\n" + text));
        }
        // Every row not marked says the same on both sides.
        for (const QString& row : rows) {
            // A row has three cells when the pane shows a second header, and two when it shows
            // just one. With two there is nothing to compare.
            QStringList cells = row.split('|');
            QVERIFY2(row.startsWith("changed ") || cells.size() == 2 || cells[1] == cells[2],
                     qPrintable(row));
        }
        for (const QString& line : c.lines) {
            QVERIFY2(text.contains(line), qPrintable(line + " not in:\n" + text));
        }
        for (const QString& line : c.absent) {
            QVERIFY2(!text.contains(line), qPrintable(line + " in:\n" + text));
        }
        // The first two ROMs are the ones with a header to fix. Their "Fixed:" lines are kept for
        // the comparison with the real run below.
        if (c.row <= 1) {
            fixedLines.append(text.split('\n').filter(QRegularExpression("^Fixed: ")));
        }
    }

    // The real run of the same entries writes what the pane showed.
    GameDatabase database = ReadGameDatabase(testing::GameDatabaseFixturePath());
    const std::vector<std::string> fixed{dir.File("a nes2.nes"), dir.File("b ines.nes")};
    // Checked afresh and not taken from the window, so the entries are made from the same files by
    // another way than the pane's.
    CheckRun run = CheckRoms(database, {{fixed[0], std::nullopt}, {fixed[1], std::nullopt}});
    QCOMPARE(RunFixBlocks(FixBlocksFor(run.roms, false), nullptr).outcome,
             ScriptOutcome::ranThrough);
    QStringList written;
    for (const std::string& path : fixed) {
        // The blanks after the colon line the bytes up under those of "On disk:", so the line can
        // be compared with the pane's as it stands. The first 16 bytes are the header.
        written.append("Fixed:   " + HexOf(testing::ReadFileBytes(path).substr(0, 16)));
        // The bytes being as foretold is not enough: with them in place, the database must also
        // have nothing more to correct.
        QCOMPARE(CheckRomFile(database, path).verdict, Verdict::match);
    }
    QCOMPARE(fixedLines, written);
}

// ROMs reached through links: a header write changes the file the link
// leads to in place, and giving a header replaces that file, which the link
// then leads to; the pane reads the bytes back from there.
void CollectionWindowTest::aRomReachedThroughALinkShowsTheHeaderItWouldGet() {
    testing::TempDir dir;
    std::filesystem::create_directory(dir.File("roms"));
    // Kept to compare the link's target with at the end. The dry run goes through the link, and
    // must not write there either.
    const std::string ines = RomFile(InesHeader(8, 16, 1, 1), FixtureRomData('B'));
    testing::WriteFileBytes(dir.File("b.bin"), ines);
    testing::WriteFileBytes(dir.File("l.bin"), FixtureRomData('L'));
    std::filesystem::create_symlink(dir.File("b.bin"), dir.File("roms/a ines.nes"));
    std::filesystem::create_symlink(dir.File("l.bin"), dir.File("roms/b headerless.nes"));
    CollectionWindow window;
    QVERIFY(CheckToTheEnd(window, dir.File("roms")));
    auto* detail = window.findChild<QPlainTextEdit*>(QStringLiteral("detail"));
    // In the order of the rows. For the second, bytes 6 and 7, 91 and B8, give mapper B9 in hex,
    // which is 185, and byte 8, 40, is submapper 4.
    const std::vector<std::pair<QString, QString>> cases{
        {"Fixed:   4E 45 53 1A 08 10 42 00 00 00 00 00 00 00 00 00", "changed battery|no|yes"},
        {"Given:   4E 45 53 1A 02 01 91 B8 40 00 00 00 00 00 00 01", "submapper|4"},
    };
    int row = 0;
    for (const auto& [line, field] : cases) {
        Table(window)->setCurrentIndex(
            Table(window)->model()->index(row++, CheckTableModel::verdict));
        const QString text = detail->toPlainText();
        QVERIFY2(text.contains(line), qPrintable(text));
        QVERIFY2(FieldRows(text).contains(field), qPrintable(text));
    }
    // The targets are read, not the links: both files must still hold what was written into them,
    // with no header given to the second.
    QCOMPARE(testing::ReadFileBytes(dir.File("b.bin")), ines);
    QCOMPARE(testing::ReadFileBytes(dir.File("l.bin")), FixtureRomData('L'));
}

void CollectionWindowTest::theDetailPaneIsFixedPitchAtTheUsersSizeAndItsTableFits_data() {
    QTest::addColumn<double>("points");
    QTest::newRow("the default font") << 0.0;
    QTest::newRow("14 pt") << 14.0;
}

// The columns line up when every character of the table advances as far as
// a blank, whatever the font's fixed-pitch flag says (fontconfig leaves it
// unset for some monospaced fonts, Noto Sans Mono among them); the user's
// size is kept, and at the window's first size the widest table, a Vs.
// System game's with its long device and hardware names, fits the pane
// without wrapping.
void CollectionWindowTest::theDetailPaneIsFixedPitchAtTheUsersSizeAndItsTableFits() {
    QFETCH(double, points);
    // Set before the window exists, since the pane takes its size from the application's font.
    const ApplicationFontAt sized(points);
    testing::TempDir dir;
    // Fixture Q in NES 2.0 without its Vs. types: the fix writes the longest names.
    const testing::Header qNes20{0x4E, 0x45, 0x53, 0x1A, 4, 4, 0xE1, 0xC9, 0, 0, 5, 0, 0, 0, 0, 5};
    testing::WriteFileBytes(dir.File("q.nes"), RomFile(qNes20, FixtureRomData('Q')));
    CollectionWindow window;
    QVERIFY(CheckToTheEnd(window, dir.path()));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* detail = window.findChild<QPlainTextEdit*>(QStringLiteral("detail"));
    Table(window)->setCurrentIndex(Table(window)->model()->index(0, CheckTableModel::verdict));
    // The pane changes the kind of font only. A pane that took the fixed font's own size would
    // ignore the size the user has set.
    QCOMPARE(detail->font().pointSizeF(), QApplication::font().pointSizeF());

    const QString text = detail->toPlainText();
    // Without this long name in the text, the widths measured below would be those of a smaller
    // table, and fitting it would prove little.
    QVERIFY2(text.contains("Unisystem with Super Xevious protection"), qPrintable(text));
    const QStringList lines = text.split('\n');
    // indexOf with a regular expression wants the whole line to match, hence the ".*" at its end.
    // The result is -1 when there is no such line, and the caption is never the first line, so it
    // must be above 0.
    const qsizetype caption = lines.indexOf(QRegularExpression("^ +Field  .*"));
    QVERIFY2(caption > 0, qPrintable(text));
    const QFontMetricsF pitch(detail->font());
    // The width of a blank is the measure for all others, as the columns are filled up with
    // blanks.
    const qreal blank = pitch.horizontalAdvance(u' ');
    const QString family = QFontInfo(detail->font()).family();
    for (qsizetype i = caption; i < lines.size() && !lines[i].isEmpty(); ++i) {
        for (QChar c : lines[i]) {
            // The widths are fractions of a pixel, so they are compared with a small tolerance and
            // not for being equal.
            QVERIFY2(qFuzzyCompare(pitch.horizontalAdvance(c), blank),
                     qPrintable(QString("'%1' advances %2, a blank %3 in %4")
                                    .arg(c)
                                    .arg(pitch.horizontalAdvance(c))
                                    .arg(blank)
                                    .arg(family)));
        }
        // Nor does a pair of them kern.
        QVERIFY2(std::abs(pitch.horizontalAdvance(lines[i]) -
                          blank * static_cast<qreal>(lines[i].size())) < 0.5,
                 qPrintable(QString("%1 in %2").arg(lines[i], family)));
    }
    const QFontMetrics metrics(detail->font());
    // What a line has to fit into: the width of the viewport less the document's margin on the
    // left and on the right. The margin is rounded up, so that the room is not taken for larger
    // than it is.
    const int room = detail->viewport()->width() -
                     2 * static_cast<int>(std::ceil(detail->document()->documentMargin()));
    // A second pass over the same lines, now for their whole width in full pixels.
    for (qsizetype i = caption; i < lines.size() && !lines[i].isEmpty(); ++i) {
        QVERIFY2(metrics.horizontalAdvance(lines[i]) <= room,
                 qPrintable(QString("%1 wider than %2: %3")
                                .arg(metrics.horizontalAdvance(lines[i]))
                                .arg(room)
                                .arg(lines[i])));
    }
}

// Run as the command line runs it, the script gives the ROM that differed
// the database's fields, and only that ROM is changed; the headerless one is
// left out, as without --add-headers on the command line.
void CollectionWindowTest::theSavedFixScriptFixesTheRomsThatDiffer() {
    FixtureFolder folder;
    testing::TempDir scripts;
    CollectionWindow window;
    QVERIFY(CheckToTheEnd(window, folder.dir.path()));
    auto* save = window.findChild<QPushButton*>(QStringLiteral("saveFixScript"));
    QVERIFY(save->isEnabled());
    const std::string script = scripts.File("fix.crs");
    QString said = window.SaveFixScript(script);
    // One ROM differs and is to be fixed. The headerless one is the one counted as left out; the
    // unknown ROM and the file that is no ROM are not in these numbers.
    QCOMPARE(said, QString("Wrote fix.crs: 1 ROM to fix, 1 left out"));
    auto* saved = window.findChild<QLabel*>(QStringLiteral("saved"));
    QCOMPARE(saved->text(), said);
    // The line names the file alone to stay short, and the tip has its full path.
    QCOMPARE(saved->toolTip(), QString::fromStdString(script));

    const std::string match = testing::ReadFileBytes(folder.dir.File("a match.nes"));
    // Any question the script raised would be answered as by a user who cancels. The run has to
    // get through without an answer.
    CancellingPrompts prompts;
    Workspace workspace(prompts);
    QCOMPARE(RunScriptFile(workspace.panel, prompts, script), ScriptOutcome::ranThrough);
    // The verdict comes from a fresh look at the file on disk and not from the window, which knows
    // nothing of this run.
    GameDatabase database = ReadGameDatabase(testing::GameDatabaseFixturePath());
    QCOMPARE(CheckRomFile(database, folder.dir.File("b differs.nes")).verdict, Verdict::match);
    QCOMPARE(testing::ReadFileBytes(folder.dir.File("a match.nes")), match);
}

// A part of an earlier, longer script would be taken for one of the new one.
void CollectionWindowTest::aFixScriptBesideAnOlderOnesPartsIsNotWritten() {
    FixtureFolder folder;
    testing::TempDir scripts;
    // "fix-2.crs" is the name the second part of "fix.crs" would have. The new script has one
    // part, so this file would be left beside it.
    testing::WriteFileBytes(scripts.File("fix-2.crs"), "REM an older check's second part\n");
    CollectionWindow window;
    QVERIFY(CheckToTheEnd(window, folder.dir.path()));
    QString said = window.SaveFixScript(scripts.File("fix.crs"));
    QVERIFY2(said.startsWith("The fix script was not written: " +
                             QString::fromStdString(scripts.File("fix-2.crs")) + " is left"),
             qPrintable(said));
    // The refusal comes before anything is written, so no first part is there either.
    QVERIFY(!testing::FileExists(scripts.File("fix.crs")));
}

void CollectionWindowTest::savesTheFixScriptOfTheRowsTheUserChooses_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("said");
    QTest::addColumn<QStringList>("fixed");
    using Rows = CollectionWindow::ScriptRows;
    // The rows to take are given as numbers, to be turned back into the enum in the test.
    QTest::newRow("all") << static_cast<int>(Rows::all)
                         << "Wrote fix.crs: 3 ROMs to fix, 0 left out"
                         << QStringList{"b0 x.nes", "b1 y.nes", "b2 y.nes"};
    // Two ROMs are selected, but one of them is the match: the line tells how many were chosen and
    // how many of those are to be fixed.
    QTest::newRow("the selection")
        << static_cast<int>(Rows::selected) << "Wrote fix.crs for 2 ROMs: 1 ROM to fix, 0 left out"
        << QStringList{"b2 y.nes"};
    QTest::newRow("the rows shown")
        << static_cast<int>(Rows::shown) << "Wrote fix.crs for 3 ROMs: 2 ROMs to fix, 0 left out"
        << QStringList{"b1 y.nes", "b2 y.nes"};
}

// Three ROMs that differ and a match; the search shows the match and two
// of them, the match and the last selected. The button's menu names each
// choice with its count; the script holds the ROMs chosen.
void CollectionWindowTest::savesTheFixScriptOfTheRowsTheUserChooses() {
    QFETCH(int, rows);
    QFETCH(QString, said);
    QFETCH(QStringList, fixed);
    testing::TempDir dir;
    testing::WriteFileBytes(dir.File("a y.nes"),
                            RomFile(InesHeader(2, 1, 0, 1), FixtureRomData('A')));
    for (const char* name : {"b0 x.nes", "b1 y.nes", "b2 y.nes"}) {
        testing::WriteFileBytes(dir.File(name),
                                RomFile(InesHeader(8, 16, 1, 1), FixtureRomData('B')));
    }
    testing::TempDir scripts;
    CollectionWindow window;
    QVERIFY(CheckToTheEnd(window, dir.path()));
    // Hides "b0 x.nes", the one ROM that differs and is not shown. A script of the rows shown must
    // leave it out, and one of all ROMs must hold it.
    window.findChild<QLineEdit*>(QStringLiteral("search"))->setText("y.nes");
    QCOMPARE(Shown(window, CheckTableModel::file),
             (QStringList{"a y.nes", "b1 y.nes", "b2 y.nes"}));
    // Rows as shown under the search: 0 is the match "a y.nes" and 2 is "b2 y.nes".
    SelectRows(Table(window), {0, 2});

    auto* menu = window.findChild<QPushButton*>(QStringLiteral("saveFixScript"))->menu();
    QVERIFY(menu != nullptr);
    // Stands in for opening the menu, so that its items say the counts of this moment: 4 checked,
    // 2 selected, 3 shown.
    emit menu->aboutToShow();
    QStringList items;
    for (const QAction* item : menu->actions()) {
        // An item that cannot be chosen gets a remark, so that the comparison below also fails for
        // a disabled one.
        items << item->text() + (item->isEnabled() ? "" : " (disabled)");
    }
    QCOMPARE(items,
             (QStringList{"&All ROMs (4)...", "&Selected ROMs (2)...", "ROMs S&hown (3)..."}));

    const std::string script = scripts.File("fix.crs");
    QCOMPARE(window.SaveFixScript(script, static_cast<CollectionWindow::ScriptRows>(rows)), said);
    QStringList expected;
    for (const QString& name : fixed) {
        // The script names ROMs by their full paths, in the order of the check.
        expected << QString::fromStdString(dir.File(name.toStdString()));
    }
    QCOMPARE(ExpectedPaths(script), expected);
}

// 450 ROMs to fix make a script of three parts: the line beside the
// buttons names the first and the last, the tip every part, and the table
// keeps its height. A change of the choices the script was made with takes
// the line away.
void CollectionWindowTest::aFixScriptOfManyPartsIsSaidInOneLine() {
    testing::TempDir dir;
    // Fixture A, horizontal where it is vertical: the smallest ROM to fix.
    const std::string rom = RomFile(InesHeader(2, 1, 0, 0), FixtureRomData('A'));
    for (int i = 0; i < 450; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "%03d.nes", i);
        testing::WriteFileBytes(dir.File(name), rom);
    }
    testing::TempDir scripts;
    CollectionWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(CheckToTheEnd(window, dir.path()));
    QTableView* table = Table(window);
    // Lets the layout settle, so that the height is that of the finished window and a later change
    // can only come from the line.
    QApplication::processEvents();
    const int tableHeight = table->height();
    QString said = window.SaveFixScript(scripts.File("fix.crs"));
    // The first part keeps the name given, and the others are numbered from 2: fix.crs, fix-2.crs,
    // fix-3.crs.
    QCOMPARE(said, QString("Wrote 3 parts: fix.crs ... fix-3.crs: 450 ROMs to fix, 0 left out"));
    auto* saved = window.findChild<QLabel*>(QStringLiteral("saved"));
    QCOMPARE(saved->toolTip(),
             QString::fromStdString(scripts.File("fix.crs") + "\n" + scripts.File("fix-2.crs") +
                                    "\n" + scripts.File("fix-3.crs")));
    QApplication::processEvents();
    QCOMPARE(table->height(), tableHeight);
    // The height the label would need at its present width. Below two line spacings it is a single
    // line, and the table above loses no room to it.
    QVERIFY2(saved->heightForWidth(saved->width()) < 2 * saved->fontMetrics().lineSpacing(),
             qPrintable(QString("%1 px for a line of %2 px")
                            .arg(saved->heightForWidth(saved->width()))
                            .arg(saved->fontMetrics().lineSpacing())));

    // A shorter script beside the parts of this one is refused, in a line too.
    SelectRows(table, {0});
    // One ROM makes a script of one part, so fix-2.crs and fix-3.crs would stay from the longer
    // one. Both are named in the line, and their paths in the tip.
    said = window.SaveFixScript(scripts.File("fix.crs"), CollectionWindow::ScriptRows::selected);
    QVERIFY2(said.startsWith("The fix script was not written: fix-2.crs, fix-3.crs are left"),
             qPrintable(said));
    QCOMPARE(saved->toolTip(),
             QString::fromStdString(scripts.File("fix-2.crs") + "\n" + scripts.File("fix-3.crs")));

    struct Choice {
        const char* name;
        std::function<void()> change;
    };
    auto* target = window.findChild<QComboBox*>(QStringLiteral("target"));
    auto* addHeaders = window.findChild<QCheckBox*>(QStringLiteral("addHeaders"));
    auto* trim = window.findChild<QCheckBox*>(QStringLiteral("trim"));
    // Each of the three choices alters what a fix writes, so a script saved before the change no
    // longer fits what the window shows.
    for (const Choice& choice : {Choice{"Fix to:", [&] { target->setCurrentIndex(1); }},
                                 Choice{"the header opt-in", [&] { addHeaders->setChecked(true); }},
                                 Choice{"the trim opt-in", [&] { trim->setChecked(true); }}}) {
        // Saved again for each choice, because the one before has taken the line away. Without a
        // line on show, its vanishing could not be seen.
        window.SaveFixScript(scripts.File("again.crs"));
        QVERIFY2(!saved->text().isEmpty(), choice.name);
        choice.change();
        // The tip must go with the text, or it would still name the files of a script that no
        // longer applies.
        QVERIFY2(saved->text().isEmpty(), choice.name);
        QVERIFY2(saved->toolTip().isEmpty(), choice.name);
    }
}

void CollectionWindowTest::fixSelectedWritesOnlyWhatItShowedAndChecksAgain_data() {
    // What `changedAfterCheck` stands for: 0 leaves the file alone, 1 changes a byte of the game's
    // data, 2 changes a byte of the header and puts the file's times back.
    QTest::addColumn<bool>("answer");
    QTest::addColumn<int>("changedAfterCheck");
    QTest::addColumn<QString>("said");
    QTest::addColumn<QString>("verdict");
    QTest::newRow("OK fixes the header") << true << 0 << "Fixed 1 of 1 ROM"
                                         << "match";
    QTest::newRow("Cancel writes nothing") << false << 0 << "Nothing was fixed"
                                           << "differs";
    // The changed data is no longer that of game B, so the row checked again says "unknown". In
    // the row below only the header is changed; the game is still found, and it differs as before.
    QTest::newRow("a ROM changed since the check is refused")
        << true << 1 << "0 of 1 fixed, 1 not fixed: entry 4, EXPECT "
        << "unknown";
    // Behind the window's back, its times put back: the identity check still refuses it.
    QTest::newRow("a header changed since the check, its times as they were, is refused")
        << true << 2 << "0 of 1 fixed, 1 not fixed: entry 4, EXPECT "
        << "differs";
}

// The match selected beside the ROM that differs has no fix and is left alone.
void CollectionWindowTest::fixSelectedWritesOnlyWhatItShowedAndChecksAgain() {
    QFETCH(bool, answer);
    QFETCH(int, changedAfterCheck);
    QFETCH(QString, said);
    QFETCH(QString, verdict);
    FixtureFolder folder;
    const std::string differs = folder.dir.File("b differs.nes");
    const std::string match = testing::ReadFileBytes(folder.dir.File("a match.nes"));
    CollectionWindow window;
    QVERIFY(CheckToTheEnd(window, folder.dir.path()));
    auto* fix = window.findChild<QPushButton*>(QStringLiteral("fixSelected"));
    QVERIFY(fix->isEnabled());
    // A second check: no fix while it runs.
    QSignalSpy finished(&window.Work(), &CollectionWork::Finished);
    window.Check(testing::GameDatabaseFixturePath(), folder.dir.path());
    QVERIFY(!fix->isEnabled());
    QVERIFY(finished.wait(60000));
    QVERIFY(fix->isEnabled());

    if (changedAfterCheck != 0) {
        // The times are read before the file is written, as they are what has to be put back.
        struct stat checked {};
        QCOMPARE(::stat(differs.c_str(), &checked), 0);
        std::string changed = testing::ReadFileBytes(differs);
        // The header takes bytes 0 to 15: offset 100 lies in the game's data, and 15 is the
        // header's last byte.
        std::size_t at = changedAfterCheck == 1 ? 100 : 15;
        // XOR with a number other than 0 always gives another byte, so the file is sure to change.
        changed[at] = static_cast<char>(changed[at] ^ 0x55);
        testing::WriteFileBytes(differs, changed);
        if (changedAfterCheck == 2) {
            const struct timespec times[2] = {checked.st_atim, checked.st_mtim};
            QCOMPARE(::utimensat(AT_FDCWD, differs.c_str(), times, 0), 0);
        }
    }
    // Taken after the change, so that a refused fix is measured against the file as it was when
    // Fix Selected ran.
    const std::string before = testing::ReadFileBytes(differs);
    QTableView* table = Table(window);
    for (int row : {0, 1}) {
        table->selectionModel()->select(table->model()->index(row, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    QString shown;
    // Runs in place of the dialog. It keeps the entries that a user would have been shown and
    // gives the answer of this row of data.
    window.SetReview([&](const FixReview& review) {
        shown = review.entries;
        return answer;
    });
    QString result = FixToTheEnd(window);
    // Only the start is compared: the message of a refusal goes on with the path and the reason.
    QVERIFY2(result.startsWith(said), qPrintable(result));
    QVERIFY2(shown.startsWith("1 ROM to fix"), qPrintable(shown));
    // The ROM is checked again after the fix, so the row shows the state of the file now, whether
    // it was fixed, refused or left alone.
    QCOMPARE(Shown(window, CheckTableModel::verdict).at(1), verdict);
    QCOMPARE(testing::ReadFileBytes(folder.dir.File("a match.nes")), match);
    const std::string after = testing::ReadFileBytes(differs);
    if (changedAfterCheck) {
        QVERIFY2(result.contains("EXPECT"), qPrintable(result));
        QVERIFY2(Shown(window, CheckTableModel::notes).at(1).contains("not fixed: "),
                 qPrintable(Shown(window, CheckTableModel::notes).at(1)));
        QCOMPARE(after, before);
    } else if (answer) {
        QVERIFY2(shown.contains("SET MAP 4"), qPrintable(shown));
        QVERIFY2(shown.contains("4E 45 53 1A 08 10 42 00"), qPrintable(shown));
        // Seven bytes and nine zeros make up the 16 of the header: mapper 4, horizontal, with a
        // battery.
        QCOMPARE(after.substr(0, 16), std::string("NES\x1a\x08\x10\x42", 7) + std::string(9, '\0'));
        // Everything after the header must be as it was, since a fix of the header writes nothing
        // there.
        QCOMPARE(after.substr(16), before.substr(16));
    } else {
        QCOMPARE(after, before);
    }
}

void CollectionWindowTest::fixSelectedsDialogShowsTheChangesAndCancelWritesNothing() {
    FixtureFolder folder;
    const std::string differs = folder.dir.File("b differs.nes");
    const std::string before = testing::ReadFileBytes(differs);
    CollectionWindow window;
    QVERIFY(CheckToTheEnd(window, folder.dir.path()));
    QTableView* table = Table(window);
    table->selectionModel()->select(table->model()->index(1, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QString shown;
    bool cancelled = false;
    // Answers the dialog once it is up, however long that takes.
    QTimer answer;
    answer.setInterval(10);
    // No callback is set in this test, so the real dialog opens, and this timer has to answer it
    // from within the dialog's own event loop.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (dialog == nullptr) {
            return;
        }
        // Stopped first, so that the dialog is answered once even if events run while it closes.
        answer.stop();
        if (auto* changes = dialog->findChild<QPlainTextEdit*>(QStringLiteral("changes"))) {
            shown = changes->toPlainText();
        }
        if (auto* buttons = dialog->findChild<QDialogButtonBox*>()) {
            // Cancel is also what lets the test go on: FixSelected does not return while the
            // dialog is open.
            buttons->button(QDialogButtonBox::Cancel)->click();
            cancelled = true;
        }
    });
    answer.start();
    QCOMPARE(FixToTheEnd(window), QString("Nothing was fixed"));
    // The message "Nothing was fixed" alone would not show that the dialog had been up and had its
    // button pressed.
    QVERIFY(cancelled);
    QVERIFY2(shown.contains("SET MAP 4"), qPrintable(shown));
    QCOMPARE(testing::ReadFileBytes(differs), before);
}

void CollectionWindowTest::theReviewIsATableOfWhatChangesInEachRom_data() {
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<bool>("changeB");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("fix");
    const QString b = "b differs.nes |  | mapper 1 -> 4, mirroring V -> H, battery no -> yes";
    const QString c = "c junk.nes |  | junk cleaned";
    const QString e = "e headerless.NES | sub | header added (iNES)";
    // Four rows are selected, but the match needs no fix and gets no row, so heading and button
    // say three.
    QTest::newRow("each ROM's change")
        << QList<int>{0, 1, 2, 3} << false << "3 ROMs to fix, each as its row says."
        << QStringList{b, c, e} << "&Fix 3 ROMs";
    // The heading counts the two ROMs that would be run, while the button counts the one that
    // would really be written.
    QTest::newRow("a ROM changed since the check")
        << QList<int>{1, 2} << true
        << "2 ROMs to fix, each as its row says; 1 would not be fixed and is left as it is."
        << QStringList{"b differs.nes |  | not fixed: ", c} << "&Fix 1 ROM";
    // With nothing that could be written the button says 0, and it must be disabled.
    QTest::newRow("none can be fixed")
        << QList<int>{1} << true
        << "1 ROM to fix, each as its row says; 1 would not be fixed and is left as it is."
        << QStringList{"b differs.nes |  | not fixed: "} << "&Fix 0 ROMs";
}

// The review shows a row for each ROM the fix would run, with the change in
// words; the script's entries are behind Details. Fix says how many ROMs it
// writes, and Enter on the table takes Cancel, the default.
void CollectionWindowTest::theReviewIsATableOfWhatChangesInEachRom() {
    QFETCH(QList<int>, selected);
    QFETCH(bool, changeB);
    QFETCH(QString, heading);
    QFETCH(QStringList, rows);
    QFETCH(QString, fix);
    testing::TempDir dir;
    testing::WriteFileBytes(dir.File("a match.nes"),
                            RomFile(InesHeader(2, 1, 0, 1), FixtureRomData('A')));
    const std::string b = dir.File("b differs.nes");
    testing::WriteFileBytes(b, RomFile(InesHeader(8, 16, 1, 1), FixtureRomData('B')));
    testing::Header junk = InesHeader(2, 1, 0, 1);
    // A letter in byte 12 of a header that is otherwise right: the mapper, mirroring and battery
    // agree with the database, so the fix has just this byte to clean.
    junk[12] = 'x';
    testing::WriteFileBytes(dir.File("c junk.nes"), RomFile(junk, FixtureRomData('A')));
    std::filesystem::create_directory(dir.File("sub"));
    testing::WriteFileBytes(dir.File("sub/e headerless.NES"), FixtureRomData('A'));
    CollectionWindow window;
    // Without this opt-in the headerless ROM would have no fix and no row in the review.
    window.findChild<QCheckBox*>(QStringLiteral("addHeaders"))->setChecked(true);
    QVERIFY(CheckToTheEnd(window, dir.path()));
    for (int row : selected) {
        SelectRows(Table(window), {row});
    }
    if (changeB) {
        std::string changed = testing::ReadFileBytes(b);
        // A byte of the game's data, past the 16 of the header, changed after the check: the fix
        // must notice that this is not the ROM it knew.
        changed[100] = static_cast<char>(changed[100] ^ 0x55);
        testing::WriteFileBytes(b, changed);
    }
    const std::string before = testing::ReadFileBytes(b);

    // What the dialog shows is carried out in these variables and compared after it has closed. A
    // check that failed inside the callback would return from the callback alone and leave the
    // dialog open.
    QString shownHeading;
    QStringList shownRows;
    QStringList cutCells;
    QString fixText;
    bool fixEnabled = false;
    bool cancelIsDefault = false;
    bool entriesHidden = false;
    bool entriesShown = false;
    QString entries;
    WhenReviewUp review([&](QWidget* dialog) {
        shownHeading = dialog->findChild<QLabel*>(QStringLiteral("reviewHeading"))->text();
        auto* table = dialog->findChild<QTableView*>(QStringLiteral("review"));
        shownRows = Rows(*table->model());
        // Names and changes of up to 60 characters are whole in their cells;
        // a longer reason of a ROM not fixed may be cut, and has its tip.
        const QFontMetrics metrics(table->font());
        for (int row = 0; row < table->model()->rowCount(); ++row) {
            for (int column = 0; column < table->model()->columnCount(); ++column) {
                const QString cell = table->model()->index(row, column).data().toString();
                // A column narrower than the text would cut it. Such cells are collected, so that
                // a failure names each of them and not just the first.
                if (cell.size() <= 60 &&
                    table->columnWidth(column) < metrics.horizontalAdvance(cell)) {
                    cutCells << cell;
                }
            }
        }
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
        fixText = ok->text();
        fixEnabled = ok->isEnabled();
        // Both are asked, because Enter goes to the default button: pressed by mistake, it must
        // not start to write.
        cancelIsDefault =
            buttons->button(QDialogButtonBox::Cancel)->isDefault() && !ok->isDefault();
        auto* text = dialog->findChild<QPlainTextEdit*>(QStringLiteral("changes"));
        // The dialog is asked whether the text would be visible in it, as the entries are there
        // but folded away.
        entriesHidden = !text->isVisibleTo(dialog);
        entries = text->toPlainText();
        table->setFocus();
        // Also closes the dialog. Were Fix the default, the message below would not be "Nothing
        // was fixed".
        QTest::keyClick(table, Qt::Key_Return);
    });
    QCOMPARE(FixToTheEnd(window), QString("Nothing was fixed"));
    QVERIFY(review.Answered());
    QCOMPARE(shownHeading, heading);
    QCOMPARE(cutCells, QStringList());
    QCOMPARE(shownRows.size(), rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // Just the start is compared, as the reason why a ROM would not be fixed goes on after
        // "not fixed: ".
        QVERIFY2(shownRows[i].startsWith(rows[i]), qPrintable(shownRows[i]));
    }
    QCOMPARE(fixText, fix);
    QCOMPARE(fixEnabled, fix != "&Fix 0 ROMs");
    QVERIFY(cancelIsDefault);
    QVERIFY(entriesHidden);
    // The entries of a changed ROM may break off before its header is set, so there the entry that
    // refuses it is looked for.
    QVERIFY2(entries.contains(changeB ? "EXPECT" : "SET MAP 4"), qPrintable(entries));
    // The first round was cancelled, so the file must still be as it was before the dialog came
    // up.
    QCOMPARE(testing::ReadFileBytes(b), before);

    // Details shows the entries; Fix writes what the rows said.
    WhenReviewUp details([&](QWidget* dialog) {
        auto* button = dialog->findChild<QPushButton*>(QStringLiteral("details"));
        QTest::mouseClick(button, Qt::LeftButton);
        // Read before the dialog is closed by the click below.
        entriesShown =
            dialog->findChild<QPlainTextEdit*>(QStringLiteral("changes"))->isVisibleTo(dialog);
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        // A click on a disabled button does nothing, and the dialog would stay open for ever. When
        // no ROM can be fixed, Cancel is taken to close it.
        QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
        (ok->isEnabled() ? ok : buttons->button(QDialogButtonBox::Cancel))->click();
    });
    const QString said = FixToTheEnd(window);
    QVERIFY(entriesShown);
    if (fix == "&Fix 0 ROMs") {
        QCOMPARE(said, QString("Nothing was fixed"));
    } else {
        // With the ROM changed, two were selected that need a fix and just the other one can be
        // written.
        QVERIFY2(said.startsWith(changeB ? "1 of 2 fixed, 1 not fixed: " : "Fixed 3 of 3 ROMs"),
                 qPrintable(said));
    }
}

void CollectionWindowTest::afterARecheckThePaneStaysOnTheRomTheUserChose_data() {
    QTest::addColumn<QString>("show");
    QTest::addColumn<QString>("recheck");
    QTest::addColumn<bool>("kept");
    // Sorted by verdict: the ROM fixed moves among the matches, the selection with it.
    QTest::newRow("fixed, still shown") << "All ROMs"
                                        << "fix" << true;
    QTest::newRow("fixed, no longer shown") << "Differ from the database"
                                            << "fix" << false;
    // In these rows the file is written outside the window, which learns of it by comparing the
    // files' stamps.
    QTest::newRow("written by another program, still shown") << "All ROMs"
                                                             << "stamps" << true;
    QTest::newRow("written by another program, no longer shown") << "Differ from the database"
                                                                 << "stamps" << false;
}

// Three ROMs that differ, the middle one chosen; it is fixed, or another
// program fixes it, and it is checked again. The pane follows that ROM, or
// is left empty when it leaves the rows shown: never another ROM.
void CollectionWindowTest::afterARecheckThePaneStaysOnTheRomTheUserChose() {
    QFETCH(QString, show);
    QFETCH(QString, recheck);
    QFETCH(bool, kept);
    testing::TempDir dir;
    const std::string differs = RomFile(InesHeader(8, 16, 1, 1), FixtureRomData('B'));
    for (const char* name : {"b0.nes", "b1.nes", "b2.nes"}) {
        testing::WriteFileBytes(dir.File(name), differs);
    }
    const std::string chosen = dir.File("b1.nes");
    CollectionWindow window;
    // The window lies on the stack, so closing it must not delete it: its destructor runs at the
    // end of the test.
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    QVERIFY(CheckToTheEnd(window, dir.path()));
    auto* filter = window.findChild<QComboBox*>(QStringLiteral("filter"));
    filter->setCurrentIndex(filter->findText(show));
    QTableView* table = Table(window);
    // All three differ at first, so they go by path and b1 is row 1. Once it matches, "match"
    // sorts after "differs", and it moves to row 2: b0, b2, b1.
    table->sortByColumn(CheckTableModel::verdict, Qt::AscendingOrder);
    table->setCurrentIndex(table->model()->index(1, 0));
    table->selectRow(1);
    auto* detail = window.findChild<QPlainTextEdit*>(QStringLiteral("detail"));
    // The pane begins with the path of its ROM, which is how the test tells whose detail it shows.
    QVERIFY(detail->toPlainText().startsWith(QString::fromStdString(chosen) + "\n"));

    if (recheck == "fix") {
        window.SetReview([](const FixReview&) { return true; });
        QCOMPARE(FixToTheEnd(window), QString("Fixed 1 of 1 ROM"));
    } else {
        QSignalSpy compared(&window.Work(), &CollectionWork::StampsCompared);
        // Mapper 4, horizontal, with a battery: the header the database has, written as another
        // program would write it.
        testing::WriteFileBytes(chosen, RomFile(InesHeader(8, 16, 4, 2), FixtureRomData('B')));
        window.Work().CompareStamps();
        QVERIFY(compared.wait(60000));
    }
    // Lets what the window has put off until later run, so that the selection and the pane have
    // reached their final state.
    QApplication::processEvents();
    const QModelIndexList selected = table->selectionModel()->selectedRows();
    if (kept) {
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected.at(0).data().toString(), QString("b1.nes"));
        // The current row and the selected row are kept apart by the view. Both have to move with
        // the ROM, or the keyboard would go on from another one.
        QCOMPARE(table->currentIndex().row(), selected.at(0).row());
        QVERIFY2(
            detail->toPlainText().startsWith(QString::fromStdString(chosen) + "\nVerdict: match\n"),
            qPrintable(detail->toPlainText()));
    } else {
        // The ROM matches now, so the filter for those that differ drops it.
        QCOMPARE(Shown(window, CheckTableModel::file), (QStringList{"b0.nes", "b2.nes"}));
        QCOMPARE(selected.size(), 0);
        // A view may choose a neighbour when the current row goes. That would put another ROM into
        // the pane without the user having asked for it.
        QVERIFY(!table->currentIndex().isValid());
        QCOMPARE(detail->toPlainText(), QString());
    }
    // The next choice is the user's again.
    table->setCurrentIndex(table->model()->index(0, 0));
    // Following the chosen ROM must end as soon as the user picks another row, or the pane would
    // hold on to the old one.
    QVERIFY2(detail->toPlainText().startsWith(QString::fromStdString(dir.File("b0.nes")) + "\n"),
             qPrintable(detail->toPlainText()));
}

// Caught with the third of five ROMs in hand: while it waits the window is
// usable and says how far the fix is; Cancel then lets that ROM be fixed
// whole and writes none after it.
void CollectionWindowTest::cancelStopsTheFixAfterTheRomInHand() {
    testing::TempDir dir;
    const std::string differs =
        RomFile(InesHeader(8, 16, 1, 1), FixtureRomData('B'));  // Fixture B: MMC3, horizontal
    // The 16 bytes of a right header for these ROMs. A fixed file is this header followed by the
    // old data.
    const std::string fixed = std::string("NES\x1a\x08\x10\x42", 7) + std::string(9, '\0');
    std::vector<std::string> paths;
    for (int i = 0; i < 5; ++i) {
        paths.push_back(dir.File("b" + std::to_string(i) + ".nes"));
        testing::WriteFileBytes(paths.back(), differs);
    }
    // The fix is held when it opens the third ROM. The first two are written by then, and the last
    // two have not been begun.
    testing::GatedFiles files(paths[2]);
    CollectionWindow window;
    // A failed check must not leave the fix waiting for ever.
    auto release = qScopeGuard([&] { files.Release(); });
    QVERIFY(CheckToTheEnd(window, dir.path()));
    window.show();
    QTableView* table = Table(window);
    SelectRows(table, {0, 1, 2, 3, 4});
    // Only the fix gets the gated files. The check before it opened the same ROMs and must not be
    // held.
    window.Work().SetFixFiles(&files);
    window.SetReview([](const FixReview&) { return true; });
    QSignalSpy finished(&window.Work(), &CollectionWork::FixFinished);
    window.FixSelected();
    // Ends when the fix waits at the third ROM, or at once when it has finished without stopping
    // there; the next line then fails and shows what it said.
    QTRY_VERIFY_WITH_TIMEOUT(files.Waiting() || !finished.isEmpty(), 60000);
    QVERIFY2(finished.isEmpty(), qPrintable(finished.value(0).value(0).toString()));

    auto* progress = window.findChild<QProgressBar*>(QStringLiteral("progress"));
    auto* cancel = window.findChild<QPushButton*>(QStringLiteral("cancel"));
    QVERIFY(progress->isVisible());
    QCOMPARE(progress->format(), QString("%v of %m ROMs fixed"));
    QCOMPARE(progress->maximum(), 5);
    // Two ROMs are done and the third is in hand. The bar is brought up to date by an event that
    // may still be on its way, so the value is waited for.
    QTRY_COMPARE(progress->value(), 2);
    QVERIFY(cancel->isVisible() && cancel->isEnabled());
    QCOMPARE(cancel->accessibleName(), QString("Cancel the fix"));
    // Neither a second fix nor a script may be started while this fix is writing the files.
    QVERIFY(!window.findChild<QPushButton*>(QStringLiteral("fixSelected"))->isEnabled());
    QVERIFY(!window.findChild<QPushButton*>(QStringLiteral("saveFixScript"))->isEnabled());
    // The table goes on: another row, another detail.
    table->setCurrentIndex(table->model()->index(4, 0));
    QVERIFY(window.findChild<QPlainTextEdit*>(QStringLiteral("detail"))
                ->toPlainText()
                .startsWith(QString::fromStdString(paths[4]) + "\n"));
    // Still held: everything above was done by the window while the fix was waiting.
    QVERIFY(finished.isEmpty());

    // The click must come before the release. Otherwise the fix could begin the fourth ROM before
    // it learns of the cancel.
    QTest::mouseClick(cancel, Qt::LeftButton);
    files.Release();
    QVERIFY(finished.wait(60000));
    QCOMPARE(testing::WithoutUndo(finished.at(0).at(0).toString()),
             QString("The fix was cancelled, 3 of 5 fixed: the other 2 were not written"));
    // The line beside the buttons carries the whole message, with the part that the comparison
    // above leaves out.
    QCOMPARE(Text(window, "saved"), finished.at(0).at(0).toString());
    for (int i = 0; i < 5; ++i) {
        std::string now = testing::ReadFileBytes(paths[static_cast<std::size_t>(i)]);
        // The ROM in hand is written whole, never in part: the first three files have the new
        // header and the old data, the last two are untouched.
        QCOMPARE(now, i < 3 ? fixed + differs.substr(16) : differs);
    }
    // The rows of the ROMs that were fixed are checked again even though the fix was cancelled.
    QCOMPARE(Shown(window, CheckTableModel::verdict),
             (QStringList{"match", "match", "match", "differs", "differs"}));
    QVERIFY(!progress->isVisible());
    QVERIFY(window.findChild<QPushButton*>(QStringLiteral("fixSelected"))->isEnabled());
}

// Fix to and the opt-in for headerless ROMs act as --target and
// --add-headers: a match in iNES gets a fix to NES 2.0 only when that is
// chosen, and a headerless ROM a header only when the user asks.
void CollectionWindowTest::theFormatChosenAndTheHeaderOptInMakeTheFix() {
    FixtureFolder folder;
    const std::string match = folder.dir.File("a match.nes");
    const std::string headerless = folder.dir.File("sub/e headerless.NES");
    const std::string matchBefore = testing::ReadFileBytes(match);
    const std::string data = testing::ReadFileBytes(headerless);
    CollectionWindow window;
    QVERIFY(CheckToTheEnd(window, folder.dir.path()));
    window.SetReview([](const FixReview&) { return true; });
    QTableView* table = Table(window);
    QCOMPARE(Shown(window, CheckTableModel::file).at(4), QStringLiteral("e headerless.NES"));
    // Row 0 is the match and row 4 the headerless ROM. Both stay selected for the second fix
    // below.
    SelectRows(table, {0, 4});
    // Under the format chosen at first a match has nothing to change, and a headerless ROM is not
    // given a header unasked.
    QCOMPARE(FixToTheEnd(window),
             QStringLiteral("Nothing to fix: none of the selected ROMs has a fix"));
    QCOMPARE(testing::ReadFileBytes(match), matchBefore);
    QCOMPARE(testing::ReadFileBytes(headerless), data);

    auto* target = window.findChild<QComboBox*>(QStringLiteral("target"));
    // Choosing the target is enough to give the match a fix; the folder is not checked again for
    // it.
    target->setCurrentIndex(target->findText(QStringLiteral("NES 2.0")));
    QString said = FixToTheEnd(window);
    QCOMPARE(testing::WithoutUndo(said), QStringLiteral("Fixed 1 of 1 ROM"));
    std::string now = testing::ReadFileBytes(match);
    // The bits under the mask 0C in byte 7 tell the format of a header, and 08 stands for NES 2.0.
    QCOMPARE(now[7] & 0x0C, 0x08);
    QCOMPARE(now.substr(16), matchBefore.substr(16));
    QCOMPARE(Shown(window, CheckTableModel::verdict).at(0), QStringLiteral("match"));
    QCOMPARE(testing::ReadFileBytes(headerless), data);

    window.findChild<QCheckBox*>(QStringLiteral("addHeaders"))->setChecked(true);
    // Selecting rows adds to the selection, so the match has to be taken out before the headerless
    // ROM is fixed alone.
    table->clearSelection();
    SelectRows(table, {4});
    QCOMPARE(FixToTheEnd(window), QStringLiteral("Fixed 1 of 1 ROM"));
    now = testing::ReadFileBytes(headerless);
    // The new header comes in front and nothing is lost behind it: 16 bytes more, with the old
    // data from byte 16 on. The format is NES 2.0, as that is still the target.
    QCOMPARE(now.size(), data.size() + 16);
    QCOMPARE(now.substr(0, 4), std::string("NES\x1a"));
    QCOMPARE(now[7] & 0x0C, 0x08);
    QCOMPARE(now.substr(16), data);
    QCOMPARE(Shown(window, CheckTableModel::verdict).at(4), QStringLiteral("match"));
}

// Fix to: lists every target of --target; "No header" sees a ROM without one
// as a match and another target sees it as headerless again; its fix takes
// the header off, and the row checked again matches.
void CollectionWindowTest::fixToNoHeaderTakesHeadersOffAndMatchesRomsWithoutOne() {
    FixtureFolder folder;
    const std::string match = folder.dir.File("a match.nes");
    const std::string before = testing::ReadFileBytes(match);
    CollectionWindow window;
    QVERIFY(CheckToTheEnd(window, folder.dir.path()));
    QStringList changes;
    window.SetReview([&changes](const FixReview& review) {
        for (const FixReview::Row& row : review.rows) {
            changes << row.change;
        }
        return true;
    });
    auto* target = window.findChild<QComboBox*>(QStringLiteral("target"));
    QStringList listed;
    for (int i = 0; i < target->count(); ++i) {
        listed.append(target->itemText(i));
    }
    QStringList profiles;
    // The box must hold the captions of all profiles in their order, so a profile that is added
    // without being listed fails here.
    for (const TargetProfile& profile : TargetProfiles()) {
        profiles.append(QString::fromLatin1(profile.caption));
    }
    QCOMPARE(listed, profiles);
    QCOMPARE(Shown(window, CheckTableModel::verdict).at(4), QStringLiteral("headerless"));

    target->setCurrentIndex(target->findText(QStringLiteral("No header")));
    // The verdict follows the target at once, with no new check: under "No header" a file without
    // one is what is wanted.
    QCOMPARE(Shown(window, CheckTableModel::verdict).at(4), QStringLiteral("match"));
    // The verdict and the fix are two things here: the row matches for its data, and still has a
    // header that is to come off.
    QCOMPARE(Shown(window, CheckTableModel::notes).at(0), QStringLiteral("to fix: no header"));
    // A wrong header is as good as a right one when it comes off.
    QCOMPARE(Shown(window, CheckTableModel::verdict).at(1), QStringLiteral("match"));
    QCOMPARE(Shown(window, CheckTableModel::differs).at(1), QString());
    QCOMPARE(Shown(window, CheckTableModel::notes).at(1), QStringLiteral("to fix: no header"));
    Table(window)->setCurrentIndex(Table(window)->model()->index(1, CheckTableModel::verdict));
    const QString differsDetail =
        window.findChild<QPlainTextEdit*>(QStringLiteral("detail"))->toPlainText();
    QVERIFY2(differsDetail.contains(QStringLiteral("Verdict: match\n")), qPrintable(differsDetail));
    QVERIFY2(!differsDetail.contains(QStringLiteral("differs:")), qPrintable(differsDetail));
    // There and back again: what the row said under the first target must not be lost by the
    // change.
    target->setCurrentIndex(target->findText(QStringLiteral("iNES")));
    QCOMPARE(Shown(window, CheckTableModel::verdict).at(4), QStringLiteral("headerless"));
    target->setCurrentIndex(target->findText(QStringLiteral("No header")));

    QTableView* table = Table(window);
    table->setCurrentIndex(table->model()->index(0, CheckTableModel::verdict));
    QVERIFY(window.findChild<QPlainTextEdit*>(QStringLiteral("detail"))
                ->toPlainText()
                .contains(QStringLiteral("Fixed:   no header")));
    // Making row 0 current may have changed the selection, so it is set anew to that row alone.
    table->clearSelection();
    SelectRows(table, {0});
    QCOMPARE(FixToTheEnd(window), QStringLiteral("Fixed 1 of 1 ROM"));
    QCOMPARE(changes, QStringList{"header removed"});
    // Precisely the first 16 bytes are gone, and the game's data is as it was.
    QCOMPARE(testing::ReadFileBytes(match), before.substr(16));
    QCOMPARE(Shown(window, CheckTableModel::verdict).at(0), QStringLiteral("match"));
}

// The command line refuses --add-headers with --target headerless: under No
// header the box is off and its tip says why, and its tick comes back with
// another target.
void CollectionWindowTest::underNoHeaderTheHeaderOptInIsOffAndKeptForAnotherTarget() {
    FixtureFolder folder;
    CollectionWindow window;
    QVERIFY(CheckToTheEnd(window, folder.dir.path()));
    auto* target = window.findChild<QComboBox*>(QStringLiteral("target"));
    auto* addHeaders = window.findChild<QCheckBox*>(QStringLiteral("addHeaders"));
    QVERIFY(addHeaders->isEnabled());
    QCOMPARE(addHeaders->toolTip(), QString());
    // Ticked while the box is enabled. The tick has to survive the change to a target under which
    // it has no effect.
    addHeaders->setChecked(true);

    target->setCurrentIndex(target->findText(QStringLiteral("No header")));
    QVERIFY(!addHeaders->isEnabled());
    QVERIFY2(addHeaders->toolTip().contains(QStringLiteral("No header takes headers off")),
             qPrintable(addHeaders->toolTip()));
    // Disabled but still ticked: the choice is kept, so that the user does not have to make it
    // twice.
    QVERIFY(addHeaders->isChecked());

    target->setCurrentIndex(target->findText(QStringLiteral("iNES")));
    QVERIFY(addHeaders->isEnabled());
    QVERIFY(addHeaders->isChecked());
    QCOMPARE(addHeaders->toolTip(), QString());
}

// The check does not know which target the user will choose: a ROM whose
// name leaves no room for the name the file without its header has beside
// it first is left out with the reason when No header is chosen after a
// check under another target, as a check under No header leaves it out.
void CollectionWindowTest::noHeaderChosenAfterTheCheckForeseesANameTooLongForTheNewFile() {
    testing::TempDir dir;
    // A folder of short names: the new file's name, 10 bytes longer than the ROM's, is 144.
    testing::TestFiles files;
    // 143 bytes for a name and 4095 for a path. The files object is made before the window, which
    // uses it for the check, and so outlives it.
    files.limits = NameLimits{143, 4095};
    // 130 letters and ".nes" are 134 bytes, which fits. The name beside it has a dot in front and
    // ".XXXXXXXX" behind, 10 bytes more: 134 + 10 = 144, one more than 143.
    const std::string name = std::string(130, 'n') + ".nes";
    const std::string rom = dir.File(name);
    const std::string bytes = RomFile(InesHeader(2, 1, 0, 1), FixtureRomData('A'));
    testing::WriteFileBytes(rom, bytes);
    CollectionWindow window;
    window.Work().SetCheckFiles(&files);
    QVERIFY(CheckToTheEnd(window, dir.path()));
    // Under the target of the check no new file is needed for this ROM, so there is nothing to
    // report yet.
    QCOMPARE(Shown(window, CheckTableModel::notes).at(0), QString());

    auto* target = window.findChild<QComboBox*>(QStringLiteral("target"));
    target->setCurrentIndex(target->findText(QStringLiteral("No header")));
    // The reason comes up with the choice of the target, before any fix is tried, and gives the
    // name and both lengths.
    QCOMPARE(Shown(window, CheckTableModel::notes).at(0),
             QStringLiteral("no fix: the name a new file in its place has beside it first, .") +
                 QString::fromStdString(name) +
                 QStringLiteral(".XXXXXXXX, is 144 bytes long, longer than its folder takes (143 "
                                "bytes)"));
    SelectRows(Table(window), {0});
    // A ROM that has been left out is not offered for a fix, so no review opens and the file is
    // not touched.
    QCOMPARE(FixToTheEnd(window),
             QStringLiteral("Nothing to fix: none of the selected ROMs has a fix"));
    QCOMPARE(testing::ReadFileBytes(rom), bytes);
}

// Bytes after the game keep its header on under No header, until a trim
// cuts them: then the row and the detail pane say the fix Fix Selected makes.
void CollectionWindowTest::underNoHeaderATrimCutsTheBytesThatKeptTheHeaderOn() {
    testing::TempDir dir;
    const std::string rom = dir.File("a junk.nes");
    const std::string data = FixtureRomData('A');
    // A right header, the game's data and 400 more bytes that belong to neither.
    testing::WriteFileBytes(rom, RomFile(InesHeader(2, 1, 0, 1), data, std::string(400, 'j')));
    CollectionWindow window;
    QVERIFY(CheckToTheEnd(window, dir.path()));
    window.SetReview([](const FixReview&) { return true; });
    auto* target = window.findChild<QComboBox*>(QStringLiteral("target"));
    target->setCurrentIndex(target->findText(QStringLiteral("No header")));
    QTableView* table = Table(window);
    table->setCurrentIndex(table->model()->index(0, CheckTableModel::verdict));
    auto* detail = window.findChild<QPlainTextEdit*>(QStringLiteral("detail"));
    // Only the end of the notes is compared, as the row may have something else to say in front of
    // it.
    QVERIFY2(Shown(window, CheckTableModel::notes)
                 .at(0)
                 .endsWith(QStringLiteral(
                     "no fix: 400 bytes follow the game's data, which a file without a "
                     "header would keep as part of it")),
             qPrintable(Shown(window, CheckTableModel::notes).at(0)));
    QVERIFY2(detail->toPlainText().contains(QStringLiteral("No fix: 400 bytes follow")),
             qPrintable(detail->toPlainText()));

    // Row and pane must both change with the tick alone. The pane already shows this ROM, so it
    // has to be written anew without a new choice of a row.
    window.findChild<QCheckBox*>(QStringLiteral("trim"))->setChecked(true);
    QVERIFY2(Shown(window, CheckTableModel::notes)
                 .at(0)
                 .endsWith(QStringLiteral("to fix: 400 bytes cut off, no header")),
             qPrintable(Shown(window, CheckTableModel::notes).at(0)));
    const QString shown = detail->toPlainText();
    QVERIFY2(shown.contains(QStringLiteral("Fixed:   no header")), qPrintable(shown));
    QVERIFY2(shown.contains(QStringLiteral("400 bytes cut off")), qPrintable(shown));
    QVERIFY2(!shown.contains(QStringLiteral("No fix:")), qPrintable(shown));
    SelectRows(table, {0});
    QCOMPARE(FixToTheEnd(window), QStringLiteral("Fixed 1 of 1 ROM"));
    // Both parts of the fix are done in one go: the header in front and the 400 bytes behind are
    // gone, and what is left is the game alone.
    QCOMPARE(testing::ReadFileBytes(rom), data);
}

void CollectionWindowTest::theRenameBoxesNameTheRowsAndFixSelectedRenames_data() {
    // `header` says whether the file has a header to begin with; the next three are the boxes that
    // are ticked. `change` is the wording in the review, with DIR for the temporary folder, which
    // is not known yet.
    QTest::addColumn<bool>("header");
    QTest::addColumn<bool>("rename");
    QTest::addColumn<bool>("organise");
    QTest::addColumn<bool>("unh");
    QTest::addColumn<QString>("name");  // after the fix; "a.nes" for no rename
    QTest::addColumn<QString>("change");
    const QString game = "Fixture A - NROM vertical";
    QTest::newRow("the database's name") << true << true << false << false << game + ".nes"
                                         << "renamed to " + game + ".nes";
    // Only the extension changes: the name is the file's own, as the box for the database's name
    // is not ticked.
    QTest::newRow("a .unh name for a ROM without a header")
        << false << false << false << true << "a.unh"
        << "renamed to a.unh";
    QTest::newRow("the database's name in .unh") << false << true << false << true << game + ".unh"
                                                 << "renamed to " + game + ".unh";
    // The fix gives this ROM a header, so it is no longer one without, and the extension stays
    // .nes though the .unh box is ticked.
    QTest::newRow("a header given keeps .nes")
        << false << true << false << true << game + ".nes"
        << "header added (iNES), renamed to " + game + ".nes";
    QTest::newRow("a ROM with a header keeps .nes") << true << false << false << true << "a.nes"
                                                    << "";
    // Ticked after the rename box, which it unticks.
    QTest::newRow("sorted into the database's folders")
        << true << true << true << false << "dest/Homebrew/Fixtures/" + game + ".nes"
        << "renamed to DIR/dest/Homebrew/Fixtures/" + game + ".nes";
}

// The rename boxes aim each row at its new name, which its notes say, the
// review says in words and Fix Selected gives the file.
void CollectionWindowTest::theRenameBoxesNameTheRowsAndFixSelectedRenames() {
    QFETCH(bool, header);
    QFETCH(bool, rename);
    QFETCH(bool, organise);
    QFETCH(bool, unh);
    QFETCH(QString, name);
    QFETCH(QString, change);
    testing::TempDir dir;
    const std::string data = FixtureRomData('A');
    testing::WriteFileBytes(dir.File("a.nes"),
                            header ? RomFile(InesHeader(2, 1, 0, 1), data) : data);
    // Sorting wants a folder that exists. It is made for each row of data; in those that do not
    // sort it stays empty.
    std::filesystem::create_directory(dir.File("dest"));
    CollectionWindow window;
    QVERIFY(CheckToTheEnd(window, dir.path()));
    // The header opt-in of the row that gives one.
    window.findChild<QCheckBox*>(QStringLiteral("addHeaders"))
        ->setChecked(change.startsWith("header added"));
    auto* renameBox = window.findChild<QCheckBox*>(QStringLiteral("rename"));
    renameBox->setChecked(rename);
    if (organise) {
        auto* dest = window.findChild<QLineEdit*>(QStringLiteral("organiseDest"));
        // The folder is filled in before the box is ticked, as ticking it with no usable folder
        // brings up a complaint and names no row.
        dest->setText(QString::fromStdString(dir.File("dest")));
        window.findChild<QCheckBox*>(QStringLiteral("organise"))->setChecked(true);
        // A ROM is either renamed where it is or sorted into folders, so ticking one box takes the
        // tick from the other.
        QVERIFY(!renameBox->isChecked());
    }
    window.findChild<QCheckBox*>(QStringLiteral("unh"))->setChecked(unh);
    const QString notes = Shown(window, CheckTableModel::notes).at(0);
    const std::string renamed = dir.File(name.toStdString());
    // The row without a rename ends here: nothing in the notes, and no fix to run.
    if (name == "a.nes") {
        QVERIFY2(!notes.contains("rename"), qPrintable(notes));
        return;
    }
    // The notes give the whole path of the new name, folders included, so that a sorted ROM shows
    // where it will go.
    QVERIFY2(notes.endsWith("to rename: " + QString::fromStdString(renamed)), qPrintable(notes));

    QStringList shown;
    window.SetReview([&](const FixReview& review) {
        for (const FixReview::Row& row : review.rows) {
            shown << row.change;
        }
        return true;
    });
    SelectRows(Table(window), {0});
    // When this fails, the message shows what the review offered.
    QVERIFY2(FixToTheEnd(window).startsWith("Fixed 1 of 1"), qPrintable(shown.join(";")));
    // The comparison puts the real temporary folder in place of DIR; rows without it are compared
    // as they are.
    QCOMPARE(shown,
             QStringList{QString(change).replace("DIR", QString::fromStdString(dir.path()))});
    QVERIFY(!std::filesystem::exists(dir.File("a.nes")));
    // The data has to stand at the end of the file, whether or not a header is in front of it.
    QVERIFY(testing::ReadFileBytes(renamed).ends_with(data));
    // Checked again under its new name, with nothing left to rename.
    QCOMPARE(Shown(window, CheckTableModel::file).at(0), name.section('/', -1));
    // After the fix the row stands for the file under its new name, and a second run would have
    // nothing to do.
    QVERIFY2(!Shown(window, CheckTableModel::notes).at(0).contains("rename"),
             qPrintable(Shown(window, CheckTableModel::notes).at(0)));
}

// Under the header's own format a trim is all the fix of a matching ROM:
// the row, the pane and Fix Selected agree on it.
void CollectionWindowTest::aTrimUnderKeepIsSaidInTheRowAndThePane() {
    testing::TempDir dir;
    const std::string rom = dir.File("a junk.nes");
    const std::string good = RomFile(InesHeader(2, 1, 0, 1), FixtureRomData('A'));
    // The ROM is right in all but its length: 400 bytes follow the end of the game.
    testing::WriteFileBytes(rom, good + std::string(400, 'j'));
    CollectionWindow window;
    QVERIFY(CheckToTheEnd(window, dir.path()));
    window.SetReview([](const FixReview&) { return true; });
    QTableView* table = Table(window);
    table->setCurrentIndex(table->model()->index(0, CheckTableModel::verdict));
    auto* detail = window.findChild<QPlainTextEdit*>(QStringLiteral("detail"));
    // Without the tick the extra bytes are not offered for cutting, neither in the pane nor in the
    // notes.
    QVERIFY(!detail->toPlainText().contains(QStringLiteral("Trimmed:")));
    QVERIFY(!Shown(window, CheckTableModel::notes).at(0).contains(QStringLiteral("cut off")));

    window.findChild<QCheckBox*>(QStringLiteral("trim"))->setChecked(true);
    // The fix has this one part, since the header is right and its format is kept.
    QVERIFY2(Shown(window, CheckTableModel::notes)
                 .at(0)
                 .endsWith(QStringLiteral("to fix: 400 bytes cut off")),
             qPrintable(Shown(window, CheckTableModel::notes).at(0)));
    const QString shown = detail->toPlainText();
    QVERIFY2(shown.contains(QStringLiteral("Trimmed: 400 bytes cut off")), qPrintable(shown));
    // The pane's sentence for a ROM without a fix must be gone, or it would contradict the line
    // about the bytes cut off.
    QVERIFY2(!shown.contains(QStringLiteral("changes nothing")), qPrintable(shown));
    SelectRows(table, {0});
    QCOMPARE(FixToTheEnd(window), QStringLiteral("Fixed 1 of 1 ROM"));
    // The header and the game stay byte for byte, and only the tail is gone.
    QCOMPARE(testing::ReadFileBytes(rom), good);
}

// Sorting into a folder that is not there aims no row at a name, and says why.
void CollectionWindowTest::sortingIntoAFolderNotThereIsSaid() {
    testing::TempDir dir;
    testing::WriteFileBytes(dir.File("a.nes"),
                            RomFile(InesHeader(2, 1, 0, 1), FixtureRomData('A')));
    CollectionWindow window;
    QVERIFY(CheckToTheEnd(window, dir.path()));
    // The path lies in the temporary folder but was never made, so it is sure to be missing.
    window.findChild<QLineEdit*>(QStringLiteral("organiseDest"))
        ->setText(QString::fromStdString(dir.File("none")));
    window.findChild<QCheckBox*>(QStringLiteral("organise"))->setChecked(true);
    QCOMPARE(window.findChild<QLabel*>(QStringLiteral("saved"))->text(),
             "Sort into folders under: needs a folder that is there: " +
                 QString::fromStdString(dir.File("none")));
    // No row may promise a name that the fix could not give.
    QVERIFY(!Shown(window, CheckTableModel::notes).at(0).contains("rename"));
}

// Another program wrote a ROM while the user was away: when the window is
// active again, that ROM's row is checked again; the others stay as they were.
void CollectionWindowTest::backInTheWindowTheRowsOfFilesChangedMeanwhileAreCheckedAgain() {
    FixtureFolder folder;
    CollectionWindow window;
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    QVERIFY(CheckToTheEnd(window, folder.dir.path()));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy compared(&window.Work(), &CollectionWork::StampsCompared);
    // Becoming active is what sets off the comparison of the stamps; the test does not ask for it
    // itself.
    QApplication::setActiveWindow(&window);
    // The signal may have come while the window was being made active, so the count is looked at
    // before waiting for another one.
    QVERIFY(compared.count() > 0 || compared.wait(60000));
    // The notes are taken after this first comparison, which may itself read freshly written files
    // again. They are what the later notes are measured against.
    const QStringList notes = Shown(window, CheckTableModel::notes);

    QWidget other;
    other.show();
    // The other window takes the activation away, so that coming back to the first one is a real
    // change.
    QApplication::setActiveWindow(&other);
    // The header the database has for game B, put there without the window's help.
    testing::WriteFileBytes(folder.dir.File("b differs.nes"),
                            RomFile(InesHeader(8, 16, 4, 2), FixtureRomData('B')));
    // Emptied, so that the signal of the first comparison is not taken for that of the second.
    compared.clear();
    QApplication::setActiveWindow(&window);
    QVERIFY(compared.count() > 0 || compared.wait(60000));
    QCOMPARE(Shown(window, CheckTableModel::verdict),
             (QStringList{"match", "match", "unknown", "error", "headerless"}));
    QStringList now = Shown(window, CheckTableModel::notes);
    QVERIFY2(now[1].contains("changed since the check; checked again"), qPrintable(now[1]));
    // The row that changed is taken out of both lists, and all the others must say what they said
    // before.
    now.removeAt(1);
    QStringList before = notes;
    before.removeAt(1);
    QCOMPARE(now, before);
}

}  // namespace ombrix

OMBRIX_WINDOW_TEST_MAIN(ombrix::CollectionWindowTest)
#include "collection_window_test.moc"
