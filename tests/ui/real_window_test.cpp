// The window on a real X server with a window manager, driven with xdotool
// as a user drives it: keys and clicks go through the server, so pop-ups,
// grabs and focus behave as on a desktop. with_x_server.sh starts the server.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QMetaEnum>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QUrl>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "gamedb/verdict.h"
#include "tests/support/gamedb_fixture.h"
#include "tests/support/gated_files.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"
#include "tests/ui/config_home.h"
#include "tests/ui/window_test_main.h"
#include "tests/ui/without_undo.h"
#include "ui/check_table_model.h"
#include "ui/collection_window.h"
#include "ui/main_form.h"
#include "ui/program.h"
#include "ui/status_line.h"

namespace ombrix {
namespace {

// Runs xdotool to its end. The window does not answer meanwhile; the X server
// queues what xdotool sends until it does.
void Xdotool(const QStringList& arguments) {
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    QVERIFY2(tool.waitForFinished(10000), "xdotool did not finish");
    QVERIFY2(tool.exitCode() == 0, tool.readAllStandardError().constData());
}

// One key or several, separated by blanks, pressed in turn.
void Key(const char* keys) {
    Xdotool(QStringList{QStringLiteral("key")} + QString::fromLatin1(keys).split(u' '));
}

// Typed a character at a time, as a user types, into the focused control.
void Type(const QString& text) {
    Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
}

// xdotool counts the screen's own pixels; Qt's scaling makes each of its pixels several.
void PointAt(const QWidget* widget, QPoint where) {
    QPoint global = (widget->mapToGlobal(QPointF(where)) * widget->devicePixelRatioF()).toPoint();
    Xdotool(
        {QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())});
}

void ClickAt(const QWidget* widget, QPoint where) {
    PointAt(widget, where);
    Xdotool({QStringLiteral("click"), QStringLiteral("1")});
}

// What a user sees of a dialog: its kind, title, text and buttons, and where the focus is.
QString Described(const QWidget* dialog) {
    QString said =
        QString("%1 \"%2\"")
            .arg(QString::fromLatin1(dialog->metaObject()->className()), dialog->windowTitle());
    if (const auto* box = qobject_cast<const QMessageBox*>(dialog)) {
        said += QString(" saying \"%1\"").arg(box->text());
    }
    QStringList buttons;
    for (const QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
        if (button->isVisible() && !button->text().isEmpty()) {
            buttons << button->text();
        }
    }
    said += QString(", buttons [%1]").arg(buttons.join(", "));
    const QWidget* focus = QApplication::focusWidget();
    const QWidget* active = QApplication::activeWindow();
    said += QString(", focus on %1 in %2")
                .arg(focus != nullptr ? QString::fromLatin1(focus->metaObject()->className()) +
                                            " " + focus->objectName()
                                      : QString("nothing"),
                     active != nullptr ? QString::fromLatin1(active->metaObject()->className()) +
                                             " \"" + active->windowTitle() + "\""
                                       : QString("no window"));
    return said;
}

void CloseDialog(QWidget* dialog) {
    if (auto* modal = qobject_cast<QDialog*>(dialog)) {
        modal->reject();
    } else {
        dialog->close();
    }
}

// Far longer than a dialog takes to come into focus, or to close after its
// answer, on a loaded machine.
constexpr int dialogMs = 30000;

// Answers each modal dialog once it has the focus, one answer for each, from
// inside the dialog's own event loop. A dialog without an answer is rejected
// and counted. One still open long after it came, unanswered for want of the
// focus or left open by a wrong answer, fails the test and is closed: the
// test's own code waits under the dialog's event loop and would otherwise hang.
class User {
  public:
    using Answer = std::function<void(QWidget* dialog)>;

    explicit User(std::deque<Answer> answers) : answers_(std::move(answers)) {
        QObject::connect(&poll_, &QTimer::timeout, [this] { Poll(); });
        poll_.start(20);
    }

    bool allAnswered() const { return answers_.empty(); }
    int unexpected() const { return unexpected_; }
    // The icon sizes of each dialog answered, in order.
    const QList<QList<QSize>>& icons() const { return icons_; }
    // For a wait on the answers: how many are left, and the dialogs answered so far.
    QString Left() const {
        return QString("%1 answers left after %2 dialogs: %3")
            .arg(answers_.size())
            .arg(seen_.size())
            .arg(seen_.isEmpty() ? QString("none") : seen_.join("; "));
    }

  private:
    void Poll() {
        QWidget* dialog = QApplication::activeModalWidget();
        if (dialog == nullptr || !dialog->isVisible()) {
            open_ = nullptr;
            return;
        }
        if (dialog != open_) {
            open_ = dialog;
            openFor_.start();
        } else if (openFor_.hasExpired(dialogMs)) {
            GiveUp(dialog);
            return;
        }
        if (dialog == answered_ || QApplication::activeWindow() != dialog) {
            return;
        }
        answered_ = dialog;
        icons_ << dialog->windowIcon().availableSizes();
        seen_ << Described(dialog);
        if (answers_.empty()) {
            ++unexpected_;
            CloseDialog(dialog);
            return;
        }
        Answer answer = std::move(answers_.front());
        answers_.pop_front();
        answer(dialog);
    }

    void GiveUp(QWidget* dialog) {
        const QString waited = dialog == answered_ ? QString("to close after its answer")
                                                   : QString("to take the focus for its answer");
        QTest::qFail(qPrintable(QString("Waited %1 s for a dialog %2; it is still open: %3")
                                    .arg(dialogMs / 1000)
                                    .arg(waited, Described(dialog))),
                     __FILE__, __LINE__);
        open_ = nullptr;
        CloseDialog(dialog);
    }

    std::deque<Answer> answers_;
    QPointer<QWidget> answered_;
    QPointer<QWidget> open_;
    QElapsedTimer openFor_;
    QTimer poll_;
    int unexpected_ = 0;
    QList<QList<QSize>> icons_;
    QStringList seen_;
};

User::Answer Keys(const char* keys) {
    return [keys](QWidget*) { Key(keys); };
}

User::Answer TypeAndEnter(const QString& text) {
    return [text](QWidget*) {
        Type(text);
        Key("Return");
    };
}

// A button the box lacks fails the test at once, with the buttons it has.
User::Answer ClickButton(QMessageBox::StandardButton which) {
    return [which](QWidget* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        QAbstractButton* button = box != nullptr ? box->button(which) : nullptr;
        if (button == nullptr) {
            QTest::qFail(
                qPrintable(
                    QString("No button %1 to click on %2")
                        .arg(QMetaEnum::fromType<QMessageBox::StandardButtons>().valueToKey(which))
                        .arg(Described(dialog))),
                __FILE__, __LINE__);
            CloseDialog(dialog);
            return;
        }
        ClickAt(button, button->rect().center());
    };
}

// The top-level windows on screen but the main window, pop-ups and tool tips included.
QStringList OtherVisibleWindows(const QWidget* main) {
    QStringList visible;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top != main && top->isVisible()) {
            visible << QString::fromLatin1(top->metaObject()->className()) + " " +
                           top->objectName();
        }
    }
    return visible;
}

QPoint IndicatorCentre(const QCheckBox* box) {
    QStyleOptionButton option;
    option.initFrom(box);
    return box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box).center();
}

void WriteBytes(const QString& path, const std::string& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes.data(), static_cast<qint64>(bytes.size())),
             static_cast<qint64>(bytes.size()));
}

// The frame the window manager gave `window`, as the platform last heard of it: a
// widget's own copy is refreshed only when the window itself moves or resizes.
QRect Frame(const QWidget* window) {
    return window->windowHandle()->frameGeometry();
}

// Empty once the window manager has framed `window`, title bar and all: it does so a
// moment after the window shows, and Qt's frame until then is a guess, even of no size.
QString Unframed(const QWidget* window) {
    const QRect frame = Frame(window);
    const QRect inside = window->windowHandle()->geometry();
    if (frame.contains(inside) && frame.height() > inside.height()) {
        return {};
    }
    return QString("a frame %1,%2 %3 x %4 around the window %5,%6 %7 x %8")
        .arg(frame.x())
        .arg(frame.y())
        .arg(frame.width())
        .arg(frame.height())
        .arg(inside.x())
        .arg(inside.y())
        .arg(inside.width())
        .arg(inside.height());
}

void ShowAndWait(MainForm& form) {
    form.CenterOnScreen();
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QTRY_COMPARE(Unframed(&form), QString());
}

// The data home, where the window finds the database, is a folder of its own
// holding `database` while this lives.
class DataHomeWithDatabase {
  public:
    explicit DataHomeWithDatabase(const std::string& database) : old_(qgetenv("XDG_DATA_HOME")) {
        made_ = QDir(home_.path()).mkpath("corvalen-ombrix") &&
                QFile::copy(QString::fromStdString(database),
                            home_.filePath("corvalen-ombrix/nes20db.xml"));
        qputenv("XDG_DATA_HOME", QFile::encodeName(home_.path()));
    }
    ~DataHomeWithDatabase() { qputenv("XDG_DATA_HOME", old_); }
    DataHomeWithDatabase(const DataHomeWithDatabase&) = delete;
    DataHomeWithDatabase& operator=(const DataHomeWithDatabase&) = delete;

    bool made() const { return made_; }

  private:
    QTemporaryDir home_;
    QByteArray old_;
    bool made_ = false;
};

// Far longer than a check or a fix of the tests' folders takes on a loaded machine.
constexpr int checkMs = 60000;

// The text `widget` draws, as wide and tall as it is; `room`, where it draws it.
QString CutText(const QWidget* widget, const QString& text, QSize needed, QSize room) {
    if (needed.width() <= room.width() && needed.height() <= room.height()) {
        return {};
    }
    return QString("%1 %2 \"%3\": needs %4 x %5 px, has %6 x %7")
        .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName(), text)
        .arg(needed.width())
        .arg(needed.height())
        .arg(room.width())
        .arg(room.height());
}

// Every caption of `top` that is not whole: a button's, a check box's or a label's text
// larger than the room its widget gives it, a choice of a list wider than the
// list's field, a column's header narrower than its title, a table row lower
// than its font, a progress bar's text wider than the bar.
QStringList CutCaptions(const QWidget* top) {
    QStringList cut;
    auto note = [&cut](const QString& said) {
        if (!said.isEmpty()) {
            cut << said;
        }
    };
    for (const QPushButton* button : top->findChildren<QPushButton*>()) {
        if (!button->isVisible()) {
            continue;
        }
        QStyleOptionButton option;
        option.initFrom(button);
        if (button->isDefault() || button->autoDefault()) {
            option.features |= QStyleOptionButton::AutoDefaultButton;
        }
        QRect room =
            button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        note(CutText(button, button->text(),
                     QFontMetrics(button->font()).size(Qt::TextShowMnemonic, button->text()),
                     room.size()));
    }
    for (const QCheckBox* box : top->findChildren<QCheckBox*>()) {
        if (!box->isVisible()) {
            continue;
        }
        QStyleOptionButton option;
        option.initFrom(box);
        option.text = box->text();
        QRect room = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
        note(CutText(box, box->text(),
                     QFontMetrics(box->font()).size(Qt::TextShowMnemonic, box->text()),
                     room.size()));
    }
    for (const QLabel* label : top->findChildren<QLabel*>()) {
        if (!label->isVisible() || label->text().isEmpty()) {
            continue;
        }
        QSize room = label->contentsRect().size();
        QSize needed = label->wordWrap()
                           ? QSize(room.width(), label->heightForWidth(label->width()) -
                                                     (label->height() - room.height()))
                           : QFontMetrics(label->font()).size(Qt::TextShowMnemonic, label->text());
        note(CutText(label, label->text(), needed, room));
    }
    for (const QComboBox* list : top->findChildren<QComboBox*>()) {
        if (!list->isVisible()) {
            continue;
        }
        QStyleOptionComboBox option;
        option.initFrom(list);
        option.editable = list->isEditable();
        option.frame = list->hasFrame();
        QRect field = list->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                    QStyle::SC_ComboBoxEditField, list);
        for (int i = 0; i < list->count(); ++i) {
            note(CutText(list, list->itemText(i),
                         QFontMetrics(list->font()).size(Qt::TextSingleLine, list->itemText(i)),
                         field.size()));
        }
    }
    for (const QTableView* table : top->findChildren<QTableView*>()) {
        if (!table->isVisible()) {
            continue;
        }
        // Where the style draws a column's title, beside the sort arrow any column may show.
        const QHeaderView* header = table->horizontalHeader();
        for (int i = 0; i < header->count(); ++i) {
            QStyleOptionHeader option;
            option.initFrom(header);
            option.orientation = Qt::Horizontal;
            option.state |= QStyle::State_Horizontal;
            option.section = i;
            option.text = table->model()->headerData(i, Qt::Horizontal).toString();
            option.sortIndicator = QStyleOptionHeader::SortDown;
            option.rect = QRect(header->sectionViewportPosition(i), 0, header->sectionSize(i),
                                header->height());
            QRect room = header->style()->subElementRect(QStyle::SE_HeaderLabel, &option, header);
            // In bold, as the style draws the titles while a row is selected.
            QFont bold = header->font();
            bold.setBold(true);
            note(CutText(header, option.text,
                         QFontMetrics(bold).size(Qt::TextSingleLine, option.text), room.size()));
        }
        int line = QFontMetrics(table->font()).height();
        int row = table->verticalHeader()->defaultSectionSize();
        note(CutText(table, "a row", QSize(1, line), QSize(1, row)));
    }
    for (const QProgressBar* bar : top->findChildren<QProgressBar*>()) {
        if (bar->isVisible() && bar->isTextVisible()) {
            note(CutText(bar, bar->text(),
                         QFontMetrics(bar->font()).size(Qt::TextSingleLine, bar->text()),
                         bar->contentsRect().size()));
        }
    }
    return cut;
}

// The part of `window` the screen's edge cuts off, if any.
QString OffTheScreen(const QWidget* window) {
    QRect screen = window->screen()->availableGeometry();
    QRect frame = Frame(window);
    if (screen.contains(frame)) {
        return {};
    }
    return QString("the window %1,%2 %3 x %4 on a screen of %5 x %6")
        .arg(frame.x())
        .arg(frame.y())
        .arg(frame.width())
        .arg(frame.height())
        .arg(screen.width())
        .arg(screen.height());
}

// Each verdict word the Verdict column cannot show whole, with the margins
// the style leaves either side of a cell's text.
QString CutVerdicts(const QTableView* table) {
    const int margin =
        table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1;
    const int room = table->columnWidth(CheckTableModel::verdict) - 2 * margin;
    QStringList cut;
    for (std::size_t i = 0; i < verdictCount; ++i) {
        QString word = QString::fromLatin1(VerdictWord(static_cast<Verdict>(i)));
        int needed = QFontMetrics(table->font()).horizontalAdvance(word);
        if (needed > room) {
            cut << QString("%1 needs %2 px, has %3").arg(word).arg(needed).arg(room);
        }
    }
    return cut.join("; ");
}

// A folder of one ROM of each verdict the fixture database gives, two of them
// to fix: each file's bytes, and its bytes once fixed.
struct FolderRom {
    const char* name;
    const char* verdict;
    std::string bytes;
    std::string fixed;
};

std::vector<FolderRom> FolderRoms() {
    using testing::FixtureRomData;
    using testing::InesHeader;
    using testing::RomFile;
    const std::string a = FixtureRomData('A');
    const std::string b = FixtureRomData('B');
    const std::string unknown =
        RomFile(InesHeader(2, 1, 0, 1), testing::PatternBytes(0x1234, 40960));
    return {
        {"a match.nes", "match", RomFile(InesHeader(2, 1, 0, 1), a),
         RomFile(InesHeader(2, 1, 0, 1), a)},
        // Mapper 1, vertical, no battery; the game is an MMC3, horizontal, with a battery.
        {"b differs.nes", "differs", RomFile(InesHeader(8, 16, 1, 1), b),
         RomFile(InesHeader(8, 16, 4, 2), b)},
        // Horizontal where the game is vertical; a name with a comma, as most dumps' names.
        {"c differs (USA, Europe).nes", "differs", RomFile(InesHeader(2, 1, 0, 0), a),
         RomFile(InesHeader(2, 1, 0, 1), a)},
        {"d unknown.nes", "unknown", unknown, unknown},
        {"e text.nes", "error", "This is no ROM.\n", "This is no ROM.\n"},
        {"f headerless.nes", "headerless", a, a},
    };
}

// `count` files named as ROMs, "00000.nes" on, that hold no ROM: rows of
// errors, in the order of their names.
void WriteNotRoms(const testing::TempDir& dir, int count) {
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "%05d.nes", i);
        testing::WriteFileBytes(dir.File(name), "This is no ROM.\n");
    }
}

void WriteFolder(const testing::TempDir& dir, const std::vector<FolderRom>& roms) {
    for (const FolderRom& rom : roms) {
        testing::WriteFileBytes(dir.File(rom.name), rom.bytes);
    }
}

// A column of the rows as the table shows them, top to bottom.
QStringList Shown(const CollectionWindow* window, int column) {
    QAbstractItemModel* model = window->findChild<QTableView*>(QStringLiteral("roms"))->model();
    QStringList cells;
    for (int row = 0; row < model->rowCount(); ++row) {
        cells.append(model->index(row, column).data().toString());
    }
    return cells;
}

QString LabelText(const CollectionWindow* window, const char* name) {
    return window->findChild<QLabel*>(QString::fromLatin1(name))->text();
}

// Each file of the folder, whole, as `Which` of FolderRom says it should be.
QStringList FilesNotAsThey(const testing::TempDir& dir, const std::vector<FolderRom>& roms,
                           std::string FolderRom::*which) {
    QStringList wrong;
    for (const FolderRom& rom : roms) {
        if (testing::ReadFileBytes(dir.File(rom.name)) != rom.*which) {
            wrong << QString::fromLatin1(rom.name);
        }
    }
    return wrong;
}

}  // namespace

class RealWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void theWindowOpensCentredAfterTheMapperMessage();
    void aFileOrFolderGivenAtTheStartOpensInTheWindow();
    void theProgramOpensTheFileOrFolderItIsGiven();
    void afterEveryPromptOnlyTheWindowIsLeftAndTheNextClickLands();
    void openRecentByKeyboardLoadsTheRomChosenAndPassesOverAGoneOne();
    void anNes20RomEditedByKeyboardIsSavedAsTyped();
    void anInesRomSwitchedToNes20IsSavedAsOne();
    void applyDatabaseFieldsByItsShortcutThenSaveMakesTheCheckAgree();
    void enterOnTheCleanQuestionKeepsBytes8To15AndEscapeWritesNothing();
    void aHaltedScriptSaysWhyBehindItsMessage();
    void cleanHeaderAndSaveSayWhatTheyDidBehindTheirClosingMessage();
    void cleanHeaderAndSaveRefuseAHeaderlessRom();
    void editUndoReviewsThenTakesBackTheSave();
    void aBlockedSaveSaysWhyBeforeItsQuestionAndTheFocusGoesToTheSwitch();
    void fieldsAScriptReadFromAnotherRomAreSavedOnlyWhenTheUserSaysSo();
    void theTitlePromptShowsAFullTitle();
    void theChoosersNameColumnShowsALongName();
    void checkFolderByKeyboardThenFixSelectedWritesTheDatabasesHeaders();
    void theSearchFindsRowsAsTheUserTypes();
    void theRowMenuActsOnTheRowsItIsOpenedOn();
    void cancelStopsALongCheckWithTheRowsCheckedSoFar();
    void everyColumnIsInViewBesideTheScrollBar();
    void everyCaptionOfTheCollectionWindowIsWhole();

  private:
    void OnlyTheWindowIsLeftAndAClickLands(MainForm& form, const char* box);
    void LoadByKeyboard(Program& program, const QString& rom);
    void SaveByKeyboard(Program& program);
    void Open(MainForm& form, const char* menu, const char* menuKeys, const char* itemKey);
    void CheckFolderByKeyboard(Program& program, const std::string& folder,
                               QPointer<CollectionWindow>& window);
};

// OMBRIX_TEST_POINTS sets the application font's size, as a desktop's font setting does.
void RealWindowTest::initTestCase() {
    bool given = false;
    double points = qEnvironmentVariable("OMBRIX_TEST_POINTS").toDouble(&given);
    if (given) {
        QFont font = QApplication::font();
        font.setPointSizeF(points);
        QApplication::setFont(font);
    }
}

void RealWindowTest::theWindowOpensCentredAfterTheMapperMessage() {
    QTemporaryDir dir;
    User user({Keys("Return")});
    Program program(QFile::encodeName(dir.filePath("mappers.dat")).toStdString());
    QVERIFY2(user.allAnswered(), qPrintable(user.Left()));
    QCOMPARE(user.unexpected(), 0);
    QCOMPARE(user.icons(), QList<QList<QSize>>{{QSize(32, 32)}});
    QTRY_COMPARE(OtherVisibleWindows(&program.form), QStringList());

    ShowAndWait(program.form);
    // The window manager adds its frame once the window is shown; the title
    // bar may shift the centre by half its height.
    QRect frame = Frame(&program.form);
    QPoint centre = program.form.screen()->availableGeometry().center();
    int titleBar = frame.height() - program.form.height();
    QVERIFY2(std::abs(frame.center().x() - centre.x()) <= 2 &&
                 std::abs(frame.center().y() - centre.y()) <= titleBar / 2 + 2,
             qPrintable(QString("frame centred at %1,%2, screen at %3,%4")
                            .arg(frame.center().x())
                            .arg(frame.center().y())
                            .arg(centre.x())
                            .arg(centre.y())));
}

// What `ombrix game.nes` and `ombrix FOLDER` start with: the window, active,
// the file loaded and nothing else shown; or the collection window over it,
// active, checking the folder.
void RealWindowTest::aFileOrFolderGivenAtTheStartOpensInTheWindow() {
    DataHomeWithDatabase home(testing::GameDatabaseFixturePath());
    QVERIFY(home.made());
    testing::TempDir dir;
    const std::vector<FolderRom> roms = FolderRoms();
    WriteFolder(dir, roms);
    const std::string rom = dir.File("b differs.nes");
    {
        Program program;
        program.Start(rom);
        QVERIFY(QTest::qWaitForWindowActive(&program.form));
        QCOMPARE(program.workspace.panel.romPath(), rom);
        QCOMPARE(program.form.findChild<QLineEdit*>(QStringLiteral("mapper"))->text(),
                 QStringLiteral("1"));
        QCOMPARE(OtherVisibleWindows(&program.form), QStringList());
    }
    Program program;
    program.Start(dir.path());
    QPointer<CollectionWindow> window;
    QTRY_VERIFY((window = program.form.findChild<CollectionWindow*>()) != nullptr);
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(window.data()));
    QTRY_COMPARE_WITH_TIMEOUT(window->Roms().rowCount(), static_cast<int>(roms.size()), checkMs);
    QVERIFY(program.form.isVisible());
    QCOMPARE(program.workspace.panel.romPath(), std::string());
}

namespace {

// The ids of the program's visible windows whose title matches `pattern`, one a
// line; empty while there is none.
QString VisibleWindowOf(qint64 pid, const QString& pattern) {
    QProcess search;
    search.start(
        QStringLiteral("xdotool"),
        {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
         QStringLiteral("--pid"), QString::number(pid), QStringLiteral("--name"), pattern});
    if (!search.waitForFinished(10000)) {
        return {};
    }
    return QString::fromLatin1(search.readAllStandardOutput()).trimmed();
}

}  // namespace

// The built program on this server: given a folder, its collection window
// shows; given a file that cannot be read, the load's "Error" message does.
void RealWindowTest::theProgramOpensTheFileOrFolderItIsGiven() {
    DataHomeWithDatabase home(testing::GameDatabaseFixturePath());
    QVERIFY(home.made());
    testing::TempDir dir;
    WriteFolder(dir, FolderRoms());
    struct Case {
        std::string argument;
        QString title;
        QString pattern;  // of xdotool: the title up to what a regular expression would read
    };
    for (const Case& c : {
             Case{dir.path(), QString("Check Folder: %1 - Corvalen Ombrix").arg(dir.path().c_str()),
                  QStringLiteral("^Check Folder: ")},
             Case{dir.File("gone.nes"), QStringLiteral("Error"), QStringLiteral("^Error$")},
         }) {
        QProcess program;
        program.start(QStringLiteral(OMBRIX_WINDOW_PATH), {QString::fromStdString(c.argument)});
        QVERIFY(program.waitForStarted());
        auto end = qScopeGuard([&] {
            program.kill();
            program.waitForFinished();
        });
        // Searched again until it shows: xdotool's own --sync gives up, empty-handed, when
        // a window of the program comes or goes while it looks.
        QString window;
        QTRY_VERIFY2_WITH_TIMEOUT(
            !(window = VisibleWindowOf(program.processId(), c.pattern)).isEmpty(),
            qPrintable(c.title), 30000);
        QProcess name;
        name.start(QStringLiteral("xdotool"),
                   {QStringLiteral("getwindowname"), window.split(u'\n').first()});
        QVERIFY(name.waitForFinished(10000));
        QCOMPARE(QString::fromUtf8(name.readAllStandardOutput()).trimmed(), c.title);
    }
}

// Opens a menu with its access key and chooses an item with its own.
void RealWindowTest::Open(MainForm& form, const char* menu, const char* menuKeys,
                          const char* itemKey) {
    auto* shown = form.findChild<QMenu*>(QString::fromLatin1(menu));
    // The window manager gives the focus back a moment after a dialog closes: keys
    // sent before that go to no window and are lost.
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(&form));
    Key(menuKeys);
    QTRY_VERIFY2(shown->isVisible(), "the menu did not open: a key was lost");
    Key(itemKey);
}

// Nothing but the main window is left on screen, and the first click after
// the prompt checks or clears the box it is aimed at.
void RealWindowTest::OnlyTheWindowIsLeftAndAClickLands(MainForm& form, const char* name) {
    auto* box = form.findChild<QCheckBox*>(QString::fromLatin1(name));
    // On a check box, where no tool tip comes up.
    PointAt(box, IndicatorCentre(box));
    QTest::qWait(400);
    QCOMPARE(OtherVisibleWindows(&form), QStringList());
    bool before = box->isChecked();
    ClickAt(box, IndicatorCentre(box));
    QTRY_COMPARE(box->isChecked(), !before);
}

void RealWindowTest::afterEveryPromptOnlyTheWindowIsLeftAndTheNextClickLands() {
    QTemporaryDir dir;
    QString rom = dir.filePath("game.nes");
    WriteBytes(rom, std::string("NES\x1a\x02\x01\x41\x00", 8) + std::string(8 + 0xA000, '\0'));
    std::string romPath = QFile::encodeName(rom).toStdString();
    Program program;
    MainForm& form = program.form;
    ShowAndWait(form);

    // The chooser's name typed in full, with its completion list showing, and Enter.
    {
        User user({TypeAndEnter(rom)});
        Open(form, "MenuFile", "alt+f", "l");
        QTRY_COMPARE(program.workspace.panel.romPath(), romPath);
        QVERIFY2(user.allAnswered(), qPrintable(user.Left()));
        QCOMPARE(user.unexpected(), 0);
        OnlyTheWindowIsLeftAndAClickLands(form, "bat");
    }
    // A message closed with Enter.
    {
        User user({Keys("Return")});
        Open(form, "mnuAbt", "alt+a", "a");
        QTRY_VERIFY2(user.allAnswered(), qPrintable(user.Left()));
        OnlyTheWindowIsLeftAndAClickLands(form, "train");
    }
    // A chooser closed with Escape.
    {
        User user({Keys("Escape")});
        Open(form, "MenuFile", "alt+f", "r");
        QTRY_VERIFY2(user.allAnswered(), qPrintable(user.Left()));
        OnlyTheWindowIsLeftAndAClickLands(form, "vram");
    }
    // The title prompt closed by the window manager, as its close box does.
    {
        User user({Keys("alt+F4")});
        Open(form, "MenuFile", "alt+f", "i");
        QTRY_VERIFY2(user.allAnswered(), qPrintable(user.Left()));
        OnlyTheWindowIsLeftAndAClickLands(form, "train");
    }
    // A question answered with a click on a button, then the closing message.
    {
        User user({ClickButton(QMessageBox::No), Keys("Return")});
        Open(form, "MenuFile", "alt+f", "s");
        QTRY_VERIFY2(user.allAnswered(), qPrintable(user.Left()));
        QTRY_COMPARE(program.workspace.panel.romPath(), std::string());
        QCOMPARE(user.unexpected(), 0);
        OnlyTheWindowIsLeftAndAClickLands(form, "bat");
    }
    QFile saved(rom);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // Every click before the Save landed: battery and 4 screen VRAM on, trainer off again.
    QCOMPARE(saved.read(8), QByteArray("NES\x1a\x02\x01\x4b\x00", 8));
}

// Two ROMs loaded through the chooser; Open Recent by its access key, then
// a ROM's digit: the earlier one comes back, one gone is greyed and its digit
// does nothing, Clear Recent empties the list.
void RealWindowTest::openRecentByKeyboardLoadsTheRomChosenAndPassesOverAGoneOne() {
    testing::ConfigHome config;
    QTemporaryDir dir;
    const QString first = dir.filePath("first.nes");
    const QString second = dir.filePath("second.nes");
    WriteBytes(first, std::string("NES\x1a\x02\x01\x41\x00", 8) + std::string(8 + 0xA000, '\0'));
    WriteBytes(second, std::string("NES\x1a\x02\x01\x01\x00", 8) + std::string(8 + 0xA000, '\0'));
    Program program;
    ShowAndWait(program.form);
    LoadByKeyboard(program, first);
    LoadByKeyboard(program, second);
    auto* recent = program.form.findChild<QMenu*>(QStringLiteral("mnuRecent"));
    auto* mapper = program.form.findChild<QLineEdit*>(QStringLiteral("mapper"));
    QCOMPARE(mapper->text(), QStringLiteral("0"));

    Open(program.form, "MenuFile", "alt+f", "o");
    QTRY_VERIFY2(recent->isVisible(), "Open Recent did not open");
    Key("2");
    QTRY_COMPARE(program.workspace.panel.romPath(), QFile::encodeName(first).toStdString());
    QCOMPARE(mapper->text(), QStringLiteral("4"));
    QTRY_COMPARE(OtherVisibleWindows(&program.form), QStringList());

    QVERIFY(QFile::remove(second));
    Open(program.form, "MenuFile", "alt+f", "o");
    QTRY_VERIFY(recent->isVisible());
    QCOMPARE(recent->actions().at(1)->text(), "&2 " + second + " (not found)");
    QVERIFY(!recent->actions().at(1)->isEnabled());
    Key("2");
    QTest::qWait(300);
    QVERIFY(recent->isVisible());
    QCOMPARE(program.workspace.panel.romPath(), QFile::encodeName(first).toStdString());

    Key("c");
    QTRY_VERIFY(!recent->isVisible());
    Open(program.form, "MenuFile", "alt+f", "o");
    QTRY_VERIFY(recent->isVisible());
    QCOMPARE(recent->actions().first()->text(), QStringLiteral("No ROM loaded yet"));
    Key("Escape Escape");
    QTRY_COMPARE(OtherVisibleWindows(&program.form), QStringList());
}

std::string FileHeader(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return "<unreadable>";
    }
    return file.read(16).toHex(' ').toStdString();
}

QString FocusName() {
    return QApplication::focusWidget() != nullptr ? QApplication::focusWidget()->objectName()
                                                  : QStringLiteral("<none>");
}

// File, Load with its keys, the name typed into the chooser; the focus back on the first field.
void RealWindowTest::LoadByKeyboard(Program& program, const QString& rom) {
    User user({TypeAndEnter(rom)});
    Open(program.form, "MenuFile", "alt+f", "l");
    QTRY_COMPARE(program.workspace.panel.romPath(), QFile::encodeName(rom).toStdString());
    QVERIFY2(user.allAnswered(), qPrintable(user.Left()));
    QTRY_COMPARE(FocusName(), QStringLiteral("prg"));
}

// File, Save with its keys: No to cleaning, Enter to the closing message.
void RealWindowTest::SaveByKeyboard(Program& program) {
    User user({Keys("n"), Keys("Return")});
    Open(program.form, "MenuFile", "alt+f", "s");
    QTRY_VERIFY2(user.allAnswered(), qPrintable(user.Left()));
    QTRY_COMPARE(program.workspace.panel.romPath(), std::string());
    QCOMPARE(user.unexpected(), 0);
}

void RealWindowTest::anNes20RomEditedByKeyboardIsSavedAsTyped() {
    QTemporaryDir dir;
    QString rom = dir.filePath("game.nes");
    // Mapper 4 submapper 1, 8 KiB of PRG-NVRAM, NTSC, standard controllers.
    WriteBytes(rom, std::string("NES\x1a\x02\x01\x41\x08\x10\x00\x70\x00\x00\x00\x00\x01", 16) +
                        std::string(0xA000, '\0'));
    Program program;
    ShowAndWait(program.form);
    LoadByKeyboard(program, rom);
    QTRY_VERIFY(program.form.findChild<QWidget*>(QStringLiteral("Frame4"))->isVisible());
    // From PRG past the iNES fields and the switch to the submapper, which gets a 5.
    Key("Tab Tab Tab Tab Tab Tab Tab Tab Tab");
    QTRY_COMPARE(FocusName(), QStringLiteral("submapper"));
    Key("ctrl+a 5");
    // On to PRG-RAM, seven sizes down from none: 8 KiB.
    Key("Tab Tab");
    QTRY_COMPARE(FocusName(), QStringLiteral("prgRam"));
    Key("Down Down Down Down Down Down Down");
    auto* prgRam = program.form.findChild<QComboBox*>(QStringLiteral("prgRam"));
    QTRY_COMPARE(prgRam->currentText(), QStringLiteral("8 KiB"));
    SaveByKeyboard(program);
    QCOMPARE(FileHeader(rom), std::string("4e 45 53 1a 02 01 41 08 50 00 77 00 00 00 00 01"));
}

void RealWindowTest::anInesRomSwitchedToNes20IsSavedAsOne() {
    QTemporaryDir dir;
    QString rom = dir.filePath("game.nes");
    // Junk at 8 to 15, which an NES 2.0 header cannot keep.
    WriteBytes(rom,
               std::string("NES\x1a\x02\x01\x41\x00", 8) + "DiskDude" + std::string(0xA000, '\0'));
    Program program;
    ShowAndWait(program.form);
    LoadByKeyboard(program, rom);
    auto* frame = program.form.findChild<QWidget*>(QStringLiteral("Frame4"));
    QVERIFY(!frame->isVisible());
    const QSize ines = program.form.size();
    Key("Tab Tab Tab Tab Tab Tab Tab Tab");
    QTRY_COMPARE(FocusName(), QStringLiteral("nes2"));
    Key("space");
    QTRY_VERIFY(frame->isVisible());
    // The window grows for the frame and stays on the screen.
    QTRY_VERIFY(program.form.width() > ines.width());
    auto where = [&program] {
        QRect shown = Frame(&program.form);
        QRect screen = program.form.screen()->availableGeometry();
        return QString("frame %1,%2 %3x%4 on %5x%6")
            .arg(shown.x())
            .arg(shown.y())
            .arg(shown.width())
            .arg(shown.height())
            .arg(screen.width())
            .arg(screen.height());
    };
    QTRY_VERIFY2(program.form.screen()->availableGeometry().contains(Frame(&program.form)),
                 qPrintable(where()));
    SaveByKeyboard(program);
    QCOMPARE(FileHeader(rom), std::string("4e 45 53 1a 02 01 41 08 00 00 00 00 00 00 00 00"));
}

// The fixture's game B (MMC3, horizontal, battery) behind the header of
// mapper 1, vertical, no battery; the window finds the database in the data home.
void RealWindowTest::applyDatabaseFieldsByItsShortcutThenSaveMakesTheCheckAgree() {
    DataHomeWithDatabase home(testing::GameDatabaseFixturePath());
    QVERIFY(home.made());
    QTemporaryDir dir;
    QString rom = dir.filePath("game.nes");
    std::string data = testing::FixtureRomData('B');
    WriteBytes(rom, testing::RomFile(testing::InesHeader(8, 16, 1, 1), data));
    {
        Program program;
        ShowAndWait(program.form);
        auto* line = program.form.findChild<StatusLine*>(QStringLiteral("statusLine"));
        LoadByKeyboard(program, rom);
        QTRY_VERIFY2(line->Text(StatusLine::Part::database).contains("(loaded: 1"),
                     qPrintable(line->Text(StatusLine::Part::database)));
        Key("ctrl+d");
        QTRY_COMPARE(QString::fromStdString(program.workspace.panel.mapper()), QString("4"));
        // The line compares the fields as they are now, not the file.
        QTRY_VERIFY2(line->Text(StatusLine::Part::database).endsWith(": fields agree"),
                     qPrintable(line->Text(StatusLine::Part::database)));
        QTRY_COMPARE(FocusName(), QStringLiteral("prg"));
        Key("Tab Tab");
        QTRY_COMPARE(FocusName(), QStringLiteral("mapper"));
        Key("ctrl+a 1");
        QTRY_VERIFY2(line->Text(StatusLine::Part::database)
                         .endsWith(": fields differ from the database: mapper 1, database 4"),
                     qPrintable(line->Text(StatusLine::Part::database)));
        Key("ctrl+a 4");
        QTRY_VERIFY2(line->Text(StatusLine::Part::database).endsWith(": fields agree"),
                     qPrintable(line->Text(StatusLine::Part::database)));
        // Back to the first field, where the next load expects the focus.
        Key("shift+Tab shift+Tab");
        QTRY_COMPARE(FocusName(), QStringLiteral("prg"));
        SaveByKeyboard(program);
        LoadByKeyboard(program, rom);
        QTRY_VERIFY2(line->Text(StatusLine::Part::database).endsWith("header as loaded agrees"),
                     qPrintable(line->Text(StatusLine::Part::database)));
    }
}

// Enter takes the default answer, No, and the save keeps the junk; Escape and the
// close box cancel the save: the file keeps its bytes and its time, the panel its fields.
void RealWindowTest::enterOnTheCleanQuestionKeepsBytes8To15AndEscapeWritesNothing() {
    QTemporaryDir dir;
    QString rom = dir.filePath("game.nes");
    const std::string header = std::string("NES\x1a\x02\x01\x41\x00", 8) + "DiskDude";
    WriteBytes(rom, header + std::string(0xA000, '\0'));
    const std::string shown = FileHeader(rom);
    Program program;
    ShowAndWait(program.form);
    LoadByKeyboard(program, rom);
    {
        User user({Keys("Return"), Keys("Return")});
        Open(program.form, "MenuFile", "alt+f", "s");
        QTRY_VERIFY2(user.allAnswered(), qPrintable(user.Left()));
        QTRY_COMPARE(program.workspace.panel.romPath(), std::string());
        QCOMPARE(user.unexpected(), 0);
    }
    QCOMPARE(QString::fromStdString(FileHeader(rom)), QString::fromStdString(shown));

    auto* line = program.form.findChild<StatusLine*>(QStringLiteral("statusLine"));
    // A cancelled save keeps the file loaded: the second one needs no load.
    LoadByKeyboard(program, rom);
    for (const char* cancel : {"Escape", "alt+F4"}) {
        const QDateTime old = QDateTime::currentDateTimeUtc().addDays(-3);
        {
            QFile file(rom);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(old, QFileDevice::FileModificationTime));
        }
        User user({Keys(cancel)});
        Open(program.form, "MenuFile", "alt+f", "s");
        QTRY_VERIFY2(user.allAnswered(), qPrintable(user.Left()));
        QTRY_VERIFY2(line->Text(StatusLine::Part::event).startsWith("Save cancelled"),
                     qPrintable(cancel + QString(": ") + line->Text(StatusLine::Part::event)));
        QCOMPARE(user.unexpected(), 0);
        QCOMPARE(program.workspace.panel.romPath(), QFile::encodeName(rom).toStdString());
        QCOMPARE(program.workspace.panel.mapper(), std::string("4"));
        QCOMPARE(QString::fromStdString(FileHeader(rom)), QString::fromStdString(shown));
        QCOMPARE(QFileInfo(rom).lastModified().toUTC().toSecsSinceEpoch(), old.toSecsSinceEpoch());
    }
}

void RealWindowTest::aHaltedScriptSaysWhyBehindItsMessage() {
    QTemporaryDir dir;
    QString script = dir.filePath("halt.crs");
    WriteBytes(script, "SET MAP 4\r\nOPEN missing.nes\r\n");
    const QString why = "Script halted: entry 2, OPEN missing.nes: " + dir.filePath("MISSING.NES") +
                        ": No such file or directory";
    Program program;
    ShowAndWait(program.form);
    auto* line = program.form.findChild<StatusLine*>(QStringLiteral("statusLine"));
    QString behind;
    QString boxText;
    User user({TypeAndEnter(script), [&](QWidget* dialog) {
                   behind = line->Text(StatusLine::Part::event);
                   if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
                       boxText = box->text();
                   }
                   Key("Return");
               }});
    Open(program.form, "MenuFile", "alt+f", "r");
    QTRY_VERIFY2(user.allAnswered(), qPrintable(user.Left()));
    QTRY_COMPARE(QApplication::activeModalWidget(), static_cast<QWidget*>(nullptr));
    QCOMPARE(user.unexpected(), 0);
    QCOMPARE(boxText, QString("Script error, execution halted.\nLine  2"));
    QCOMPARE(behind, why);
    QCOMPARE(line->Text(StatusLine::Part::event), why);
}

void RealWindowTest::cleanHeaderAndSaveSayWhatTheyDidBehindTheirClosingMessage() {
    QTemporaryDir dir;
    QString rom = dir.filePath("game.nes");
    WriteBytes(rom,
               std::string("NES\x1a\x02\x01\x41\x00", 8) + "DiskDude" + std::string(0xA000, '\0'));
    Program program;
    ShowAndWait(program.form);
    auto* line = program.form.findChild<StatusLine*>(QStringLiteral("statusLine"));
    LoadByKeyboard(program, rom);
    QStringList behind;
    auto noteAndPress = [&](const char* keys) {
        return [&behind, line, keys](QWidget*) {
            behind << line->Text(StatusLine::Part::event);
            Key(keys);
        };
    };
    {
        User user({noteAndPress("Return")});
        Open(program.form, "MenuFile", "alt+f", "c");
        QTRY_VERIFY2(user.allAnswered(), qPrintable(user.Left()));
        QTRY_COMPARE(QApplication::activeModalWidget(), static_cast<QWidget*>(nullptr));
        QCOMPARE(user.unexpected(), 0);
    }
    QCOMPARE(FileHeader(rom), std::string("4e 45 53 1a 02 01 41 00 00 00 00 00 00 00 00 00"));
    {
        User user({Keys("n"), noteAndPress("Return")});
        Open(program.form, "MenuFile", "alt+f", "s");
        QTRY_VERIFY2(user.allAnswered(), qPrintable(user.Left()));
        QTRY_COMPARE(program.workspace.panel.romPath(), std::string());
        QCOMPARE(user.unexpected(), 0);
    }
    QCOMPARE(behind,
             (QStringList{"Header of game.nes cleaned", "Saved game.nes; load it again to go on"}));
}

// Answers the review of an undo or a redo: notes its text and what of it is
// cut, then presses Enter (for "") or clicks the button `button`.
User::Answer Review(QString& text, QStringList& cut, const QString& button) {
    return [&text, &cut, button](QWidget* dialog) {
        auto* changes = dialog->findChild<QLabel*>(QStringLiteral("changes"));
        text = changes != nullptr ? changes->text() : QStringLiteral("<no review>");
        cut = CutCaptions(dialog);
        if (button.isEmpty()) {
            Key("Return");
            return;
        }
        for (QAbstractButton* each : dialog->findChildren<QAbstractButton*>()) {
            if (each->text() == button) {
                ClickAt(each, each->rect().center());
                return;
            }
        }
        Key("Escape");
    };
}

// Edit, Undo by its keys: Enter on its review takes nothing back, its Undo
// button puts back what Save wrote and the form shows it; Edit, Redo writes it again.
void RealWindowTest::editUndoReviewsThenTakesBackTheSave() {
    QTemporaryDir dir;
    const QString rom = dir.filePath("game.nes");
    const std::string path = QFile::encodeName(rom).toStdString();
    const std::string before =
        std::string("NES\x1a\x02\x01\x41\x00", 8) + std::string(8 + 0xA000, '\0');
    WriteBytes(rom, before);
    Program program;
    ShowAndWait(program.form);
    LoadByKeyboard(program, rom);
    Key("ctrl+a 3");
    SaveByKeyboard(program);
    const std::string saved = testing::ReadFileBytes(path);
    QCOMPARE(saved, std::string("NES\x1a\x03", 5) + before.substr(5));

    QString text;
    QStringList cut;
    const QString review =
        "Undo Save of game.nes:\n   4E 45 53 1A 03 01 41 00 00 00 00 00 00 00 00 00\n"
        "-> 4E 45 53 1A 02 01 41 00 00 00 00 00 00 00 00 00";
    {
        User user({Review(text, cut, "")});
        Open(program.form, "MenuEdit", "alt+e", "u");
        QTRY_VERIFY(user.allAnswered());
        QTRY_COMPARE(QApplication::activeModalWidget(), static_cast<QWidget*>(nullptr));
        QCOMPARE(user.unexpected(), 0);
    }
    QCOMPARE(text, review);
    QCOMPARE(cut.join("; "), QString());
    QCOMPARE(testing::ReadFileBytes(path), saved);
    {
        User user({Review(text, cut, "Undo")});
        Open(program.form, "MenuEdit", "alt+e", "u");
        QTRY_VERIFY(user.allAnswered());
        QTRY_COMPARE(program.workspace.panel.romPath(), path);
        QCOMPARE(user.unexpected(), 0);
    }
    QCOMPARE(testing::ReadFileBytes(path), before);
    QCOMPARE(program.form.findChild<QLineEdit*>(QStringLiteral("prg"))->text(), QString("2"));
    {
        User user({Review(text, cut, "Redo")});
        Open(program.form, "MenuEdit", "alt+e", "r");
        QTRY_VERIFY(user.allAnswered());
        QTRY_COMPARE(testing::ReadFileBytes(path), saved);
        QCOMPARE(user.unexpected(), 0);
    }
    QCOMPARE(text,
             "Redo Save of game.nes:\n   4E 45 53 1A 02 01 41 00 00 00 00 00 00 00 00 00\n"
             "-> 4E 45 53 1A 03 01 41 00 00 00 00 00 00 00 00 00");
    QCOMPARE(cut.join("; "), QString());
}

// Each answer notes the text of the message box it answers.
User::Answer NoteAndPress(QStringList& texts, const char* keys) {
    return [&texts, keys](QWidget* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        texts << (box != nullptr ? box->windowTitle() + ": " + box->text() : QString("<no box>"));
        Key(keys);
    };
}

// The fixture's game A without a header: neither command asks anything or
// writes; each says why in one message.
void RealWindowTest::cleanHeaderAndSaveRefuseAHeaderlessRom() {
    QTemporaryDir dir;
    QString rom = dir.filePath("bare.nes");
    const std::string data = testing::FixtureRomData('A');
    WriteBytes(rom, data);
    Program program;
    ShowAndWait(program.form);
    LoadByKeyboard(program, rom);
    QStringList texts;
    for (const char* itemKey : {"c", "s"}) {
        User user({NoteAndPress(texts, "Return")});
        Open(program.form, "MenuFile", "alt+f", itemKey);
        QTRY_VERIFY2(user.allAnswered(), qPrintable(user.Left()));
        QTRY_COMPARE(QApplication::activeModalWidget(), static_cast<QWidget*>(nullptr));
        QCOMPARE(user.unexpected(), 0);
        QCOMPARE(testing::ReadFileBytes(QFile::encodeName(rom).toStdString()), data);
    }
    const QString refusal =
        "No Header: Nothing written: bare.nes has no header (probably: no \"NES\" 1A signature, "
        "and its 40960 bytes are whole 8 KiB units, as a ROM's data alone is). Save and Clean "
        "Header would write one over the first 16 bytes of its game data; File, Check Folder "
        "with \"Give headerless ROMs a header\" gives it one.";
    QCOMPARE(texts, (QStringList{refusal, refusal}));
}

// A submapper typed in the NES 2.0 frame, which then goes with the switch:
// Save says so before it asks to clean, and the focus goes to the switch.
void RealWindowTest::aBlockedSaveSaysWhyBeforeItsQuestionAndTheFocusGoesToTheSwitch() {
    QTemporaryDir dir;
    QString rom = dir.filePath("game.nes");
    WriteBytes(rom, std::string("NES\x1a\x02\x01\x41\x00", 8) + std::string(8, '\0') +
                        std::string(0xA000, '\0'));
    const std::string header = FileHeader(rom);
    Program program;
    ShowAndWait(program.form);
    LoadByKeyboard(program, rom);
    Key("Tab Tab Tab Tab Tab Tab Tab Tab");
    QTRY_COMPARE(FocusName(), QStringLiteral("nes2"));
    Key("space Tab");
    QTRY_COMPARE(FocusName(), QStringLiteral("submapper"));
    Key("ctrl+a 1 shift+Tab");
    QTRY_COMPARE(FocusName(), QStringLiteral("nes2"));
    Key("space");
    auto* frame = program.form.findChild<QWidget*>(QStringLiteral("Frame4"));
    QTRY_VERIFY(!frame->isVisible());
    // Away from the switch, so that the focus has to come back to it.
    Key("shift+Tab");
    QTRY_VERIFY(FocusName() != QStringLiteral("nes2"));
    QStringList texts;
    User user({NoteAndPress(texts, "Return")});
    Open(program.form, "MenuFile", "alt+f", "s");
    QTRY_VERIFY2(user.allAnswered(), qPrintable(user.Left()));
    QTRY_COMPARE(QApplication::activeModalWidget(), static_cast<QWidget*>(nullptr));
    QCOMPARE(user.unexpected(), 0);
    QCOMPARE(texts, (QStringList{"Invalid Value: Submapper number 1 needs an NES 2.0 header. "
                                 "Check \"NES 2.0 header\" to write one, or check it to change "
                                 "the field in the NES 2.0 frame and uncheck it again."}));
    QTRY_COMPARE(FocusName(), QStringLiteral("nes2"));
    QCOMPARE(FileHeader(rom), header);
}

void RealWindowTest::fieldsAScriptReadFromAnotherRomAreSavedOnlyWhenTheUserSaysSo() {
    QTemporaryDir dir;
    QString a = dir.filePath("a.nes");
    QString b = dir.filePath("b.nes");
    WriteBytes(a, std::string("NES\x1a\x08\x00\x21\x00", 8) + std::string(8, '\0') +
                      std::string(0x20000, '\0'));
    WriteBytes(b, std::string("NES\x1a\x08\x10\x43\x00", 8) + std::string(8, '\0') +
                      std::string(0x40000, '\0'));
    const std::string header = FileHeader(a);
    QString script = dir.filePath("open.crs");
    WriteBytes(script, "OPEN b.nes\r\n");
    Program program;
    ShowAndWait(program.form);
    LoadByKeyboard(program, a);
    {
        User user({TypeAndEnter(script)});
        Open(program.form, "MenuFile", "alt+f", "r");
        QTRY_VERIFY2(user.allAnswered(), qPrintable(user.Left()));
    }
    QTRY_COMPARE(program.workspace.panel.mapper(), std::string("4"));
    auto* line = program.form.findChild<StatusLine*>(QStringLiteral("statusLine"));
    QTRY_VERIFY2(
        line->Text(StatusLine::Part::header)
            .startsWith("Fields read from b.nes by a script; Save writes them into a.nes."),
        qPrintable(line->Text(StatusLine::Part::header)));
    QStringList texts;
    {
        User user({NoteAndPress(texts, "n")});
        Open(program.form, "MenuFile", "alt+f", "s");
        QTRY_VERIFY2(user.allAnswered(), qPrintable(user.Left()));
        QTRY_COMPARE(QApplication::activeModalWidget(), static_cast<QWidget*>(nullptr));
        QCOMPARE(user.unexpected(), 0);
    }
    QCOMPARE(texts, (QStringList{"Save: The fields on screen were read from " + b +
                                 " by a script, not from a.nes.\nWrite them into a.nes?"}));
    QCOMPARE(FileHeader(a), header);
    QCOMPARE(program.workspace.panel.romPath(), QFile::encodeName(a).toStdString());
}

void RealWindowTest::theTitlePromptShowsAFullTitle() {
    QTemporaryDir dir;
    QString rom = dir.filePath("game.nes");
    WriteBytes(rom, std::string("NES\x1a\x02\x01\x41\x00", 8) + std::string(8, '\0') +
                        std::string(0xA000, '\0'));
    Program program;
    ShowAndWait(program.form);
    LoadByKeyboard(program, rom);
    const QString title = "Legend of the Crystal Castle (USA) (Rev 1)";
    int fieldWidth = 0;
    int textWidth = 0;
    User user({[&](QWidget* dialog) {
        if (auto* field = dialog->findChild<QLineEdit*>()) {
            fieldWidth =
                field->width() - field->textMargins().left() - field->textMargins().right();
            textWidth = QFontMetrics(field->font()).horizontalAdvance(title);
        }
        Key("Escape");
    }});
    Open(program.form, "MenuFile", "alt+f", "i");
    QTRY_VERIFY2(user.allAnswered(), qPrintable(user.Left()));
    QTRY_COMPARE(QApplication::activeModalWidget(), static_cast<QWidget*>(nullptr));
    QCOMPARE(user.unexpected(), 0);
    QVERIFY2(fieldWidth > textWidth,
             qPrintable(QString("field %1 px, title %2 px").arg(fieldWidth).arg(textWidth)));
}

void RealWindowTest::theChoosersNameColumnShowsALongName() {
    QTemporaryDir dir;
    const QString name = "Castle Quest (Japan) (Rev 1) (Proto).nes";
    WriteBytes(dir.filePath(name), std::string("NES\x1a\x02\x01\x41\x00", 8) +
                                       std::string(8, '\0') + std::string(0xA000, '\0'));
    Program program;
    ShowAndWait(program.form);
    int nameColumn = 0;
    int needed = 0;
    User user({[&](QWidget* dialog) {
        if (auto* list = dialog->findChild<QTreeView*>(QStringLiteral("treeView"))) {
            nameColumn = list->header()->sectionSize(0);
            QFontMetrics metrics(list->font());
            // The icon and the margins beside the text.
            needed = metrics.horizontalAdvance(name) + list->iconSize().width() +
                     2 * metrics.averageCharWidth();
        }
        Key("Escape");
    }});
    QDir::setCurrent(dir.path());
    Open(program.form, "MenuFile", "alt+f", "l");
    QTRY_VERIFY2(user.allAnswered(), qPrintable(user.Left()));
    QTRY_COMPARE(QApplication::activeModalWidget(), static_cast<QWidget*>(nullptr));
    QCOMPARE(user.unexpected(), 0);
    QVERIFY2(nameColumn >= needed,
             qPrintable(QString("name column %1 px, name %2 px").arg(nameColumn).arg(needed)));
}

// File, Check Folder by its shortcut, the folder typed into the chooser; the
// collection window that opens, once it has the focus.
void RealWindowTest::CheckFolderByKeyboard(Program& program, const std::string& folder,
                                           QPointer<CollectionWindow>& window) {
    User user({TypeAndEnter(QString::fromStdString(folder))});
    Key("ctrl+k");
    QTRY_VERIFY2_WITH_TIMEOUT(user.allAnswered(), qPrintable(user.Left()), 20000);
    QTRY_VERIFY((window = program.form.findChild<CollectionWindow*>()) != nullptr);
    QTRY_VERIFY(window->isVisible());
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(window.data()));
    QCOMPARE(user.unexpected(), 0);
}

// The two ROMs that differ, shown by the filter, all selected: Enter on the
// review takes its default, Cancel, and writes nothing; OK writes the
// database's header into both, and the table then shows them as matches.
void RealWindowTest::checkFolderByKeyboardThenFixSelectedWritesTheDatabasesHeaders() {
    DataHomeWithDatabase home(testing::GameDatabaseFixturePath());
    QVERIFY(home.made());
    testing::TempDir dir;
    const std::vector<FolderRom> roms = FolderRoms();
    WriteFolder(dir, roms);
    Program program;
    ShowAndWait(program.form);
    QPointer<CollectionWindow> window;
    CheckFolderByKeyboard(program, dir.path(), window);
    QVERIFY(window);
    QStringList verdicts;
    for (const FolderRom& rom : roms) {
        verdicts << QString::fromLatin1(rom.verdict);
    }
    QTRY_COMPARE_WITH_TIMEOUT(Shown(window, CheckTableModel::verdict), verdicts, checkMs);
    QTRY_COMPARE(LabelText(window, "count"),
                 QString("6 ROMs: 1 match, 2 differ, 1 unknown, 1 headerless, 1 error"));

    auto* filter = window->findChild<QComboBox*>(QStringLiteral("filter"));
    Key("alt+o");
    QTRY_COMPARE(FocusName(), QStringLiteral("filter"));
    Key("Down Down");
    QTRY_COMPARE(filter->currentText(), QStringLiteral("Differ from the database"));
    QTRY_COMPARE(Shown(window, CheckTableModel::file),
                 (QStringList{"b differs.nes", "c differs (USA, Europe).nes"}));
    auto* table = window->findChild<QTableView*>(QStringLiteral("roms"));
    // A click on the first row, Shift+Down to the second.
    ClickAt(table->viewport(), table->visualRect(table->model()->index(0, 0)).center());
    QTRY_COMPARE(FocusName(), QStringLiteral("roms"));
    Key("shift+Down");
    QTRY_COMPARE(table->selectionModel()->selectedRows().size(), 2);
    auto* fix = window->findChild<QPushButton*>(QStringLiteral("fixSelected"));
    QTRY_VERIFY(fix->isEnabled());

    {
        QString changes;
        QStringList rows;
        QString fixCaption;
        QString focus;
        User user({[&](QWidget* dialog) {
            if (auto* text = dialog->findChild<QPlainTextEdit*>(QStringLiteral("changes"))) {
                changes = text->isVisible() ? "(shown before Details)" : text->toPlainText();
            }
            if (auto* review = dialog->findChild<QTableView*>(QStringLiteral("review"))) {
                const QAbstractItemModel* model = review->model();
                for (int row = 0; row < model->rowCount(); ++row) {
                    rows << model->index(row, 0).data().toString() + ": " +
                                model->index(row, 2).data().toString();
                }
            }
            auto* buttons = dialog->findChild<QDialogButtonBox*>();
            fixCaption = buttons->button(QDialogButtonBox::Ok)->text();
            focus = FocusName();
            Key("Return");
        }});
        Key("alt+f");
        QTRY_VERIFY2_WITH_TIMEOUT(user.allAnswered(), qPrintable(user.Left()), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(LabelText(window, "saved"), QString("Nothing was fixed"),
                                  checkMs);
        QCOMPARE(user.unexpected(), 0);
        QCOMPARE(rows, (QStringList{"b differs.nes: mapper 1 -> 4, mirroring V -> H, battery no "
                                    "-> yes",
                                    "c differs (USA, Europe).nes: mirroring H -> V"}));
        QCOMPARE(fixCaption, QString("&Fix 2 ROMs"));
        // Enter went to the table, which has the focus, and the dialog took its default.
        QCOMPARE(focus, QString("review"));
        QVERIFY2(changes.startsWith("2 ROMs to fix") && changes.contains("SET MAP 4"),
                 qPrintable(changes));
    }
    QCOMPARE(FilesNotAsThey(dir, roms, &FolderRom::bytes), QStringList());

    {
        QString title;
        bool detailsShown = false;
        User user({[&title, &detailsShown](QWidget* dialog) {
            title = dialog->windowTitle();
            auto* details = dialog->findChild<QPushButton*>(QStringLiteral("details"));
            ClickAt(details, details->rect().center());
            auto* text = dialog->findChild<QPlainTextEdit*>(QStringLiteral("changes"));
            auto* buttons = dialog->findChild<QDialogButtonBox*>();
            QAbstractButton* ok = buttons->button(QDialogButtonBox::Ok);
            // Grown for the entries, its buttons still on the screen.
            const QRect screen = dialog->screen()->availableGeometry();
            QTRY_VERIFY(text->isVisible() &&
                        screen.contains(ok->mapToGlobal(ok->rect().bottomRight())));
            detailsShown = true;
            ClickAt(ok, ok->rect().center());
        }});
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(window.data()));
        Key("alt+f");
        QTRY_VERIFY2_WITH_TIMEOUT(user.allAnswered(), qPrintable(user.Left()), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(testing::WithoutUndo(LabelText(window, "saved")),
                                  QString("Fixed 2 of 2 ROMs"), checkMs);
        QCOMPARE(user.unexpected(), 0);
        QCOMPARE(title, QString("Fix Selected"));
        QVERIFY(detailsShown);
    }
    // Nothing differs any more, and the whole table says so.
    QTRY_COMPARE(Shown(window, CheckTableModel::file), QStringList());
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(window.data()));
    Key("alt+o");
    QTRY_COMPARE(FocusName(), QStringLiteral("filter"));
    Key("Home");
    QTRY_COMPARE(filter->currentText(), QStringLiteral("All ROMs"));
    verdicts[1] = "match";
    verdicts[2] = "match";
    QTRY_COMPARE(Shown(window, CheckTableModel::verdict), verdicts);
    QCOMPARE(LabelText(window, "count"),
             QString("6 ROMs: 3 match, 1 unknown, 1 headerless, 1 error"));
    QCOMPARE(FilesNotAsThey(dir, roms, &FolderRom::fixed), QStringList());
}

// Ctrl+F and a word: the rows whose file name holds it, as it is typed; the
// search's letter and another word: the rows whose game it names, within
// the verdict Show: chose, and all of that game's once Show: shows all.
void RealWindowTest::theSearchFindsRowsAsTheUserTypes() {
    DataHomeWithDatabase home(testing::GameDatabaseFixturePath());
    QVERIFY(home.made());
    testing::TempDir dir;
    const std::vector<FolderRom> roms = FolderRoms();
    WriteFolder(dir, roms);
    Program program;
    ShowAndWait(program.form);
    QPointer<CollectionWindow> window;
    CheckFolderByKeyboard(program, dir.path(), window);
    QVERIFY(window);
    QTRY_COMPARE_WITH_TIMEOUT(Shown(window, CheckTableModel::file).size(),
                              static_cast<int>(roms.size()), checkMs);
    Key("ctrl+f");
    QTRY_COMPARE(FocusName(), QStringLiteral("search"));
    Type(QStringLiteral("usa"));
    QTRY_COMPARE(Shown(window, CheckTableModel::file), QStringList{"c differs (USA, Europe).nes"});

    auto* filter = window->findChild<QComboBox*>(QStringLiteral("filter"));
    Key("alt+o");
    QTRY_COMPARE(FocusName(), QStringLiteral("filter"));
    Key("Down Down");
    QTRY_COMPARE(filter->currentText(), QStringLiteral("Differ from the database"));
    // The letter selects what was typed, and the new word takes its place.
    Key("alt+e");
    QTRY_COMPARE(FocusName(), QStringLiteral("search"));
    Type(QStringLiteral("NROM"));
    QTRY_COMPARE(window->findChild<QLineEdit*>(QStringLiteral("search"))->text(),
                 QStringLiteral("NROM"));
    QTRY_COMPARE(Shown(window, CheckTableModel::file), QStringList{"c differs (USA, Europe).nes"});
    Key("alt+o");
    QTRY_COMPARE(FocusName(), QStringLiteral("filter"));
    Key("Home");
    QTRY_COMPARE(Shown(window, CheckTableModel::file),
                 (QStringList{"a match.nes", "c differs (USA, Europe).nes", "f headerless.nes"}));
    QCOMPARE(LabelText(window, "count"),
             QString("6 ROMs: 1 match, 2 differ, 1 unknown, 1 headerless, 1 error"));
}

// Two rows selected, a right-click on the second keeps both, and the menu's
// items are picked by their letters: Copy Row copies the two rows, Open
// Containing Folder hands their folder to the opener, not to a file manager;
// the menu key opens the menu of the current row, whose Load in Form loads it.
void RealWindowTest::theRowMenuActsOnTheRowsItIsOpenedOn() {
    DataHomeWithDatabase home(testing::GameDatabaseFixturePath());
    QVERIFY(home.made());
    testing::TempDir dir;
    const std::vector<FolderRom> roms = FolderRoms();
    WriteFolder(dir, roms);
    Program program;
    ShowAndWait(program.form);
    QPointer<CollectionWindow> window;
    CheckFolderByKeyboard(program, dir.path(), window);
    QVERIFY(window);
    QTRY_COMPARE_WITH_TIMEOUT(Shown(window, CheckTableModel::file).size(),
                              static_cast<int>(roms.size()), checkMs);
    QList<QUrl> opened;
    window->SetFolderOpener([&opened](const QUrl& folder) {
        opened << folder;
        return true;
    });
    auto* table = window->findChild<QTableView*>(QStringLiteral("roms"));
    auto* menu = window->findChild<QMenu*>(QStringLiteral("rowMenu"));
    const auto centre = [table](int row) {
        return table->visualRect(table->model()->index(row, 0)).center();
    };
    ClickAt(table->viewport(), centre(1));
    QTRY_COMPARE(FocusName(), QStringLiteral("roms"));
    Key("shift+Down");
    QTRY_COMPARE(table->selectionModel()->selectedRows().size(), 2);

    QGuiApplication::clipboard()->clear();
    PointAt(table->viewport(), centre(2));
    Xdotool({QStringLiteral("click"), QStringLiteral("3")});
    QTRY_VERIFY(menu->isVisible());
    QCOMPARE(table->selectionModel()->selectedRows().size(), 2);
    Key("c");
    QTRY_VERIFY(!menu->isVisible());
    QTRY_COMPARE(QGuiApplication::clipboard()->text().split('\n').size(), 2);
    const QStringList lines = QGuiApplication::clipboard()->text().split('\n');
    QVERIFY2(lines[0].startsWith("b differs.nes\t\tdiffers\tFixture B - MMC3 battery\t"),
             qPrintable(lines[0]));
    QVERIFY2(lines[1].startsWith("c differs (USA, Europe).nes\t\tdiffers\t"), qPrintable(lines[1]));

    PointAt(table->viewport(), centre(2) + QPoint(8, 0));
    Xdotool({QStringLiteral("click"), QStringLiteral("3")});
    QTRY_VERIFY(menu->isVisible());
    Key("o");
    QTRY_COMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(QString::fromStdString(dir.path()))});

    QSignalSpy asked(window.data(), &CollectionWindow::LoadAsked);
    QTRY_COMPARE(FocusName(), QStringLiteral("roms"));
    Key("Menu");
    QTRY_VERIFY(menu->isVisible());
    Key("l");
    QTRY_COMPARE(asked.count(), 1);
    QCOMPARE(asked.at(0).at(0).toString(),
             QString::fromStdString(dir.File("c differs (USA, Europe).nes")));
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(&program.form));
}

// The check held with a file from the thousandth on in each of its threads,
// so that it is still under way when the click on Cancel comes: the rows
// shown are the files checked before it, in order, no file is begun after
// it, and the count line says the rest are not checked.
void RealWindowTest::cancelStopsALongCheckWithTheRowsCheckedSoFar() {
    DataHomeWithDatabase home(testing::GameDatabaseFixturePath());
    QVERIFY(home.made());
    testing::TempDir dir;
    const int files = 2000;
    const int before = 1000;
    WriteNotRoms(dir, files);
    testing::GatedFiles held(testing::NumberedRomsFrom(before));
    Program program;
    program.form.SetCheckFiles(&held);
    // Before the window goes, which waits for the check.
    auto release = qScopeGuard([&] { held.Release(); });
    ShowAndWait(program.form);
    QPointer<CollectionWindow> window;
    CheckFolderByKeyboard(program, dir.path(), window);
    QVERIFY(window);
    auto* cancel = window->findChild<QPushButton*>(QStringLiteral("cancel"));
    QTRY_COMPARE_WITH_TIMEOUT(Shown(window, CheckTableModel::file).size(), before, checkMs);
    QVERIFY(held.Waiting());
    QVERIFY2(cancel->isVisible() && cancel->isEnabled(), "the check ended before Cancel");
    // The captions only a running check shows, the progress bar's among them.
    QCOMPARE(CutCaptions(window).join("; "), QString());
    ClickAt(cancel, cancel->rect().center());
    QTRY_VERIFY(!cancel->isEnabled());
    held.Release();

    const QString said = " (cancelled: the rest are not checked)";
    QTRY_VERIFY2_WITH_TIMEOUT(LabelText(window, "count").endsWith(said),
                              qPrintable(LabelText(window, "count")), checkMs);
    QStringList shown = Shown(window, CheckTableModel::file);
    // The files in hand when Cancel came, at most one for each of the check's threads.
    const auto threads = static_cast<qsizetype>(std::max(1u, std::thread::hardware_concurrency()));
    QVERIFY2(shown.size() >= before && shown.size() <= before + threads,
             qPrintable(QString("%1 rows, %2 threads").arg(shown.size()).arg(threads)));
    for (int i = 0; i < shown.size(); ++i) {
        QCOMPARE(shown[i], QString::asprintf("%05d.nes", i));
    }
    QString rows = QLocale(QLocale::English).toString(static_cast<qlonglong>(shown.size()));
    QCOMPARE(LabelText(window, "count"), QString("%1 ROMs: %1 errors%2").arg(rows, said));
    QVERIFY(!cancel->isVisible());
    QVERIFY(!window->findChild<QProgressBar*>(QStringLiteral("progress"))->isVisible());
}

// Rows enough for the vertical scroll bar, which takes its width from the
// columns': every column, the notes too, stays in view without scrolling sideways.
void RealWindowTest::everyColumnIsInViewBesideTheScrollBar() {
    DataHomeWithDatabase home(testing::GameDatabaseFixturePath());
    QVERIFY(home.made());
    testing::TempDir dir;
    const int files = 300;
    WriteNotRoms(dir, files);
    Program program;
    ShowAndWait(program.form);
    QPointer<CollectionWindow> window;
    CheckFolderByKeyboard(program, dir.path(), window);
    QVERIFY(window);
    QTRY_COMPARE_WITH_TIMEOUT(Shown(window, CheckTableModel::file).size(), files, checkMs);
    auto* table = window->findChild<QTableView*>(QStringLiteral("roms"));
    QTRY_VERIFY(table->verticalScrollBar()->isVisible());
    QHeaderView* header = table->horizontalHeader();
    QTRY_VERIFY2(table->horizontalScrollBar()->maximum() == 0,
                 qPrintable(QString("Notes %1 px, its title wants %2")
                                .arg(header->sectionSize(CheckTableModel::notes))
                                .arg(header->sectionSizeHint(CheckTableModel::notes))));
}

// Without a database, checked, with a ROM's detail shown, and its review up:
// each caption is whole at the font and the scale the test runs at.
void RealWindowTest::everyCaptionOfTheCollectionWindowIsWhole() {
    testing::TempDir dir;
    const std::vector<FolderRom> roms = FolderRoms();
    WriteFolder(dir, roms);
    {
        Program program;
        ShowAndWait(program.form);
        QPointer<CollectionWindow> window;
        CheckFolderByKeyboard(program, dir.path(), window);
        QVERIFY(window);
        QTRY_VERIFY(LabelText(window, "message").startsWith("No NES 2.0 database was found."));
        QTRY_COMPARE(CutCaptions(window).join("; "), QString());
    }
    DataHomeWithDatabase home(testing::GameDatabaseFixturePath());
    QVERIFY(home.made());
    Program program;
    ShowAndWait(program.form);
    QPointer<CollectionWindow> window;
    CheckFolderByKeyboard(program, dir.path(), window);
    QVERIFY(window);
    QTRY_COMPARE_WITH_TIMEOUT(Shown(window, CheckTableModel::file).size(),
                              static_cast<int>(roms.size()), checkMs);
    auto* fix = window->findChild<QPushButton*>(QStringLiteral("fixSelected"));
    QTRY_VERIFY_WITH_TIMEOUT(fix->isEnabled(), checkMs);
    auto* table = window->findChild<QTableView*>(QStringLiteral("roms"));
    auto* detail = window->findChild<QPlainTextEdit*>(QStringLiteral("detail"));
    ClickAt(table->viewport(), table->visualRect(table->model()->index(1, 0)).center());
    QTRY_VERIFY(detail->toPlainText().contains("SET MAP 4"));
    QTRY_COMPARE(CutCaptions(window).join("; "), QString());
    QTRY_COMPARE(Unframed(window), QString());
    QCOMPARE(OffTheScreen(window), QString());
    QCOMPARE(CutVerdicts(table), QString());
    // Every column in view without scrolling sideways, the notes too.
    QCOMPARE(table->horizontalScrollBar()->maximum(), 0);

    QStringList reviewCut;
    User user({[&reviewCut](QWidget* dialog) {
        reviewCut = CutCaptions(dialog);
        Key("Escape");
    }});
    Key("alt+f");
    QTRY_VERIFY2_WITH_TIMEOUT(user.allAnswered(), qPrintable(user.Left()), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(LabelText(window, "saved"), QString("Nothing was fixed"), checkMs);
    QCOMPARE(reviewCut.join("; "), QString());
    QCOMPARE(CutCaptions(window).join("; "), QString());
}

}  // namespace ombrix

OMBRIX_WINDOW_TEST_MAIN(ombrix::RealWindowTest)
#include "real_window_test.moc"
