// The window with scripted prompts: layout, typing, the mirror of the panel,
// the menus and what their commands show, drops and the status line.
#include "ui/main_form.h"

#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHelpEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QStatusBar>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "check/check_roms.h"
#include "notices/about_notices.h"
#include "panel/field_panel.h"
#include "rom/header_report.h"
#include "script/workspace.h"
#include "tests/support/gamedb_fixture.h"
#include "tests/support/gated_files.h"
#include "tests/support/rom_headers.h"
#include "tests/support/scripted_prompts.h"
#include "tests/ui/window_test_main.h"
#include "tests/ui/without_undo.h"
#include "ui/caption_frame.h"
#include "ui/check_table_model.h"
#include "ui/collection_window.h"
#include "ui/contrast.h"
#include "ui/field_form.h"
#include "ui/form_scale.h"
#include "ui/name_box.h"
#include "ui/status_line.h"

namespace ombrix {
namespace {

using testing::AskTextCall;
using testing::ChooseFileCall;
using testing::MessageCall;
using testing::PromptCall;
using testing::ScriptedPrompts;

// One window on a workspace with the real mapper names and scripted prompts.
struct Window {
    // Declared in the order they depend on each other: workspace is built from prompts and form
    // from workspace. C++ destroys members in reverse, so the form goes first, then the workspace,
    // then the prompts. Moving a member up would build it from an object that does not exist yet.
    ScriptedPrompts prompts;
    Workspace workspace{prompts};
    MainForm form{workspace};
    // A reference into the workspace, not a copy: what a test sets here is what the form mirrors,
    // and what is typed into the form can be read back here.
    FieldPanel& panel = workspace.panel;

    template <typename T = QWidget>
    T* Find(const char* name) {
        // Searches the form's whole tree of children by object name, so the tests use the same
        // short names ("prg", "Frame4") as the controls carry. A missing name or a wrong type
        // gives null after the warning; callers mostly use the result unchecked, so the warning is
        // what tells which name was wrong.
        T* found = form.findChild<T*>(QString::fromLatin1(name));
        if (found == nullptr) {
            qWarning("no control %s", name);
        }
        return found;
    }
    QLineEdit* Text(const char* name) { return Find<QLineEdit>(name); }
    QCheckBox* Check(const char* name) { return Find<QCheckBox>(name); }
    // Triggers the action by its object name, not its menu text. The command runs to its end
    // inside this call, prompts included, so a test must queue the scripted answers beforehand and
    // can check the outcome on the next line.
    void Choose(const char* item) { Find<QAction>(item)->trigger(); }
    StatusLine* Status() { return Find<StatusLine>("statusLine"); }
    // The header part alone: the event and database parts of the status line are read separately
    // through Text.
    QString Report() { return Status()->Text(StatusLine::Part::header); }
    QWidget* Client() { return Find("client"); }
    std::string Name(int mapper) {
        // The table is shifted by one: mapper 0 is entry 1 and mapper 4 is entry 5. Indexing it
        // with the bare mapper number would give the name of the mapper before.
        return workspace.mapperNames[static_cast<std::size_t>(mapper + 1)];
    }
};

std::string FileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // QVERIFY returns without a value and so cannot be used in a function that returns one.
        // The marker text takes its place: a comparison with the expected bytes then fails and
        // shows why.
        return "<unreadable>";
    }
    return file.readAll().toStdString();
}

void WriteBytes(const QString& path, const std::string& bytes) {
    QFile file(path);
    // A failed check here marks the running test as failed but returns from this helper alone; the
    // calling test goes on. Truncate matters when a test writes a file that exists, which would
    // otherwise keep its old tail.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes.data(), static_cast<qint64>(bytes.size())),
             static_cast<qint64>(bytes.size()));
}

// A ROM file of mapper 4 (MMC3) with 8 x 16 KiB PRG, 16 x 8 KiB CHR, vertical
// mirroring and a battery, of exactly the size its header counts.
std::string Mmc3Rom(const std::string& tail = std::string(8, '\0')) {
    // The length 8 is given because the header's last byte is zero, at which a plain literal would
    // end. Byte 6 is 0x43: mapper 4 in the high half, and in the low half 1 for vertical mirroring
    // plus 2 for the battery. The tail fills bytes 8 to 15, so it must be eight characters for the
    // header to stay 16 bytes long.
    std::string bytes = std::string("NES\x1a\x08\x10\x43\x00", 8) + tail;
    // 8 x 16384 and 16 x 8192 are 131072 bytes each; with the 16 bytes of header that makes
    // 262160, the number the expected reports name. The filler byte is the same throughout, so a
    // write that strays past the header shows in a comparison of the whole file.
    return bytes + std::string(8 * 16384 + 16 * 8192, '\x5a');
}

std::string Path(const QString& path) {
    // The byte form of a name as the file system takes it, which is what the scripted prompts, the
    // panel's ROM path and the error texts carry.
    return QFile::encodeName(path).toStdString();
}

// The reason the system gives for an errno value, as a FileError carries it.
std::string Reason(int error) {
    // Looked up at run time and not spelled out in the tests, because the wording belongs to the C
    // library and can differ between systems and locales.
    return std::strerror(error);
}

// Points $XDG_DATA_HOME at a folder of the test's own while it lives.
class DataHome {
  public:
    // The old value is read in the initialiser list, before the body overwrites the variable. The
    // application's folder is made but left empty: a test that copies nothing into it runs without
    // a database. The tests create this object ahead of their Window, so the variable is in place
    // while the form is built and stays until the form is gone.
    DataHome() : old_(qgetenv("XDG_DATA_HOME")) {
        QDir(dir_.path()).mkpath("corvalen-ombrix");
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir_.path()));
    }
    // This body runs before dir_ is destroyed, so the variable no longer points at the temporary
    // folder when that is removed.
    ~DataHome() { qputenv("XDG_DATA_HOME", old_); }
    DataHome(const DataHome&) = delete;
    DataHome& operator=(const DataHome&) = delete;

    // A path only. Nothing lies there until a test copies a fixture or writes its own file to it.
    QString Database() const { return dir_.filePath("corvalen-ombrix/nes20db.xml"); }

  private:
    QTemporaryDir dir_;
    QByteArray old_;
};

std::string FixtureRom(const testing::Header& header, char game) {
    // The header and the data are chosen apart, so the data of a known game can be given a header
    // that agrees with the database, differs from it or is damaged.
    return testing::RomFile(header, testing::FixtureRomData(game));
}

// Until the file system's clock has moved past the file's last change: a
// write now gives the file other times, however coarsely the clock ticks.
void WaitForTheClockToPass(const QString& path) {
    struct stat status {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &status), 0);
    // Seconds are compared first and nanoseconds only when the seconds are equal. The clock must
    // be strictly later: on the same tick a second write could get the same change time, and a
    // comparison of times would miss it. With a change at 10 s and 400 ns, a clock at 10 s and 400
    // ns does not pass, while 11 s and 0 ns does.
    auto passed = [&] {
        struct timespec now {};
        clock_gettime(CLOCK_REALTIME_COARSE, &now);
        return now.tv_sec > status.st_ctim.tv_sec ||
               (now.tv_sec == status.st_ctim.tv_sec && now.tv_nsec > status.st_ctim.tv_nsec);
    };
    QTRY_VERIFY(passed());
}

// Whether the status line's room shows `lines` lines whole, as the label draws them.
bool RoomHolds(const StatusLine& line, int lines) {
    // Each sample line has a capital and a letter with a descender, so the measured height is that
    // of full lines. For three lines the text is "Xg", newline, "Xg", newline, "Xg", measured with
    // the label's own font and alignment. Tests ask for a number of lines and for one more, which
    // pins the height from both sides.
    QStringList text;
    for (int i = 0; i < lines; ++i) {
        text << QStringLiteral("Xg");
    }
    QRect room = line.contentsRect();
    return QFontMetrics(line.font())
               .boundingRect(room, int(line.alignment()), text.join(u'\n'))
               .height() <= room.height();
}

PromptCall ErrorCall(const std::string& text) {
    return MessageCall(text, "Error", MessageIcon::critical, MessageButtons::ok);
}

}  // namespace

// Qt Test runs these private slots in the order they are declared. A slot whose name ends in _data
// runs first and fills a table, and the slot of the same name without the ending then runs once
// for each row. The class has no fields: tests build their own Window and folders, so none depends
// on what an earlier one left. A new test must be declared here to run.
class MainFormTest : public QObject {
    Q_OBJECT

  private slots:
    void controlsSitWhereTheLayoutPutsThem_data();
    void controlsSitWhereTheLayoutPutsThem();
    void windowHasItsCaptionClientAreaAndIcon();
    void theFormFitsTheApplicationFont_data();
    void theFormFitsTheApplicationFont();
    void aNewApplicationFontResizesTheForm();
    void mapnameIsLegibleInEveryStyle_data();
    void mapnameIsLegibleInEveryStyle();
    void aLongMapperNameEndsInAnEllipsis();
    void tabMovesThroughTheFieldsFromPrg_data();
    void tabMovesThroughTheFieldsFromPrg();
    void typingStopsAtTheLimit_data();
    void typingStopsAtTheLimit();
    void programTextIsKeptWholeAndCanOnlyShrink();
    void mapnameIsGreyedAndTakesNoInput();
    void menusHoldTheirItemsInOrder();
    void clicksOnTheMirroringBoxesSwitchThePair_data();
    void clicksOnTheMirroringBoxesSwitchThePair();
    void typingTheMapperDigitByDigitShowsEachName();
    void programChangesShowInTheControlsWithoutMovingTheCursor();
    void loadShowsTheHeaderAndSaveWritesItBack();
    void anNes20RomShowsItsFieldsAndSavesTheEditedOnes();
    void theSwitchWritesAnInesRomAsNes20AndBack();
    void consoleTypeDecidesWhichByte13ListsTakeAValue();
    void aSizeThatIsNoCountShowsAndIsEditedInBytes();
    void saveChecksTheNes20Values_data();
    void saveChecksTheNes20Values();
    void cleanHeaderRewritesTheLoadedFile();
    void createInfosheetAsksForTitleAndFile();
    void runScriptSetsTheFields();
    void aboutItemsShowTheirNotices();
    void aFailureShowsOneErrorAndTheProgramGoesOn_data();
    void aFailureShowsOneErrorAndTheProgramGoesOn();
    void exitAndTheCloseBoxEndAtOnce();
    void droppingAFileLoadsIt();
    void aDroppedOrNamedFolderIsChecked();
    void aCollectionWindowOpensOverTheForm_data();
    void aCollectionWindowOpensOverTheForm();
    void aFolderCheckedInAWindowBringsThatWindow();
    void dropsOfAnythingButOneFileAreRefused();
    void everyControlHasAnAccessibleName();
    void theStatusLineSaysWhatJustHappened_data();
    void theStatusLineSaysWhatJustHappened();
    void theStatusLineSaysSavedWhileTheClosingMessageIsOpen_data();
    void theStatusLineSaysSavedWhileTheClosingMessageIsOpen();
    void aCancelledSaveKeepsTheFileAndTheFields();
    void aStoppedScriptSaysWhyBehindItsMessage_data();
    void aStoppedScriptSaysWhyBehindItsMessage();
    void everyRealHeaderReportFitsTheStatusLine();
    void aLongReportIsElidedAndTheWindowKeepsItsSize();
    void theDatabaseLineSaysWhatTheDatabaseHasForTheLoadedRom();
    void theDatabaseLineComparesTheFieldsAsTheyAreEdited();
    void withoutADatabaseTheStatusLineIsAsBefore();
    void anUnreadableDatabaseIsNamedOnTheFirstLoad();
    void applyDatabaseFieldsFillsThePanelAndSaveMakesItAgree_data();
    void applyDatabaseFieldsFillsThePanelAndSaveMakesItAgree();
    void theHeaderBytesTipShowsTheDiskAndWhatSaveWrites();
    void theHeaderBytesTipShowsAnEditedTimingOfAnInesRom_data();
    void theHeaderBytesTipShowsAnEditedTimingOfAnInesRom();
    void oneCommandWritesAtATimeAndTheFormHearsOfItsRomsFix();
    void aRomTheFormWritesIsMarkedInItsRowAndCheckedAgain();
    void exitWhileACheckRunsEndsTheProgram();
    void exitWhileAFixRunsLeavesEveryHeaderWhole();
    void closingAWindowDuringItsFixTellsTheFormOfItsRom();
    void aHeaderlessRomIsToldAndNeitherSaveNorCleanHeaderWritesIt_data();
    void aHeaderlessRomIsToldAndNeitherSaveNorCleanHeaderWritesIt();
    void fieldsAScriptReadFromAnotherFileAreSavedOnlyWhenTheUserSaysSo_data();
    void fieldsAScriptReadFromAnotherFileAreSavedOnlyWhenTheUserSaysSo();
    void saveSaysWhatBlocksItBeforeItsQuestionAndShowsTheField();
    void theDatabaseLineAndApplyWorkFromTheFieldsOnScreen();
    void theTitleNamesTheLoadedFile();
    void theStatusLineDrawsTheDatabaseLineWholeAtEverySize_data();
    void theStatusLineDrawsTheDatabaseLineWholeAtEverySize();
};

struct Placement {
    const char* container;
    const char* caption;
    QRect twips;
};

void MainFormTest::controlsSitWhereTheLayoutPutsThem_data() {
    QTest::addColumn<QString>("container");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("twips");
    // The row's name is also the object name of the control, which the test reads back from the
    // data tag. The numbers are left, top, width and height in twips, relative to the container.
    // At 1/15 pixel per twip the prg box (720, 240, 375, 285) would lie at 48, 16 with a size of
    // 25 x 19 pixels.
    auto row = [](const char* name, const char* container, const char* caption, int left, int top,
                  int width, int height) {
        QTest::newRow(name) << QString::fromLatin1(container) << QString::fromLatin1(caption)
                            << QRect(left, top, width, height);
    };
    row("Frame3", "client", "Size Info", 120, 120, 1815, 975);
    row("Label5", "Frame3", "PRG", 120, 240, 375, 255);
    row("prg", "Frame3", "", 720, 240, 375, 285);
    row("Label3", "Frame3", " x16 kb", 1080, 240, 615, 255);
    row("Label6", "Frame3", "CHR", 120, 600, 375, 255);
    row("chrs", "Frame3", "", 720, 600, 375, 285);
    row("Label4", "Frame3", " x8 kb", 1080, 600, 495, 255);
    row("Frame2", "client", "Mapper Info", 120, 1200, 1815, 1095);
    row("Label1", "Frame2", "Mapper #", 240, 240, 735, 255);
    row("mapper", "Frame2", "", 1080, 240, 615, 285);
    row("Label2", "Frame2", "Mapper Name", 120, 480, 1095, 255);
    row("mapname", "Frame2", "No Mapper", 120, 720, 1575, 285);
    row("Frame1", "client", "ROM Info", 2040, 120, 1935, 2175);
    row("train", "Frame1", "Trainer", 120, 360, 855, 255);
    row("bat", "Frame1", "Battery", 120, 720, 855, 255);
    row("vm", "Frame1", "Vertical Mirroring", 120, 1080, 1575, 255);
    row("hm", "Frame1", "Horizontal Mirroring", 120, 1440, 1695, 255);
    row("vram", "Frame1", "4 Screen VRAM", 120, 1800, 1455, 255);
}

QString CaptionOf(const QWidget* control) {
    // Gives the visible text of the four kinds of control the layout rows name, so that one
    // comparison serves them all. Any other kind returns a marker that no row expects and so
    // fails.
    if (auto* frame = qobject_cast<const QGroupBox*>(control)) {
        return frame->title();
    }
    if (auto* label = qobject_cast<const QLabel*>(control)) {
        return label->text();
    }
    if (auto* text = qobject_cast<const QLineEdit*>(control)) {
        return text->text();
    }
    if (auto* box = qobject_cast<const QCheckBox*>(control)) {
        // The suffix makes the layout rows check the state as well: the five boxes are listed
        // without it, so a new form in which one starts checked fails its row.
        return box->text() + (box->isChecked() ? " (checked)" : "");
    }
    return "<unknown kind>";
}

// Pixels per twip, read from the client area alone: 4095 twips wide, 8295
// with the NES 2.0 frame beside the others.
double ScaleOf(Window& w) {
    // Asks whether the frame would be visible inside the client area, not whether it is on screen,
    // so this also works on a form that was never shown. A client 273 pixels wide gives 273 / 4095
    // = 1/15; with the NES 2.0 frame the same scale makes it 553 pixels, and 553 / 8295 is 1/15
    // again.
    return w.Client()->width() / (w.Find("Frame4")->isVisibleTo(w.Client()) ? 8295.0 : 4095.0);
}

// Every edge within a pixel of where the twips put it at the form's scale.
bool NearTwips(const QRect& pixels, const QRect& twips, double scale) {
    auto near = [scale](int pixel, int twip) { return std::abs(pixel - twip * scale) <= 1.0; };
    // The far edges are taken as position plus size, because QRect's right() and bottom() name the
    // last pixel inside and are one less. Comparing edges and not sizes keeps the tolerance at one
    // pixel each, even where both ends of a control are rounded.
    return near(pixels.left(), twips.left()) && near(pixels.top(), twips.top()) &&
           near(pixels.x() + pixels.width(), twips.x() + twips.width()) &&
           near(pixels.y() + pixels.height(), twips.y() + twips.height());
}

void MainFormTest::controlsSitWhereTheLayoutPutsThem() {
    QFETCH(QString, container);
    QFETCH(QString, caption);
    QFETCH(QRect, twips);
    Window w;
    QWidget* control = w.Find(QTest::currentDataTag());
    QVERIFY(control != nullptr);
    // Positions are relative to the parent, so a control in the wrong container could still show
    // the right numbers; the parent's name is compared first.
    QCOMPARE(control->parentWidget()->objectName(), container);
    QCOMPARE(CaptionOf(control), caption);
    double scale = ScaleOf(w);
    QVERIFY2(NearTwips(control->geometry(), twips, scale),
             qPrintable(QString("%1,%2 %3x%4 at %5 pixels per twip")
                            .arg(control->x())
                            .arg(control->y())
                            .arg(control->width())
                            .arg(control->height())
                            .arg(scale)));
}

void MainFormTest::windowHasItsCaptionClientAreaAndIcon() {
    Window w;
    w.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.form));
    QCOMPARE(w.form.windowTitle(), QString("Corvalen Ombrix"));
    // Never smaller than 15 twips to a pixel at 96 dots per inch.
    double least = w.form.logicalDpiY() / 1440.0;
    // An inch has 1440 twips, so 96 dots per inch give 96 / 1440 = 1/15 pixel per twip. That is a
    // floor and no exact value: a larger application font raises the scale above it.
    QVERIFY2(w.form.Scale() >= least, qPrintable(QString::number(w.form.Scale())));
    // The frames, and below them the switch to NES 2.0.
    QVERIFY(NearTwips(QRect(QPoint(0, 0), w.Client()->size()), QRect(0, 0, 4095, 2775),
                      w.form.Scale()));
    // bottom() is the last pixel row inside the menu bar, hence the 1: the client area must begin
    // on the very next row, with neither gap nor overlap.
    QCOMPARE(w.Client()->mapTo(&w.form, QPoint(0, 0)).y(),
             w.form.menuBar()->geometry().bottom() + 1);
    // The status line sits below the form with the frames' margin.
    StatusLine* line = w.Status();
    QCOMPARE(line->mapTo(&w.form, QPoint(0, 0)).y(),
             w.Client()->mapTo(&w.form, QPoint(0, 0)).y() + w.Client()->height());
    QCOMPARE(line->contentsRect().left(), w.Find("Frame3")->x());
    QCOMPARE(line->width() - line->contentsRect().right() - 1, w.Find("Frame3")->x());
    QCOMPARE(w.form.windowIcon().availableSizes(), QList<QSize>{QSize(32, 32)});
    // Building and showing the window asked nothing; a prompt at the start would be recorded here.
    QVERIFY(w.prompts.calls.empty());
}

// The application font and style for one test; the defaults come back after it.
struct ApplicationLook {
    // The defaults are saved by these initialisers, which run before the constructor's body
    // changes anything; the destructor puts them back even when a check ends the test early. The
    // font is the default one with another size and stretch, so its family stays.
    QFont font = QApplication::font();
    QString style = QApplication::style()->name();

    ApplicationLook(double points, const QString& styleName, int stretch = QFont::Unstretched) {
        QApplication::setStyle(QStyleFactory::create(styleName));
        QFont sized = font;
        sized.setPointSizeF(points);
        sized.setStretch(stretch);
        QApplication::setFont(sized);
    }
    ~ApplicationLook() {
        QApplication::setStyle(QStyleFactory::create(style));
        QApplication::setFont(font);
    }
};

void MainFormTest::theFormFitsTheApplicationFont_data() {
    QTest::addColumn<double>("points");
    QTest::addColumn<QString>("style");
    QTest::addColumn<int>("stretch");
    QTest::addColumn<bool>("nes20");
    // Two formats, two styles and five fonts (three plain sizes and two condensed) make 20 rows.
    // Both formats are needed because the NES 2.0 frame brings lists and number boxes the iNES
    // form does not show, and any of them can be the control that decides the scale.
    for (bool nes20 : {false, true}) {
        const char* format = nes20 ? "NES 2.0" : "iNES";
        for (const char* style : {"Fusion", "Windows"}) {
            for (double points : {7.0, 9.0, 14.0}) {
                QTest::addRow("%g pt, %s, %s", points, style, format)
                    << points << QString(style) << int(QFont::Unstretched) << nes20;
            }
            // Narrow letters at a large size: the height of a line sizes the form,
            // and a frame's caption, which must clear the frame's first row, needs
            // more of it than any control does.
            QTest::addRow("20 pt condensed, %s, %s", style, format)
                << 20.0 << QString(style) << int(QFont::UltraCondensed) << nes20;
            QTest::addRow("28 pt condensed, %s, %s", style, format)
                << 28.0 << QString(style) << int(QFont::ExtraCondensed) << nes20;
        }
    }
}

// Measured from the font and the style's metrics, not from the controls' own
// size hints: the text, the frame and margins, and a check box's indicator.
// Also the least scale at which they fit, to show the form grows no more
// than the font needs.
void MainFormTest::theFormFitsTheApplicationFont() {
    QFETCH(double, points);
    QFETCH(QString, style);
    QFETCH(int, stretch);
    QFETCH(bool, nes20);
    // Created before the Window, so the form is built under this font and style, and destroyed
    // after it, so the defaults return once the form is gone.
    ApplicationLook look(points, style, stretch);
    Window w;
    if (nes20) {
        // Switching to NES 2.0 before the form is shown lets the window appear at its final size.
        // A click made by the program works on a box that is not on screen.
        w.Check("nes2")->click();
    }
    QCOMPARE(w.Find("Frame4")->isVisibleTo(w.Client()), nes20);
    w.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.form));
    const double scale = ScaleOf(w);
    double needed = w.form.logicalDpiY() / 1440.0;
    QStringList cut;
    // Does two jobs for each control. It notes a text wider or higher than the pixels left for it,
    // and it raises `needed` to the scale at which the text and its margins would just fit. A text
    // of 60 pixels with 5 of margins in a control 975 twips wide needs 65 / 975 = 1/15. `width`
    // and `height` are the room for the text alone, the twips those of the space to fill, and
    // `margins` the pixels that do not grow with the scale.
    auto check = [&](const QWidget* control, const QString& text, int width, int height,
                     double widthTwips, double heightTwips, int margins) {
        QFontMetrics metrics(control->font());
        int textWidth = metrics.horizontalAdvance(text);
        if (textWidth > width || metrics.height() > height) {
            cut << QString("%1 \"%2\": %3x%4 in %5x%6")
                       .arg(control->objectName(), text)
                       .arg(textWidth)
                       .arg(metrics.height())
                       .arg(width)
                       .arg(height);
        }
        needed =
            std::max({needed, (textWidth + margins) / widthTwips, metrics.height() / heightTwips});
    };
    QStringList otherFonts;
    // A control with a font of its own would not follow the application's. The names are collected
    // and compared with an empty list so that a failure shows which controls differ, and not only
    // that one does.
    for (QWidget* control : w.form.centralWidget()->findChildren<QWidget*>()) {
        if (control->font() != QApplication::font()) {
            otherFonts << control->objectName();
        }
    }
    QCOMPARE(otherFonts, QStringList());
    // Guards the test itself: if the font asked for had not taken effect, the rows would all
    // measure the default font and prove nothing.
    QCOMPARE(QApplication::font().pointSizeF(), points);
    QCOMPARE(QApplication::font().stretch(), stretch);

    QStyle* shown = w.form.style();
    // QStyle gives its name in lower case, so the row's "Fusion" has to be lowered to match.
    QCOMPARE(shown->name(), style.toLower());
    // The parameter only carries the type: callers pass a typed null pointer, which is never read.
    // Controls not visible inside the client area are skipped, so with an iNES form those of the
    // NES 2.0 frame have no say in the scale.
    auto shownControls = [&w]<typename T>(T*) {
        QList<T*> visible;
        for (T* control : w.Client()->findChildren<T*>()) {
            if (control->isVisibleTo(w.Client())) {
                visible << control;
            }
        }
        return visible;
    };
    for (QLabel* label : shownControls(static_cast<QLabel*>(nullptr))) {
        check(label, label->text(), label->width(), label->height(), label->width() / scale,
              label->height() / scale, 0);
    }
    for (QCheckBox* box : shownControls(static_cast<QCheckBox*>(nullptr))) {
        // The indicator and the gap beside it come from the style and take width away from the
        // text. They count as margins, because they keep their pixels whatever the form's scale.
        int indicator = shown->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box) +
                        shown->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, box);
        check(box, box->text(), box->width() - indicator, box->height(), box->width() / scale,
              box->height() / scale, indicator);
        QVERIFY(shown->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, box) <= box->height());
    }
    // The widest value each number box takes: a count, a mapper, and with NES 2.0
    // a four-digit mapper, a submapper and a count of misc ROMs.
    const std::map<QString, QString> widestNumbers{{"mapper", nes20 ? "4095" : "255"},
                                                   {"submapper", "15"},
                                                   {"miscRoms", "3"},
                                                   {"prgSize", "12582912"},
                                                   {"chrSize", "12582912"}};
    // The widest content depends on the box: mapname is measured with the text it shows, the boxes
    // in the table with their entry, and the two left over, prg and chrs, with "255". A new number
    // box that takes longer values needs an entry in the table.
    for (QLineEdit* box : shownControls(static_cast<QLineEdit*>(nullptr))) {
        int frame = shown->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, box);
        auto number = widestNumbers.find(box->objectName());
        QString widest = box->objectName() == "mapname"  ? box->text()
                         : number != widestNumbers.end() ? number->second
                                                         : "255";
        // QLineEdit keeps 2 pixels beside and 1 above and below its text, and a cursor.
        int margins = 2 * frame + 4 + 1;
        // A frame of 2 pixels makes the margins 2 x 2 + 4 + 1 = 9. The height is treated
        // differently: frame and padding are taken off before it is turned into twips, so a line's
        // height is compared with the inner height on both counts.
        check(box, widest, box->width() - margins, box->height() - 2 * frame - 2,
              box->width() / scale, (box->height() - 2 * frame - 2) / scale, margins);
    }
    // The lists of sizes and short names show every item whole; those of
    // long names at least the common ones.
    const std::map<QString, QString> widestItems{{"vsHardware", "Dual System"},
                                                 {"extendedConsoleType", "Famicom Network System"},
                                                 {"expansionDevice", "standard controllers"}};
    for (QComboBox* list : shownControls(static_cast<QComboBox*>(nullptr))) {
        // The room for the text is what the drop-down arrow and the frame leave over. Everything
        // else of the list's width is passed to `check` as margins, which do not grow with the
        // scale.
        QRect room = ComboBoxTextRoom(*list);
        QStringList items;
        if (auto widest = widestItems.find(list->objectName()); widest != widestItems.end()) {
            items << widest->second;
        } else {
            for (int i = 0; i < list->count(); ++i) {
                items << list->itemText(i);
            }
        }
        for (const QString& item : items) {
            check(list, item, room.width(), room.height(), list->width() / scale,
                  list->height() / scale, list->width() - room.width());
        }
    }
    // A frame has two duties: its children must stay at least 2 pixels inside its border, and its
    // caption must end above the first of them. firstTop starts at the frame's full height and
    // drops to the topmost child, so it is the room the caption has. The caption's own width
    // counts the indent and the blanks as margins.
    for (CaptionFrame* frame : shownControls(static_cast<CaptionFrame*>(nullptr))) {
        QRect caption = frame->CaptionRect();
        QRect inside = frame->BorderRect().adjusted(2, 2, -2, -2);
        int firstTop = frame->height();
        for (QWidget* child : frame->findChildren<QWidget*>()) {
            firstTop = std::min(firstTop, child->y());
            if (!inside.contains(child->geometry())) {
                cut << QString("%1 crosses the border of %2")
                           .arg(child->objectName(), frame->objectName());
            }
        }
        // Half a line of indent on either side, and a blank's width beside the text.
        QFontMetrics metrics(frame->font());
        int room = metrics.height() + 2 * metrics.horizontalAdvance(u' ');
        check(frame, frame->title(), frame->width() - room, firstTop, frame->width() / scale,
              firstTop / scale, room);
        QVERIFY(caption.top() >= 0 && caption.bottom() < firstTop);
        // The caption stands in the border line: the line runs through it.
        QVERIFY(frame->BorderRect().top() > caption.top() &&
                frame->BorderRect().top() < caption.bottom());
    }
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
    // The scale may exceed the least sufficient one by 3 percent at most, which leaves space for
    // rounding to whole pixels: if 0.0667 would do, up to 0.0687 passes. Together with the empty
    // list of cut texts this holds the scale from both sides.
    QVERIFY2(scale <= needed * 1.03,
             qPrintable(QString("%1 pixels per twip where %2 would do").arg(scale).arg(needed)));
}

void MainFormTest::aNewApplicationFontResizesTheForm() {
    Window w;
    w.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.form));
    const QSize client = w.Client()->size();
    const QSize window = w.form.size();
    {
        // The larger font lives for this block only. Its end puts the default font back, and the
        // checks after the block want exactly the old sizes, so growing and shrinking must not
        // leave a pixel behind.
        ApplicationLook look(QApplication::font().pointSizeF() * 1.5,
                             QApplication::style()->name());
        // The form hears of the new font through events, hence the retrying checks. The width is
        // not expected to grow by the full 1.5: the scale has a floor of dots per inch / 1440, and
        // the default font may need less than that.
        QTRY_VERIFY(w.Client()->width() > client.width() * 1.3);
        QCOMPARE(w.Text("prg")->font(), QApplication::font());
        QCOMPARE(w.Status()->font(), QApplication::font());
        QTRY_VERIFY(w.form.height() > window.height());
    }
    QTRY_COMPARE(w.Client()->size(), client);
    QTRY_COMPARE(w.form.size(), window);
}

void MainFormTest::mapnameIsLegibleInEveryStyle_data() {
    QTest::addColumn<QString>("style");
    QTest::newRow("Fusion") << "Fusion";
    QTest::newRow("Windows") << "Windows";
}

// Measured on the drawn pixels: the darkest one of the text against the box's background.
void MainFormTest::mapnameIsLegibleInEveryStyle() {
    QFETCH(QString, style);
    ApplicationLook look(QApplication::font().pointSizeF(), style);
    Window w;
    w.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.form));
    auto* mapname = w.Find<NameBox>("mapname");
    QVERIFY(!mapname->isEnabled());
    // grab() draws the box into an image just as it would appear, so what is judged is what the
    // style really paints and not the colours the box was told to use.
    QImage drawn = mapname->grab().toImage();
    QRect text = mapname->TextRect();
    text.setWidth(QFontMetrics(mapname->font()).horizontalAdvance(mapname->text()));
    // The background is taken 2 pixels inside the right end of the text room at half height, where
    // a short name such as "No Mapper" does not reach. The text rectangle was narrowed to the
    // name's own width above, so the loop looks at the letters alone.
    QColor background = drawn.pixelColor(mapname->TextRect().right() - 2, drawn.height() / 2);
    // 1 is the ratio of two equal colours, so a box drawn without any visible text keeps it and
    // fails. The strongest pixel counts because smoothing blends the edges of letters with the
    // background.
    double strongest = 1;
    for (int y = text.top(); y <= text.bottom(); ++y) {
        for (int x = text.left(); x <= text.right(); ++x) {
            strongest = std::max(strongest, ContrastRatio(drawn.pixelColor(x, y), background));
        }
    }
    QVERIFY2(strongest >= 4.5, qPrintable(QString::number(strongest)));
    // The sampled pixel must be the colour the box reports. If it had hit a letter or the frame,
    // the ratios measured against it would mean nothing.
    QCOMPARE(background, mapname->Background());
    // Still greyed: lighter than the text of the boxes the user types into.
    QVERIFY(ContrastRatio(mapname->TextColour(), background) <
            ContrastRatio(mapname->palette().color(QPalette::Active, QPalette::Text), background));
}

void MainFormTest::aLongMapperNameEndsInAnEllipsis() {
    Window w;
    auto* mapname = w.Find<NameBox>("mapname");
    const QString name = "A mapper name far too long for the box to show";
    w.panel.SetMapname(name.toStdString());
    // The box keeps the whole name as its text and as its tool tip; only what it draws is
    // shortened. Code that reads text() therefore never sees the ellipsis.
    QCOMPARE(mapname->text(), name);
    QCOMPARE(mapname->toolTip(), name);
    QVERIFY2(mapname->ShownText().endsWith(QChar(0x2026)), qPrintable(mapname->ShownText()));
    // Without its last character, the ellipsis, the drawn text must be the start of the name. This
    // proves that it is the end that was cut, and not the beginning or the middle.
    QVERIFY(name.startsWith(mapname->ShownText().chopped(1)));
    QVERIFY(QFontMetrics(mapname->font()).horizontalAdvance(mapname->ShownText()) <=
            mapname->TextRect().width());
    w.panel.SetMapname("MMC3");
    QCOMPARE(mapname->ShownText(), QString("MMC3"));
}

void MainFormTest::tabMovesThroughTheFieldsFromPrg_data() {
    QTest::addColumn<bool>("nes20");
    QTest::addColumn<QStringList>("visited");
    // Nine stops, after which Tab comes back to prg, so the iNES row expects ten names. With NES
    // 2.0 eleven more follow after the switch and the round trip closes at the twenty-first. The
    // lists for Vs. and extended types are missing because they are disabled at first, and Tab
    // passes disabled controls by.
    const QStringList ines{"prg", "chrs", "mapper", "train", "bat", "vm", "hm", "vram", "nes2"};
    QTest::newRow("iNES") << false << (ines + QStringList{"prg"});
    // The Vs. and extended types wait for their console type.
    QTest::newRow("NES 2.0") << true
                             << (ines + QStringList{"submapper", "miscRoms", "prgRam", "prgNvram",
                                                    "chrRam", "chrNvram", "timing", "consoleType",
                                                    "expansionDevice", "prgSize", "chrSize",
                                                    "prg"});
}

void MainFormTest::tabMovesThroughTheFieldsFromPrg() {
    QFETCH(bool, nes20);
    QFETCH(QStringList, visited);
    Window w;
    if (nes20) {
        w.panel.SetFormat(PanelFormat::nes20);
        // The panel was changed directly and not through the switch, so the form is told to bring
        // the NES 2.0 controls in line with it. A click on the nes2 box needs no such call.
        w.form.findChild<FieldForm*>()->ShowNes20Fields();
    }
    w.form.show();
    // Without an active window no widget has the focus, and QApplication::focusWidget() would be
    // null when the first stop is read.
    w.form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w.form));
    QTRY_VERIFY(QApplication::focusWidget() != nullptr);
    QStringList stops{QApplication::focusWidget()->objectName()};
    // Tab is pressed as often as there are expected stops and no more, so a wrong order ends as a
    // difference between two lists and not as an endless loop.
    while (stops.size() < visited.size()) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        stops << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(stops, visited);
}

void MainFormTest::typingStopsAtTheLimit_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    // The panel's field travels through the table as an int, a type Qt Test's columns know, and is
    // cast back in the test before the panel is asked for its text.
    auto row = [](const char* name, const char* control, PanelField field, const char* typed,
                  const char* kept) {
        QTest::newRow(name) << QString(control) << int(field) << QString(typed) << QString(kept);
    };
    // For iNES the limits are two characters for PRG and CHR and three for the mapper: of "1234"
    // the 4 is dropped. The limit is one of length alone, as the letters row shows: "abc" is kept,
    // and whether a value makes sense is checked when saving.
    row("prg", "prg", PanelField::prg, "123", "12");
    row("chrs", "chrs", PanelField::chrs, "6400", "64");
    row("mapper", "mapper", PanelField::mapper, "1234", "123");
    row("mapper letters", "mapper", PanelField::mapper, "abcd", "abc");
}

void MainFormTest::typingStopsAtTheLimit() {
    QFETCH(QString, control);
    QFETCH(int, field);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    Window w;
    QLineEdit* box = w.Text(control.toLatin1().constData());
    QTest::keyClicks(box, typed);
    QCOMPARE(box->text(), kept);
    // The panel must hold the shortened text too. A character refused by the box but passed on to
    // the panel would be saved without ever having been seen.
    QCOMPARE(QString::fromStdString(w.panel.Text(PanelField(field))), kept);
}

void MainFormTest::programTextIsKeptWholeAndCanOnlyShrink() {
    Window w;
    QLineEdit* prg = w.Text("prg");
    w.panel.SetPrg("128");  // a loaded count of three digits
    QCOMPARE(prg->text(), QString("128"));

    // "128" set by the program is longer than the two characters a user may type, and it stays. A
    // key that would lengthen it is refused even at the end of the text.
    QTest::keyClick(prg, Qt::Key_End);
    QTest::keyClick(prg, Qt::Key_4);
    QCOMPARE(prg->text(), QString("128"));
    // Typing over a digit keeps the length, so it is allowed.
    QTest::keyClick(prg, Qt::Key_Home);
    // Selects the first digit, so that the 2 replaces the 1: "128" becomes "228". Three characters
    // are still over the limit, but the text did not grow.
    QTest::keyClick(prg, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(prg, Qt::Key_2);
    QCOMPARE(prg->text(), QString("228"));
    QTest::keyClick(prg, Qt::Key_End);
    // Deleting is always possible and brings the text down to "22". That is the limit for typing,
    // so the 5 that follows is refused: a third digit once given up cannot be typed back.
    QTest::keyClick(prg, Qt::Key_Backspace);
    QCOMPARE(prg->text(), QString("22"));
    QTest::keyClick(prg, Qt::Key_5);
    QCOMPARE(prg->text(), QString("22"));
    QCOMPARE(w.panel.prg(), "22");

    w.panel.SetMapper("ABCDEFGH");  // SET MAP takes any text
    QCOMPARE(w.Text("mapper")->text(), QString("ABCDEFGH"));
    // The text is far over the mapper's limit of three, so the 9 must change nothing, in the box
    // or in the panel.
    QTest::keyClicks(w.Text("mapper"), "9");
    QCOMPARE(w.panel.mapper(), "ABCDEFGH");
}

void MainFormTest::mapnameIsGreyedAndTakesNoInput() {
    Window w;
    w.form.show();
    w.form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w.form));
    QLineEdit* mapname = w.Text("mapname");
    QCOMPARE(mapname->text(), QString("No Mapper"));
    QVERIFY(!mapname->isEnabled());
    QTest::mouseClick(mapname, Qt::LeftButton);
    QTest::keyClicks(mapname, "7");
    // The click did not take the focus: it stays on prg, the first field. The keys were sent
    // straight to the disabled box and must not have reached the panel either.
    QCOMPARE(QApplication::focusWidget(), w.Text("prg"));
    QCOMPARE(w.panel.mapname(), "No Mapper");

    w.panel.SetMapper("4");
    // The name follows the mapper although the box itself takes no input: setting the mapper in
    // the panel is enough for the name to be looked up and shown.
    QCOMPARE(mapname->text(), QString::fromStdString(w.Name(4)));
}

void MainFormTest::menusHoldTheirItemsInOrder() {
    Window w;
    QStringList bar;
    for (QAction* menu : w.form.menuBar()->actions()) {
        bar << menu->menu()->objectName() + " " + menu->text();
    }
    QCOMPARE(bar, QStringList({"MenuFile &File", "MenuEdit &Edit", "mnuAbt &About"}));

    // Lists the menu's entries as object name and text, and adds one common mark to those with a
    // shortcut or a check mark and to those disabled or hidden. The expected lists therefore also
    // pin which entries are plain. The mark does not tell which of the reasons holds, so shortcuts
    // that matter are compared on their own further down.
    auto items = [&](const char* menu) {
        QStringList listed;
        for (QAction* item : w.Find<QMenu>(menu)->actions()) {
            QString entry = item->objectName() + " " + (item->isSeparator() ? "-" : item->text());
            if (!item->shortcut().isEmpty() || item->isCheckable() || !item->isEnabled() ||
                !item->isVisible()) {
                entry += " (shortcut, check mark, disabled or hidden)";
            }
            listed << entry;
        }
        return listed;
    };
    const QString shortcut = " (shortcut, check mark, disabled or hidden)";
    QCOMPARE(
        items("MenuFile"),
        QStringList(
            {"MenuFileLoad &Load" + shortcut, "mnuOpenRecent &Open Recent",
             "mnuSave &Save" + shortcut, "mnuCreateInfosheet Create &Infosheet",
             "mnuCLeanHeader &Clean Header", "mnuApplyDatabase Apply &Database Fields" + shortcut,
             "mnuCheckFolder Check &Folder..." + shortcut, "mnuChooseDatabase Choose Data&base...",
             "mnuRunScript &Run Script", "mnubar1 -", "MenuFileExit E&xit" + shortcut}));
    QCOMPARE(w.Find<QAction>("mnuApplyDatabase")->shortcut(), QKeySequence("Ctrl+D"));
    QCOMPARE(w.Find<QAction>("mnuCheckFolder")->shortcut(), QKeySequence("Ctrl+K"));
    QCOMPARE(items("MenuEdit"),
             QStringList({"mnuUndo &Undo (shortcut, check mark, disabled or hidden)",
                          "mnuRedo &Redo (shortcut, check mark, disabled or hidden)"}));
    QCOMPARE(w.Find<QAction>("mnuUndo")->shortcut(), QKeySequence("Ctrl+Z"));
    QCOMPARE(w.Find<QAction>("mnuRedo")->shortcut(), QKeySequence("Ctrl+Shift+Z"));
    QCOMPARE(items("mnuAbt"),
             QStringList({"mnuAbout &About", "mnuReg &Registration", "mnuScripts &Scripts"}));
}

void MainFormTest::clicksOnTheMirroringBoxesSwitchThePair_data() {
    QTest::addColumn<bool>("hmBefore");
    QTest::addColumn<bool>("vmBefore");
    QTest::addColumn<QString>("clicked");
    QTest::addColumn<bool>("hmAfter");
    QTest::addColumn<bool>("vmAfter");
    QTest::newRow("untouched, hm") << false << false << "hm" << true << false;
    QTest::newRow("untouched, vm") << false << false << "vm" << false << true;
    // Once one of the two is set, a click on either box swaps the pair: clicking the checked hm
    // clears it and sets vm, and clicking the empty vm does the same. Only from the untouched
    // state, with neither set, does the clicked box decide. There is no row in which both end up
    // equal.
    QTest::newRow("horizontal, hm") << true << false << "hm" << false << true;
    QTest::newRow("horizontal, vm") << true << false << "vm" << false << true;
    QTest::newRow("vertical, hm") << false << true << "hm" << true << false;
    QTest::newRow("vertical, vm") << false << true << "vm" << true << false;
}

void MainFormTest::clicksOnTheMirroringBoxesSwitchThePair() {
    QFETCH(bool, hmBefore);
    QFETCH(bool, vmBefore);
    QFETCH(QString, clicked);
    QFETCH(bool, hmAfter);
    QFETCH(bool, vmAfter);
    Window w;
    w.panel.SetHm(hmBefore);
    w.panel.SetVm(vmBefore);
    w.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.form));

    QCheckBox* box = w.Check(clicked.toLatin1().constData());
    QStyleOptionButton option;
    option.initFrom(box);
    // A check box reacts to its indicator and its text, not to its whole rectangle, and where the
    // indicator sits is up to the style. Asking the style for it keeps the click on target
    // whatever style the test runs under.
    QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    QTest::mouseClick(box, Qt::LeftButton, {}, indicator.center());

    // Both sides are compared: a swap in the controls alone would save the old mirroring, and one
    // in the panel alone would leave the window showing something else.
    QCOMPARE(w.panel.hm(), hmAfter);
    QCOMPARE(w.panel.vm(), vmAfter);
    QCOMPARE(w.Check("hm")->isChecked(), hmAfter);
    QCOMPARE(w.Check("vm")->isChecked(), vmAfter);
}

void MainFormTest::typingTheMapperDigitByDigitShowsEachName() {
    Window w;
    QLineEdit* mapper = w.Text("mapper");
    QLineEdit* mapname = w.Text("mapname");
    QStringList shown;
    // The three keys make the mapper "1", then "12", then "125", and the name is read after each.
    // The lookup must happen with every key and not only when the box is left.
    for (char digit : {'1', '2', '5'}) {
        QTest::keyClick(mapper, digit);
        shown << mapname->text();
    }
    QStringList expected{QString::fromStdString(w.Name(1)), QString::fromStdString(w.Name(12)),
                         QString::fromStdString(w.Name(125))};
    QCOMPARE(shown, expected);
    // removeDuplicates returns how many entries it took out. Zero means the three names differ;
    // with two equal names the test could pass although the box had not been updated.
    QCOMPARE(expected.removeDuplicates(), 0);
    QVERIFY(!expected.contains("unknown"));
    // Clearing the field shows the name of mapper 0.
    mapper->selectAll();
    QTest::keyClick(mapper, Qt::Key_Backspace);
    QCOMPARE(mapname->text(), QString::fromStdString(w.Name(0)));
}

void MainFormTest::programChangesShowInTheControlsWithoutMovingTheCursor() {
    Window w;
    w.panel.SetMapper("4");
    w.panel.SetChrs("16");
    w.panel.SetBat(true);
    QCOMPARE(w.Text("mapper")->text(), QString("4"));
    QCOMPARE(w.Text("mapname")->text(), QString::fromStdString(w.Name(4)));
    QCOMPARE(w.Text("chrs")->text(), QString("16"));
    QVERIFY(w.Check("bat")->isChecked());
    ResetPanel(w.panel);
    QCOMPARE(w.Text("mapper")->text(), QString());
    // After a reset the name box is empty, unlike in a new form, where it reads "No Mapper".
    QCOMPARE(w.Text("mapname")->text(), QString());
    QVERIFY(!w.Check("bat")->isChecked());

    // Typing in the middle of a text leaves the cursor after what was typed.
    QLineEdit* mapper = w.Text("mapper");
    QTest::keyClicks(mapper, "12");
    // From the end of "12" the cursor goes between the two digits, and the 5 makes "152" with the
    // cursor at 2. The typed text travels to the panel and back; if the box were simply given the
    // text again on its return, the cursor would jump to the end, at 3.
    QTest::keyClick(mapper, Qt::Key_Left);
    QTest::keyClick(mapper, Qt::Key_5);
    QCOMPARE(mapper->text(), QString("152"));
    QCOMPARE(mapper->cursorPosition(), 2);
    QCOMPARE(w.panel.mapper(), "152");

    // A long name shows its beginning.
    w.panel.SetMapname("A mapper name far too long for the box");
    // The cursor at the start keeps the beginning of a name too long for the box in view.
    QCOMPARE(w.Text("mapname")->cursorPosition(), 0);
    QCOMPARE(w.Text("mapname")->toolTip(), QString("A mapper name far too long for the box"));
}

void MainFormTest::loadShowsTheHeaderAndSaveWritesItBack() {
    QTemporaryDir dir;
    QString rom = dir.filePath("game.nes");
    std::string bytes = Mmc3Rom();
    WriteBytes(rom, bytes);
    Window w;
    // Answers are queued before the command, because the prompts ask while it runs. They are used
    // in the order given, and each question is recorded in `calls` for comparison.
    w.prompts.fileAnswers = {Path(rom)};
    w.Choose("MenuFileLoad");
    QCOMPARE(w.prompts.calls,
             (std::vector{ChooseFileCall(ChooserMode::open, "iNES Format Files", "*.nes")}));
    QCOMPARE(w.Text("prg")->text(), QString("8"));
    QCOMPARE(w.Text("chrs")->text(), QString("16"));
    QCOMPARE(w.Text("mapper")->text(), QString("4"));
    QCOMPARE(w.Text("mapname")->text(), QString::fromStdString(w.Name(4)));
    QVERIFY(w.Check("vm")->isChecked() && w.Check("bat")->isChecked());
    QVERIFY(!w.Check("hm")->isChecked() && !w.Check("train")->isChecked() &&
            !w.Check("vram")->isChecked());
    QCOMPARE(w.Report(), QString("iNES header. Size matches: 262160 bytes."));

    // Typed edits go into the file: mapper 1, horizontal mirroring.
    QLineEdit* mapper = w.Text("mapper");
    mapper->selectAll();
    // The selected "4" is replaced by the typed 1. Without the selection the key would be added to
    // the text and make "41".
    QTest::keyClick(mapper, Qt::Key_1);
    w.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.form));
    QTest::mouseClick(w.Check("hm"), Qt::LeftButton, {}, QPoint(5, w.Check("hm")->height() / 2));
    w.prompts.calls.clear();
    // The answer to the "Clean?" question: the bytes after the header's fields are to be left as
    // they are.
    w.prompts.messageAnswers = {MessageAnswer::no};
    w.Choose("mnuSave");
    QCOMPARE(w.prompts.calls,
             (std::vector{MessageCall("Do you want to clean out the header also?", "Clean?",
                                      MessageIcon::none, MessageButtons::yesNo),
                          MessageCall("NES Header Changed", "Saved!", MessageIcon::information,
                                      MessageButtons::ok)}));
    std::string expected = bytes;
    // Byte 6 holds mapper 1 in its high half; in the low half the battery's 2 stays and the 1 for
    // vertical mirroring is gone. 0x43 thus becomes 0x12, and the comparison demands that no other
    // byte of the file changes.
    expected[6] = '\x12';
    QCOMPARE(FileBytes(rom), expected);
    // The write resets the panel, and with it the controls and the status line.
    QCOMPARE(w.Text("mapper")->text(), QString());
    QCOMPARE(w.Text("prg")->text(), QString());
    QCOMPARE(w.Text("mapname")->text(), QString());
    // The reset panel has vm checked, though hm was chosen and saved a moment ago: the boxes no
    // longer speak of the file.
    QVERIFY(w.Check("vm")->isChecked() && !w.Check("hm")->isChecked());
    QCOMPARE(w.Report(), QString());
}

// An NES 2.0 header of mapper 4, submapper 1, 8 x 16 KiB PRG, 16 x 8 KiB CHR,
// vertical mirroring and a battery, 8 KiB of PRG-NVRAM, NTSC, standard controllers.
std::string Nes20Rom() {
    // The 8 in byte 7 marks the header as NES 2.0. Byte 8 holds the submapper 1 in its high half,
    // byte 10 the shift 7 for the battery-backed RAM in its high half (64 << 7 = 8192), and byte
    // 15 is 1 for the standard controllers. The length 16 is given because the literal contains
    // zero bytes.
    std::string header("NES\x1a\x08\x10\x43\x08\x10\x00\x70\x00\x00\x00\x00\x01", 16);
    return header + std::string(8 * 16384 + 16 * 8192, '\x5a');
}

// The first 16 bytes in hex, for a failure that names the byte that differs.
QByteArray HeaderHex(const std::string& bytes) {
    return QByteArray::fromStdString(bytes.substr(0, 16)).toHex(' ');
}

QComboBox* List(Window& w, const char* name) {
    return w.Find<QComboBox>(name);
}

// Picks the item of `list` whose text is `text`, as a click on it would.
void Pick(QComboBox* list, const QString& text) {
    // A name the list does not have gives -1. The check then fails the test, but it returns from
    // this helper only and the test goes on.
    int index = list->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    // The index is set first, so that whoever handles `activated` already finds the new item as
    // the current one. Qt emits `activated` for a user's choice but not for setCurrentIndex, which
    // is why it is emitted by hand here.
    list->setCurrentIndex(index);
    emit list->activated(index);
}

void MainFormTest::anNes20RomShowsItsFieldsAndSavesTheEditedOnes() {
    QTemporaryDir dir;
    QString rom = dir.filePath("game.nes");
    std::string bytes = Nes20Rom();
    WriteBytes(rom, bytes);
    Window w;
    QVERIFY(!w.Find("Frame4")->isVisibleTo(w.Client()));
    // Remembered to show at the end that the window goes back to this very size once the save has
    // reset the panel.
    const QSize ines = w.Client()->size();
    w.prompts.fileAnswers = {Path(rom)};
    w.Choose("MenuFileLoad");
    QVERIFY(w.Check("nes2")->isChecked());
    QVERIFY(w.Find("Frame4")->isVisibleTo(w.Client()));
    QVERIFY(w.Client()->width() > ines.width() && w.Client()->height() > ines.height());
    QCOMPARE(w.Text("submapper")->text(), QString("1"));
    QCOMPARE(w.Text("miscRoms")->text(), QString("0"));
    QCOMPARE(List(w, "prgRam")->currentText(), QString("none"));
    QCOMPARE(List(w, "prgNvram")->currentText(), QString("8 KiB"));
    QCOMPARE(List(w, "timing")->currentText(), QString("NTSC"));
    QCOMPARE(List(w, "consoleType")->currentText(), QString("NES/Famicom/Dendy"));
    QCOMPARE(List(w, "expansionDevice")->currentText(), QString("standard controllers"));
    QVERIFY(w.Report().contains("submapper 1"));

    // A four-digit mapper, submapper 5, 32 KiB of CHR-RAM, PAL.
    QLineEdit* mapper = w.Text("mapper");
    mapper->selectAll();
    QTest::keyClicks(mapper, "1234");
    // Four digits are accepted here because the loaded header is NES 2.0, whose mapper numbers go
    // up to 4095; an iNES form would have stopped at "123".
    QCOMPARE(mapper->text(), QString("1234"));
    QLineEdit* submapper = w.Text("submapper");
    submapper->selectAll();
    QTest::keyClicks(submapper, "5");
    Pick(List(w, "chrRam"), "32 KiB");
    Pick(List(w, "timing"), "PAL");
    w.prompts.messageAnswers = {MessageAnswer::no};
    w.Choose("mnuSave");
    std::string expected = bytes;
    expected[6] = '\x23';   // mapper 1234 = 0x4D2: low nibble 2 in byte 6 ...
    expected[7] = '\xD8';   // ... D in byte 7, beside the NES 2.0 mark ...
    expected[8] = '\x54';   // ... 4 in byte 8, under submapper 5
    expected[11] = '\x09';  // CHR-RAM 64 << 9
    expected[12] = '\x01';  // PAL
    // The header is compared in hex first, so that a wrong field shows as a readable byte. The
    // comparison of the whole file after it makes sure that the ROM data was not touched.
    QCOMPARE(HeaderHex(FileBytes(rom)), HeaderHex(expected));
    QCOMPARE(FileBytes(rom), expected);
    // The reset after the write hides the frame again.
    QVERIFY(!w.Find("Frame4")->isVisibleTo(w.Client()));
    QCOMPARE(w.Client()->size(), ines);
}

void MainFormTest::theSwitchWritesAnInesRomAsNes20AndBack() {
    QTemporaryDir dir;
    QString rom = dir.filePath("game.nes");
    // Junk where NES 2.0 keeps its fields: an NES 2.0 save writes zeros there.
    std::string bytes = Mmc3Rom("DiskDude");
    WriteBytes(rom, bytes);
    Window w;
    w.prompts.fileAnswers = {Path(rom)};
    w.Choose("MenuFileLoad");
    QVERIFY(!w.Check("nes2")->isChecked());
    w.Check("nes2")->click();
    QCOMPARE(w.panel.format(), PanelFormat::nes20);
    QVERIFY(w.Find("Frame4")->isVisibleTo(w.Client()));
    QCOMPARE(List(w, "prgRam")->currentText(), QString("none"));
    Pick(List(w, "prgRam"), "8 KiB");
    w.prompts.messageAnswers = {MessageAnswer::no};
    w.Choose("mnuSave");
    std::string expected = bytes;
    // Nine bytes from byte 7 on are replaced: the NES 2.0 mark 8, and in byte 10 the shift 7 for 8
    // KiB of PRG-RAM (64 << 7 = 8192). The old text in bytes 8 to 15 goes although cleaning was
    // refused, because NES 2.0 would read those bytes as sizes, timing and devices.
    expected.replace(7, 9, std::string("\x08\x00\x00\x07\x00\x00\x00\x00\x00", 9));
    QCOMPARE(HeaderHex(FileBytes(rom)), HeaderHex(expected));

    // Loaded as NES 2.0 now; switched off, the save writes iNES and drops the RAM size.
    w.prompts.fileAnswers = {Path(rom)};
    w.Choose("MenuFileLoad");
    QVERIFY(w.Check("nes2")->isChecked());
    w.Check("nes2")->click();
    // A ROM loaded as NES 2.0 and switched off becomes plain iNES, a real change of format. This
    // differs from an iNES ROM switched on and off again, which ends as asLoaded.
    QCOMPARE(w.panel.format(), PanelFormat::ines);
    QVERIFY(!w.Find("Frame4")->isVisibleTo(w.Client()));
    w.prompts.messageAnswers = {MessageAnswer::no};
    w.Choose("mnuSave");
    // Both the mark in byte 7 and the RAM size in byte 10 are gone: iNES has no place for this
    // size, so it must not stay behind as junk.
    expected.replace(7, 9, std::string(9, '\0'));
    QCOMPARE(HeaderHex(FileBytes(rom)), HeaderHex(expected));
}

void MainFormTest::consoleTypeDecidesWhichByte13ListsTakeAValue() {
    Window w;
    w.Check("nes2")->click();
    QComboBox* vsPpu = List(w, "vsPpu");
    QComboBox* extended = List(w, "extendedConsoleType");
    // A new NES 2.0 form has the plain console type, for which byte 13 has no meaning: both kinds
    // of list are disabled, and the Vs. list shows nothing, not its first item.
    QVERIFY(!vsPpu->isEnabled() && !extended->isEnabled());
    QCOMPARE(vsPpu->currentText(), QString());
    Pick(List(w, "consoleType"), "Vs. System");
    // Choosing the Vs. System shows the PPU list's first item at once, before the user has picked
    // anything.
    QCOMPARE(vsPpu->currentText(), QString("RP2C03B"));
    QVERIFY(vsPpu->isEnabled() && List(w, "vsHardware")->isEnabled() && !extended->isEnabled());
    Pick(vsPpu, "RC2C05-02");
    // The panel keeps the number as text, not the list's wording. The field is optional: no value
    // at all is nullopt, which is not the same as "0".
    QCOMPARE(w.panel.Nes20(Nes20Field::vsPpu), std::optional<std::string>("9"));
    // Another console type: byte 13's Vs. value means nothing for it and goes.
    Pick(List(w, "consoleType"), "extended console type");
    QVERIFY(!vsPpu->isEnabled() && extended->isEnabled());
    QCOMPARE(w.panel.Nes20(Nes20Field::vsPpu), std::nullopt);
    QCOMPARE(vsPpu->currentText(), QString());
    // What the save writes into byte 13 until a type is chosen.
    QCOMPARE(extended->currentText(), QString("NES/Famicom/Dendy"));
    // The extended list starts at 3: 0 to 2 are byte 7's own types.
    QCOMPARE(extended->itemText(1), QString("famiclone with decimal mode"));
    // A value no item has, as a script may give it, shows as it is.
    w.panel.SetNes20(Nes20Field::prgRam, "1000");
    w.form.findChild<FieldForm*>()->ShowNes20Fields();
    QCOMPARE(List(w, "prgRam")->currentText(), QString("1000"));
}

void MainFormTest::aSizeThatIsNoCountShowsAndIsEditedInBytes() {
    QTemporaryDir dir;
    QString rom = dir.filePath("game.nes");
    // 24 KiB of PRG ROM in the exponent form (2^13 x 3), 8 KiB of CHR.
    std::string header("NES\x1a\x35\x01\x00\x08\x00\x0F\x00\x00\x00\x00\x00\x00", 16);
    // The F in the low half of byte 9 says that byte 4 is no count but an exponent and a
    // multiplier. 0x35 is 13 in the upper six bits and 1 in the lower two, and the multiplier is 2
    // x 1 + 1 = 3, so the size is 8192 x 3 = 24576. Byte 5 is an ordinary count of one 8 KiB unit.
    std::string bytes = header + std::string(24576 + 8192, '\0');
    WriteBytes(rom, bytes);
    Window w;
    w.prompts.fileAnswers = {Path(rom)};
    w.Choose("MenuFileLoad");
    // A ROM size shows in one of two boxes: as a count when it is one, else in bytes. 24 KiB is
    // one and a half units of 16 KiB, so prg is empty and prgSize filled; the CHR size is a whole
    // unit, so its box for bytes stays empty.
    QCOMPARE(w.Text("prg")->text(), QString());
    QCOMPARE(w.Text("prgSize")->text(), QString("24576"));
    QCOMPARE(w.Text("chrSize")->text(), QString());
    // Saved as loaded: the size in bytes stands for the empty count.
    w.prompts.calls.clear();
    w.prompts.messageAnswers = {MessageAnswer::no};
    w.Choose("mnuSave");
    // Two prompts are the "Clean?" question and the closing message. A refusal would show a single
    // error message, so the count alone tells that the empty PRG box did not block the save.
    QCOMPARE(w.prompts.calls.size(), std::size_t{2});
    QCOMPARE(HeaderHex(FileBytes(rom)), HeaderHex(bytes));

    // 40 KiB typed in bytes (2^13 x 5); then a count typed empties the bytes.
    w.prompts.fileAnswers = {Path(rom)};
    w.Choose("MenuFileLoad");
    QLineEdit* prgSize = w.Text("prgSize");
    prgSize->selectAll();
    QTest::keyClicks(prgSize, "40960");
    QCOMPARE(w.panel.Nes20(Nes20Field::prgSize), std::optional<std::string>("40960"));
    QTest::keyClicks(w.Text("prg"), "2");
    // Count and bytes describe the same size, so whichever is typed last holds. Typing the count
    // clears the bytes in the box and in the panel; typing the bytes once more afterwards is what
    // the save then has to write.
    QCOMPARE(prgSize->text(), QString());
    QCOMPARE(w.panel.Nes20(Nes20Field::prgSize), std::nullopt);
    prgSize->setFocus();
    QTest::keyClicks(prgSize, "40960");
    w.prompts.calls.clear();
    w.prompts.messageAnswers = {MessageAnswer::no};
    w.Choose("mnuSave");
    QCOMPARE(w.prompts.calls.size(), std::size_t{2});
    std::string expected = bytes;
    // 40960 is 8192 x 5. The exponent 13 in the upper six bits and the multiplier code 2 (2 x 2 +
    // 1 = 5) give 13 x 4 + 2 = 54, which is 0x36. Bytes 5 and 9 keep their values.
    expected[4] = '\x36';
    QCOMPARE(HeaderHex(FileBytes(rom)), HeaderHex(expected));
}

void MainFormTest::saveChecksTheNes20Values_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");  // "" when the save goes ahead
    auto row = [](const char* name, const char* field, const char* value, const char* message) {
        QTest::newRow(name) << QString(field) << QString(value) << QString(message);
    };
    const char* sizes =
        "Invalid CHR or PRG value.  PRG must be 1 to 3839 units of 16384 and CHR 0 to 3839 "
        "units of 8192.";
    row("mapper 4095", "mapper", "4095", "");
    row("mapper 4096", "mapper", "4096",
        "Invalid mapper number.  Please assign a value between 0 and 4095");
    // The count has 12 bits, of which the top four in byte 9 must not be F, as F stands for the
    // exponent form. The largest count is therefore 0xEFF = 3839. The rows take the last good
    // value and the first bad one; PRG 0 is refused while CHR may be 0, which means there is no
    // CHR ROM.
    row("PRG 3839", "prg", "3839", "");
    row("PRG 3840", "prg", "3840", sizes);
    row("PRG 0", "prg", "0", sizes);
    row("CHR 3840", "chrs", "3840", sizes);
    row("no mapper", "mapper", "", "You need to specify a mapper");
    row("submapper 15", "submapper", "15", "");
    row("submapper 16", "submapper", "16",
        "Invalid submapper number.  Please assign a value between 0 and 15");
    row("misc ROMs 3", "miscRoms", "3", "");
    row("misc ROMs 4", "miscRoms", "4",
        "Invalid number of misc ROMs.  Please assign a value between 0 and 3");
}

// Typed as a user types them, into an iNES ROM switched to NES 2.0.
void MainFormTest::saveChecksTheNes20Values() {
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QString rom = dir.filePath("game.nes");
    std::string bytes = Mmc3Rom();
    // Room for the largest PRG ROM the rows give.
    bytes += std::string(3839 * 16384, '\0');
    WriteBytes(rom, bytes);
    Window w;
    w.prompts.fileAnswers = {Path(rom)};
    w.Choose("MenuFileLoad");
    w.Check("nes2")->click();
    QLineEdit* box = w.Text(qPrintable(field));
    box->selectAll();
    // Emptying the box first serves the row whose value is "": typing nothing into it leaves a box
    // that is really empty. It also keeps the old digits from counting against the limit on
    // typing.
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, value);
    QCOMPARE(box->text(), value);
    w.prompts.calls.clear();
    w.prompts.messageAnswers = {MessageAnswer::no};
    w.Choose("mnuSave");
    if (!message.isEmpty()) {
        // The error is the only prompt, so the values are checked before the "Clean?" question is
        // asked, and the file must be unchanged to the byte.
        QCOMPARE(w.prompts.calls,
                 (std::vector{MessageCall(message.toStdString(), "Invalid Value",
                                          MessageIcon::critical, MessageButtons::ok)}));
        QCOMPARE(FileBytes(rom), bytes);
        return;
    }
    QCOMPARE(w.prompts.calls.size(), std::size_t{2});
    // Bits 2 and 3 of byte 7 tell the format, and 0x08 is the value for NES 2.0. The mask keeps
    // the mapper's bits in the high half out of the comparison, since the rows change them.
    QCOMPARE(FileBytes(rom)[7] & 0x0C, 0x08);  // marked NES 2.0
}

void MainFormTest::cleanHeaderRewritesTheLoadedFile() {
    QTemporaryDir dir;
    QString rom = dir.filePath("junk.nes");
    std::string bytes = Mmc3Rom("DiskDude");
    WriteBytes(rom, bytes);
    Window w;
    w.prompts.fileAnswers = {Path(rom)};
    w.Choose("MenuFileLoad");
    QCOMPARE(w.Report(), QString("iNES header with junk in bytes 8-15: Clean Header removes it. "
                                 "Size matches: 262160 bytes."));
    w.prompts.calls.clear();
    w.Choose("mnuCLeanHeader");
    QCOMPARE(w.prompts.calls,
             (std::vector{MessageCall("NES Header Cleaned", "Saved!", MessageIcon::information,
                                      MessageButtons::ok)}));
    // The cleaned file equals the same ROM built with zeros in bytes 8 to 15: the junk is gone and
    // nothing else has moved.
    QCOMPARE(FileBytes(rom), Mmc3Rom());
    QCOMPARE(w.Report(), QString("iNES header. Size matches: 262160 bytes."));
    // Unlike Save, this command keeps the ROM loaded, and the report is renewed for the cleaned
    // header.
    QCOMPARE(w.panel.romPath(), Path(rom));
}

void MainFormTest::createInfosheetAsksForTitleAndFile() {
    QTemporaryDir dir;
    QString rom = dir.filePath("Zelda.nes");
    WriteBytes(rom, Mmc3Rom());
    QString sheet = dir.filePath("zelda.txt");
    Window w;
    // Two answers in turn: Load takes the first, the infosheet's file question the second.
    w.prompts.fileAnswers = {Path(rom), Path(sheet)};
    w.prompts.textAnswers = {"The Legend of Zelda"};
    w.Choose("MenuFileLoad");
    w.prompts.calls.clear();
    w.Choose("mnuCreateInfosheet");
    // The title offered is the ROM's name without its ending. The file name offered also comes
    // from the ROM, not from the title typed just before.
    QCOMPARE(w.prompts.calls,
             (std::vector{AskTextCall("Enter the game title: ", "Title", "Zelda"),
                          ChooseFileCall(ChooserMode::save, "Text files", "Zelda.txt")}));
    std::string text = FileBytes(sheet);
    QVERIFY2(text.starts_with("The Legend of Zelda\r\nInfosheet by Corvalen Ombrix\r\n"),
             text.c_str());
    QVERIFY2(text.find("\r\nMapper: #4, " + w.Name(4) + "\r\n") != std::string::npos, text.c_str());
}

void MainFormTest::runScriptSetsTheFields() {
    QTemporaryDir dir;
    QString script = dir.filePath("edit.crs");
    // PRG 128 is longer than what the box lets a user type. Values set by a script must pass
    // through to the panel and the box uncut.
    WriteBytes(script, "SET MAP 4\r\nSET HM TRUE\r\nSET PRG 128\r\n");
    Window w;
    w.prompts.fileAnswers = {Path(script)};
    w.Choose("mnuRunScript");
    QCOMPARE(w.prompts.calls,
             (std::vector{ChooseFileCall(ChooserMode::open, "Corvalen Script", "*.crs")}));
    QCOMPARE(w.Text("mapper")->text(), QString("4"));
    QCOMPARE(w.Text("mapname")->text(), QString::fromStdString(w.Name(4)));
    QCOMPARE(w.Text("prg")->text(), QString("128"));
    QVERIFY(w.Check("hm")->isChecked() && !w.Check("vm")->isChecked());
}

void MainFormTest::aboutItemsShowTheirNotices() {
    Window w;
    w.Choose("mnuAbout");
    w.Choose("mnuReg");
    w.Choose("mnuScripts");
    QCOMPARE(w.prompts.calls,
             (std::vector{
                 MessageCall(AboutText(), "About", MessageIcon::information, MessageButtons::ok),
                 MessageCall(RegistrationText(), "Registration", MessageIcon::information,
                             MessageButtons::ok),
                 MessageCall("Scripts have been implemented and are useful for automating many "
                             "tasks.  See \"scripts.txt\" for more information.",
                             "About Scripts", MessageIcon::information, MessageButtons::ok)}));
}

// Each row: its name, what the panel holds, the menu item, the answers to its prompts
// and the one error message that ends it.
struct FailureCase {
    // The row's name serves as the key: the data function hands on only the name, and the test
    // looks up the full row once it knows its folder.
    const char* name;
    std::string romPath;
    std::string prg;
    const char* item;
    std::deque<std::string> files;
    std::deque<std::string> texts;
    // All the prompts in the order they are expected, with the error last. An extra question, a
    // missing one or a second error makes the comparison fail.
    std::vector<PromptCall> calls;
};

// The rows for a folder, a path in a missing folder and a ROM file in the folder; the
// data function lists their names with empty paths.
std::vector<FailureCase> FailureCases(const std::string& folder, const std::string& missing,
                                      const std::string& rom) {
    const PromptCall clean = MessageCall("Do you want to clean out the header also?", "Clean?",
                                         MessageIcon::none, MessageButtons::yesNo);
    const PromptCall title = AskTextCall("Enter the game title: ", "Title", "game");
    const PromptCall sheet = ChooseFileCall(ChooserMode::save, "Text files", "game.txt");
    const PromptCall loadFile = ChooseFileCall(ChooserMode::open, "iNES Format Files", "*.nes");
    // The texts are built from the paths passed in, so the caller decides where the failures
    // happen. A folder stands for a file that exists but cannot be read or written as one, and a
    // path in a missing folder for one that cannot be opened at all. The PRG text 1e308 lies just
    // below the largest double, about 1.8e308, so working out a size from it overflows.
    return {
        {"load a folder",
         "",
         "7",
         "MenuFileLoad",
         {folder},
         {},
         {loadFile,
          ErrorCall("The ROM file \"" + folder + "\" could not be read: " + Reason(EISDIR) + ".")}},
        {"load a missing file",
         "",
         "7",
         "MenuFileLoad",
         {missing},
         {},
         {loadFile, ErrorCall("The ROM file \"" + missing +
                              "\" could not be read: " + Reason(ENOENT) + ".")}},
        {"save into a folder",
         folder,
         "7",
         "mnuSave",
         {},
         {},
         {clean, ErrorCall("The ROM file \"" + folder +
                           "\" could not be written: " + Reason(EISDIR) + ".")}},
        {"clean in a missing folder",
         missing,
         "7",
         "mnuCLeanHeader",
         {},
         {},
         {ErrorCall("The ROM file \"" + missing + "\" could not be written: " + Reason(ENOENT) +
                    ".")}},
        {"infosheet in a missing folder",
         rom,
         "7",
         "mnuCreateInfosheet",
         {missing},
         {"Game"},
         {title, sheet,
          ErrorCall("The infosheet \"" + missing + "\" could not be written: " + Reason(ENOENT) +
                    ".")}},
        {"infosheet of a size that overflows",
         rom,
         "1e308",
         "mnuCreateInfosheet",
         {folder + "/sheet.txt"},
         {"Game"},
         {title, sheet, ErrorCall("Create Infosheet failed: Overflow.")}},
        // At once: the window must not wait for a writer of the pipe.
        {"load a named pipe",
         "",
         "7",
         "MenuFileLoad",
         {folder + "/pipe.nes"},
         {},
         {loadFile, ErrorCall("The ROM file \"" + folder +
                              "/pipe.nes\" could not be read: Not a regular file.")}},
        {"infosheet over the ROM",
         rom,
         "7",
         "mnuCreateInfosheet",
         {rom},
         {"Game"},
         {title, sheet,
          ErrorCall(
              "The infosheet \"" + rom +
              "\" could not be written: Is an iNES ROM, which an infosheet never replaces.")}},
    };
}

void MainFormTest::aFailureShowsOneErrorAndTheProgramGoesOn_data() {
    QTest::addColumn<QString>("name");
    // Only the names are needed here. The temporary folder does not exist until the test itself
    // runs, so it calls the same function again with real paths.
    for (const FailureCase& c : FailureCases("", "", "")) {
        QTest::newRow(c.name) << QString::fromUtf8(c.name);
    }
}

void MainFormTest::aFailureShowsOneErrorAndTheProgramGoesOn() {
    QFETCH(QString, name);
    QTemporaryDir dir;
    std::string folder = Path(dir.path());
    std::string missing = folder + "/missing/game.nes";
    WriteBytes(dir.filePath("game.nes"), Mmc3Rom());
    // A pipe that nobody writes to: an ordinary open for reading would wait here without end. It
    // is made for all rows, though one alone loads it.
    QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath("pipe.nes")).constData(), 0666), 0);
    const std::vector<FailureCase> cases =
        FailureCases(folder, missing, Path(dir.filePath("game.nes")));
    auto found = std::find_if(cases.begin(), cases.end(), [&](const FailureCase& c) {
        return name == QString::fromUtf8(c.name);
    });
    QVERIFY(found != cases.end());
    const FailureCase& c = *found;

    Window w;
    // The path is put straight into the panel, because a folder or a missing file could not get
    // there through Load.
    w.panel.SetRomPath(c.romPath);
    w.panel.SetPrg(c.prg);
    w.panel.SetChrs("1");
    w.panel.SetMapper("4");
    w.prompts.fileAnswers = c.files;
    w.prompts.textAnswers = c.texts;
    w.prompts.messageAnswers = {MessageAnswer::no};
    w.Choose(c.item);
    QCOMPARE(w.prompts.calls, c.calls);
    // The fields stay as the command left them, and the next command runs.
    QCOMPARE(w.Text("prg")->text(), QString::fromStdString(c.prg));
    QCOMPARE(w.Text("mapper")->text(), QString("4"));
    // A failed write must leave nothing behind: the missing file is still missing, and the ROM in
    // the folder is as it was written.
    QVERIFY(!QFile::exists(QString::fromStdString(missing)));
    QCOMPARE(FileBytes(dir.filePath("game.nes")), Mmc3Rom());
    w.Choose("mnuAbout");
    QCOMPARE(w.prompts.calls.back().title, std::string("About"));
}

// Both end the program's event loop, with edited fields and without a question.
void MainFormTest::exitAndTheCloseBoxEndAtOnce() {
    for (bool closeBox : {false, true}) {
        Window w;
        w.form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.form));
        QTest::keyClicks(w.Text("prg"), "12");
        // The timer fires only once the event loop below is running. Closing the form before
        // exec() would leave the loop waiting for an end that has already passed.
        QTimer::singleShot(0, &w.form, [&w, closeBox] {
            if (closeBox) {
                w.form.close();
            } else {
                w.Choose("MenuFileExit");
            }
        });
        // Only against a hang: a program that does not end fails the comparison below.
        QTimer stuck;
        // If the loop does not end by itself, this one makes it return 1 after a minute, which the
        // comparison with 0 turns into a failure and not a hanging test run.
        stuck.setSingleShot(true);
        QObject::connect(&stuck, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        stuck.start(60000);
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(!w.form.isVisible());
        QVERIFY(w.prompts.calls.empty());
    }
}

void SendDrop(QWidget& target, QMimeData& data, bool* entered) {
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &enter);
    *entered = enter.isAccepted();
    // The drop is sent only if the target accepted the drag, as a real desktop would do. Whether
    // it did is reported through `entered`. The events only point to the data, so the caller must
    // keep it alive until this returns.
    if (*entered) {
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&target, &drop);
    }
}

void Drop(QWidget& target, const QString& path) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    bool entered = false;
    SendDrop(target, data, &entered);
    // For drops that must be taken. A test that expects a refusal calls SendDrop and looks at the
    // flag itself.
    QVERIFY(entered);
}

void MainFormTest::droppingAFileLoadsIt() {
    QTemporaryDir dir;
    // Blanks, brackets and an exclamation mark have to survive the way through a URL and back to a
    // path.
    QString rom = dir.filePath("dropped [!].nes");
    WriteBytes(rom, Mmc3Rom());
    Window w;
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(rom)});
    bool entered = false;
    SendDrop(w.form, data, &entered);
    QVERIFY(entered);
    QVERIFY(w.prompts.calls.empty());
    QCOMPARE(w.panel.romPath(), Path(rom));
    QCOMPARE(w.Text("mapper")->text(), QString("4"));
    QCOMPARE(w.Report(), QString("iNES header. Size matches: 262160 bytes."));

    // What cannot be read fails as a chosen file would.
    const QString missing = dir.filePath("gone.nes");
    data.setUrls({QUrl::fromLocalFile(missing)});
    SendDrop(w.form, data, &entered);
    QCOMPARE(w.prompts.calls,
             (std::vector{ErrorCall("The ROM file \"" + Path(missing) +
                                    "\" could not be read: " + Reason(ENOENT) + ".")}));
    // The failed load also removes the report of the ROM that was loaded before it, so that the
    // line does not describe a file beside an error about another one.
    QCOMPARE(w.Report(), QString());
}

// A folder dropped on the form or on a collection window, or named on the
// command line, is checked in a collection window of its own, as Check Folder
// checks it; a file dropped on a collection window is loaded into the form.
void MainFormTest::aDroppedOrNamedFolderIsChecked() {
    DataHome home;
    QVERIFY(
        QFile::copy(QString::fromStdString(testing::GameDatabaseFixturePath()), home.Database()));
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath("roms/more"));
    const QString rom = dir.filePath("roms/b.nes");
    WriteBytes(rom, FixtureRom(testing::InesHeader(8, 16, 1, 1), 'B'));
    const QString moreRom = dir.filePath("roms/more/a.nes");
    WriteBytes(moreRom, FixtureRom(testing::InesHeader(2, 1, 0, 1), 'A'));
    QVERIFY(QDir(dir.path()).mkpath("other"));
    const QString otherRom = dir.filePath("other/c.nes");
    WriteBytes(otherRom, FixtureRom(testing::InesHeader(2, 1, 0, 1), 'A'));
    Window w;
    w.form.show();
    std::vector<CollectionWindow*> opened;
    // The collection window `open` opened, once its check is done; null when none did.
    auto checked = [&](const std::function<void()>& open) -> CollectionWindow* {
        QList<CollectionWindow*> before = w.form.findChildren<CollectionWindow*>();
        open();
        for (CollectionWindow* window : w.form.findChildren<CollectionWindow*>()) {
            if (!before.contains(window)) {
                QSignalSpy finished(&window->Work(), &CollectionWork::Finished);
                opened.push_back(window);
                return window->isVisible() && finished.wait(60000) ? window : nullptr;
            }
        }
        return nullptr;
    };
    struct Case {
        const char* how;
        std::function<void()> open;
        QString folder;
        std::vector<std::string> roms;
    };
    // The ways of opening are stored as functions and run one by one. The last drops onto a window
    // that the first has opened, so `opened` is still empty when this list is built, and the order
    // of the rows matters.
    const std::vector<Case> cases{
        {"dropped on the form",
         [&] { Drop(w.form, dir.filePath("roms")); },
         dir.filePath("roms"),
         {Path(rom), Path(moreRom)}},
        {"named on the command line",
         [&] { w.form.Open(Path(dir.filePath("roms/more"))); },
         dir.filePath("roms/more"),
         {Path(moreRom)}},
        {"dropped on a collection window",
         [&] { Drop(*opened.front(), dir.filePath("other")); },
         dir.filePath("other"),
         {Path(otherRom)}},
    };
    for (const Case& c : cases) {
        CollectionWindow* window = checked(c.open);
        QVERIFY2(window != nullptr, c.how);
        QCOMPARE(window->windowTitle(),
                 QString("Check Folder: %1 - Corvalen Ombrix").arg(c.folder));
        std::vector<std::string> roms;
        for (const CheckedRom& checkedRom : window->Roms().Roms()) {
            roms.push_back(checkedRom.path);
        }
        // Sorted so that the order in which the check lists its files plays no part; the expected
        // lists are already in that order.
        std::sort(roms.begin(), roms.end());
        QCOMPARE(roms, c.roms);
    }
    // Checking a folder neither asks anything nor loads one of its ROMs into the form.
    QVERIFY(w.prompts.calls.empty());
    QCOMPARE(w.panel.romPath(), std::string());

    // A file goes to the form, as a row chosen in the window does; named on
    // the command line, it is loaded as a dropped one is.
    Drop(*opened.front(), rom);
    QCOMPARE(w.panel.romPath(), Path(rom));
    QCOMPARE(w.Text("mapper")->text(), QString("1"));
    w.form.Open(Path(moreRom));
    QCOMPARE(w.panel.romPath(), Path(moreRom));
    QCOMPARE(w.Text("mapper")->text(), QString("0"));
    // Still the three windows of the cases above: the two files opened afterwards went into the
    // form and did not start a check.
    QCOMPARE(w.form.findChildren<CollectionWindow*>().size(), 3);
    QVERIFY(w.prompts.calls.empty());
}

void MainFormTest::aCollectionWindowOpensOverTheForm_data() {
    QTest::addColumn<QString>("where");
    QTest::newRow("in the middle of the screen") << "middle";
    QTest::newRow("in the top left corner") << "top left";
    QTest::newRow("in the bottom right corner") << "bottom right";
}

// Centred on the form where the screen has room, else as near as it has,
// and always over the form and on the screen.
void MainFormTest::aCollectionWindowOpensOverTheForm() {
    QFETCH(QString, where);
    QTemporaryDir dir;
    Window w;
    const QRect area = w.form.screen()->availableGeometry();
    QRect form = w.form.frameGeometry();
    if (where == "middle") {
        form.moveCenter(area.center());
    } else if (where == "top left") {
        form.moveTopLeft(area.topLeft());
    } else {
        form.moveBottomRight(area.bottomRight());
    }
    w.form.move(form.topLeft());
    w.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.form));
    // Read again after showing, because the frame around the form and its final place are known
    // only then.
    form = w.form.frameGeometry();
    CollectionWindow* window = w.form.OpenCollection(Path(dir.path()));
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const QRect placed = window->frameGeometry();
    QVERIFY2(area.contains(placed), qPrintable(where));
    // Holds for all three places: even where the corner of the screen pushes the window aside, it
    // must still cover the middle of the form.
    QVERIFY2(placed.contains(form.center()), qPrintable(where));
    if (where == "middle") {
        // Two pixels in all, across and down together, allow for the halves lost when two sizes
        // with an odd difference are centred.
        QVERIFY2((placed.center() - form.center()).manhattanLength() <= 2,
                 qPrintable(QString("centred at %1,%2; the form at %3,%4")
                                .arg(placed.center().x())
                                .arg(placed.center().y())
                                .arg(form.center().x())
                                .arg(form.center().y())));
    }
}

// Check Folder on a folder a window checks already, however it is spelled,
// brings that window to the front, minimised or not, instead of opening a
// second; once that window is closed, the folder gets a new one.
void MainFormTest::aFolderCheckedInAWindowBringsThatWindow() {
    DataHome home;
    QVERIFY(
        QFile::copy(QString::fromStdString(testing::GameDatabaseFixturePath()), home.Database()));
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath("roms"));
    WriteBytes(dir.filePath("roms/b.nes"), FixtureRom(testing::InesHeader(8, 16, 1, 1), 'B'));
    QVERIFY(QFile::link(dir.filePath("roms"), dir.filePath("link")));
    Window w;
    w.form.show();
    QVERIFY(QTest::qWaitForWindowActive(&w.form));
    // A QPointer turns null when the window is deleted, which is how the end of the test sees that
    // closing it really removed it.
    QPointer<CollectionWindow> first = w.form.OpenCollection(Path(dir.filePath("roms")));
    first->show();
    QSignalSpy checked(&first->Work(), &CollectionWork::Finished);
    QVERIFY(checked.wait(60000));
    // The same folder with a trailing slash, with a detour through "..", and through a symbolic
    // link must be recognised as one. The last entry is no spelling: it minimises the window first
    // and then uses the plain name.
    for (const char* spelling : {"roms", "roms/", "roms/../roms", "link", "minimised"}) {
        if (std::string_view(spelling) == "minimised") {
            first->showMinimized();
            spelling = "roms";
        }
        // The form is made active before each try, so that finding the collection window active
        // afterwards is the work of Open and not left over from the round before.
        QApplication::setActiveWindow(&w.form);
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(&w.form));
        w.form.Open(Path(dir.filePath(spelling)));
        QCOMPARE(w.form.findChildren<CollectionWindow*>().size(), 1);
        QVERIFY2(!first->isMinimized(), spelling);
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(first.data()));
    }
    first->close();
    QTRY_VERIFY(first.isNull());
    w.form.Open(Path(dir.filePath("roms")));
    // One window again and not two: the closed one is gone, and the folder has got a new one.
    QCOMPARE(w.form.findChildren<CollectionWindow*>().size(), 1);
    QVERIFY(w.form.findChild<CollectionWindow*>()->isVisible());
}

void MainFormTest::dropsOfAnythingButOneFileAreRefused() {
    QTemporaryDir dir;
    Window w;
    QMimeData text;
    text.setText("4");
    QMimeData two;
    two.setUrls(
        {QUrl::fromLocalFile(dir.filePath("a.nes")), QUrl::fromLocalFile(dir.filePath("b.nes"))});
    QMimeData remote;
    remote.setUrls({QUrl("https://example.com/a.nes")});
    for (QMimeData* data : {&text, &two, &remote}) {
        // Starts as true, so that only a refusal reported by SendDrop can make the check below
        // pass.
        bool entered = true;
        SendDrop(w.form, *data, &entered);
        QVERIFY(!entered);
    }
    QCOMPARE(w.panel.romPath(), std::string());
    QVERIFY(w.prompts.calls.empty());
}

void MainFormTest::everyControlHasAnAccessibleName() {
    Window w;
    QStringList unnamed;
    QList<QWidget*> controls = w.Client()->findChildren<QWidget*>();
    // The status line is not inside the client area and has to be added by hand.
    controls << w.Status();
    for (QWidget* control : controls) {
        if (control->accessibleName().trimmed().isEmpty()) {
            unnamed << control->objectName();
        }
    }
    QCOMPARE(unnamed, QStringList());
    QCOMPARE(w.Text("prg")->accessibleName(), QString("PRG ROM size in 16 KiB units"));
}

void MainFormTest::theStatusLineSaysWhatJustHappened_data() {
    QTest::addColumn<int>("row");
    // Rows carry only their index into the list of cases in the test, so the names here must stand
    // in the same order as the cases there. "a refused value", for example, is row 7 and belongs
    // to the eighth case. A row inserted in one place must be inserted in the other.
    int row = 0;
    for (const char* name :
         {"load", "load cancelled", "load a folder", "save without a ROM", "clean without a ROM",
          "infosheet without a ROM", "save", "a refused value", "clean", "infosheet",
          "infosheet cancelled", "script", "script after a load", "script halted",
          "script cancelled"}) {
        QTest::newRow(name) << row++;
    }
}

// Each row: whether a ROM is loaded first, the menu item, the answers to its
// prompts, and what the status line then says.
struct StatusCase {
    bool loaded;
    const char* item;
    std::deque<std::string> files;
    std::deque<std::string> texts;
    QString event;
    QString header;
};

void MainFormTest::theStatusLineSaysWhatJustHappened() {
    QTemporaryDir dir;
    std::string rom = Path(dir.filePath("game.nes"));
    WriteBytes(dir.filePath("game.nes"), Mmc3Rom());
    std::string script = Path(dir.filePath("edit.crs"));
    WriteBytes(dir.filePath("edit.crs"), "SET MAP 4\r\nSET HM TRUE\r\nSET PRG 8\r\n");
    std::string opening = Path(dir.filePath("open.crs"));
    // The name has no folder: the script's OPEN finds it beside the script itself.
    WriteBytes(dir.filePath("open.crs"), "OPEN game.nes\r\n");
    std::string halting = Path(dir.filePath("halt.crs"));
    // The second entry fails. The message quotes the entry as the script has it, while the path in
    // its reason shows the file name in capitals.
    WriteBytes(dir.filePath("halt.crs"), "SET MAP 4\r\nOPEN gone.nes\r\n");
    const QString report = "iNES header. Size matches: 262160 bytes.";
    const QString noRom = "No ROM chosen: File, Load first";
    // An answer equal to the chooser's own pattern, "*.nes" or "*.crs", stands for a cancelled
    // choice, as does the empty title for the infosheet. The header text is empty wherever no ROM
    // is loaded at the end, which includes a finished save, because that resets the panel.
    const std::vector<StatusCase> cases{
        {false, "MenuFileLoad", {rom}, {}, "Loaded game.nes", report},
        {false, "MenuFileLoad", {"*.nes"}, {}, "Load cancelled: no ROM chosen", ""},
        {false,
         "MenuFileLoad",
         {Path(dir.path())},
         {},
         QString::fromStdString("The ROM file \"" + Path(dir.path()) +
                                "\" could not be read: " + Reason(EISDIR) + "."),
         ""},
        {false, "mnuSave", {}, {}, noRom, ""},
        {false, "mnuCLeanHeader", {}, {}, noRom, ""},
        {false, "mnuCreateInfosheet", {}, {}, noRom, ""},
        {true, "mnuSave", {}, {}, "Saved game.nes; load it again to go on", ""},
        {true, "mnuSave", {}, {}, "Nothing saved: a field needs another value", report},
        {true, "mnuCLeanHeader", {}, {}, "Header of game.nes cleaned", report},
        {true,
         "mnuCreateInfosheet",
         {Path(dir.filePath("sheet.txt"))},
         {"Game"},
         "Infosheet written: sheet.txt",
         report},
        {true, "mnuCreateInfosheet", {}, {""}, "No infosheet written", report},
        {false, "mnuRunScript", {script}, {}, "Script ran through: 3 entries", ""},
        {true, "mnuRunScript", {opening}, {}, "Script ran through: 1 entry", report},
        {false,
         "mnuRunScript",
         {halting},
         {},
         QString::fromStdString("Script halted: entry 2, OPEN gone.nes: " +
                                Path(dir.filePath("GONE.NES")) + ": " + Reason(ENOENT)),
         ""},
        {false, "mnuRunScript", {"*.crs"}, {}, "No script chosen: nothing ran", ""},
    };
    QFETCH(int, row);
    const StatusCase& c = cases.at(static_cast<std::size_t>(row));

    Window w;
    w.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.form));
    const QSize size = w.form.size();
    if (c.loaded) {
        w.prompts.fileAnswers = {rom};
        w.Choose("MenuFileLoad");
    }
    if (QTest::currentDataTag() == QString("a refused value")) {
        // Set after the load and only for this row: "x" is no number, so the save must refuse it
        // and keep the ROM and its report.
        w.panel.SetPrg("x");
    }
    w.prompts.fileAnswers = c.files;
    w.prompts.textAnswers = c.texts;
    w.prompts.messageAnswers = {MessageAnswer::no};
    w.Choose(c.item);
    QCOMPARE(w.Status()->Text(StatusLine::Part::event), c.event);
    QCOMPARE(w.Report(), c.header);
    // The tool tip holds the full texts, one to a line, without an empty line when there is no
    // report.
    QCOMPARE(w.Status()->toolTip(), c.header.isEmpty() ? c.event : c.event + "\n" + c.header);
    QApplication::processEvents();
    // The events are processed first, so that a resize caused by the new text would have happened
    // by now.
    QCOMPARE(w.form.size(), size);
}

void MainFormTest::theStatusLineSaysSavedWhileTheClosingMessageIsOpen_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QStringList>("shown");  // each message's title and the line behind it
    QTest::newRow("save") << "mnuSave"
                          << QStringList{"Clean?: Loaded game.nes",
                                         "Saved!: Saved game.nes; load it again to go on"};
    QTest::newRow("clean header") << "mnuCLeanHeader"
                                  << QStringList{"Saved!: Header of game.nes cleaned"};
}

// The closing message of a save or a clean stands over a status line that already says so.
void MainFormTest::theStatusLineSaysSavedWhileTheClosingMessageIsOpen() {
    QFETCH(QString, item);
    QFETCH(QStringList, shown);
    QTemporaryDir dir;
    WriteBytes(dir.filePath("game.nes"), Mmc3Rom());
    Window w;
    w.prompts.fileAnswers = {Path(dir.filePath("game.nes"))};
    w.Choose("MenuFileLoad");
    QStringList seen;
    // Called for each prompt while the command is still waiting for its answer, which is the one
    // moment at which the line behind an open message can be read. It is set after the load, so
    // that only the prompts of the tested command are noted.
    w.prompts.onCall = [&w, &seen](const PromptCall& call) {
        seen << QString::fromStdString(call.title) + ": " +
                    w.Status()->Text(StatusLine::Part::event);
    };
    w.prompts.messageAnswers = {MessageAnswer::no};
    w.Choose(item.toLatin1().constData());
    QCOMPARE(seen, shown);
    QString last = shown.constLast();
    // Takes what follows the first ": " in the last entry, so "Saved!: Saved game.nes; load it
    // again to go on" gives the event alone. The line must still say it once the message is
    // closed.
    QCOMPARE(w.Status()->Text(StatusLine::Part::event), last.mid(last.indexOf(": ") + 2));
}

void MainFormTest::aStoppedScriptSaysWhyBehindItsMessage_data() {
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("event");  // with <dir> for the script's folder
    // Entries are counted from 1, so the OPEN is entry 2, and the SET after it is not reached. A
    // command that fails while it runs halts the script under the title "Script Error", while a
    // line that cannot be understood aborts it under "Error". In the fix script the REM line is
    // entry 1 and the EXPECT entry 2.
    QTest::newRow("halted") << QByteArray("SET MAP 4\r\nOPEN missing.nes\r\nSET MAP 5\r\n")
                            << "Script Error"
                            << "Script halted: entry 2, OPEN missing.nes: <dir>/MISSING.NES: " +
                                   QString::fromStdString(Reason(ENOENT));
    QTest::newRow("aborted")
        << QByteArray("SET MAP 4\r\nSAVE\r\n") << "Error"
        << "Script aborted: entry 2, SAVE: a command word needs a blank and an argument "
           "after it";
    // A fix script's blocks all run; the one message comes at the end, with the counts.
    QTest::newRow("a fix script with a block that failed")
        << QByteArray(
               "REM Corvalen Ombrix fix script: check 5F0C2A9E71B3D846 part 1 of 1 (needs "
               "ombrix-run 1.1.0 or later): db.xml\r\nEXPECT missing.nes "
               "4E45531A010100000000000000000000 CBF43926\r\nOPEN missing.nes\r\n")
        << "Script Error"
        << "Fix script ran, some fixes failed: 0 fixed, 1 not fixed; entry 2, EXPECT missing.nes "
           "4E45531A010100000000000000000000 CBF43926: <dir>/MISSING.NES: " +
               QString::fromStdString(Reason(ENOENT));
}

// The line behind the message box says why, and keeps saying it after the box.
void MainFormTest::aStoppedScriptSaysWhyBehindItsMessage() {
    QFETCH(QByteArray, script);
    QFETCH(QString, title);
    QFETCH(QString, event);
    QTemporaryDir dir;
    WriteBytes(dir.filePath("stop.crs"), script.toStdString());
    // The folder is made anew for each row, so the table holds a placeholder which is filled in
    // here, on the one part of the text that depends on it.
    event.replace("<dir>", dir.path());
    Window w;
    QStringList shown;
    w.prompts.onCall = [&w, &shown](const PromptCall& call) {
        // The question for the script file comes first and is no message; it is left out so that
        // the list holds the closing message alone.
        if (call.kind == PromptCall::Kind::message) {
            shown << QString::fromStdString(call.title) + ": " +
                         w.Status()->Text(StatusLine::Part::event);
        }
    };
    w.prompts.fileAnswers = {Path(dir.filePath("stop.crs"))};
    w.Choose("mnuRunScript");
    QCOMPARE(shown, QStringList{title + ": " + event});
    QCOMPARE(w.Status()->Text(StatusLine::Part::event), event);
}

void MainFormTest::aCancelledSaveKeepsTheFileAndTheFields() {
    QTemporaryDir dir;
    WriteBytes(dir.filePath("game.nes"), Mmc3Rom());
    Window w;
    w.prompts.fileAnswers = {Path(dir.filePath("game.nes"))};
    w.Choose("MenuFileLoad");
    QLineEdit* mapper = w.Text("mapper");
    mapper->selectAll();
    QTest::keyClick(mapper, Qt::Key_1);
    w.prompts.calls.clear();
    // A yes-or-no question can also be closed without an answer. That must stop the whole save and
    // not count as "no", which would write the header without cleaning it.
    w.prompts.messageAnswers = {MessageAnswer::cancel};
    w.Choose("mnuSave");
    QCOMPARE(w.prompts.calls,
             (std::vector{MessageCall("Do you want to clean out the header also?", "Clean?",
                                      MessageIcon::none, MessageButtons::yesNo)}));
    QCOMPARE(w.Status()->Text(StatusLine::Part::event),
             QString("Save cancelled: nothing written, the fields are kept"));
    QCOMPARE(w.Text("mapper")->text(), QString("1"));
    QCOMPARE(w.panel.romPath(), Path(dir.filePath("game.nes")));
    QCOMPARE(FileBytes(dir.filePath("game.nes")), Mmc3Rom());
}

// At the narrowest window, after "Loaded" and a short name.
void MainFormTest::everyRealHeaderReportFitsTheStatusLine() {
    Window w;
    w.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.form));
    StatusLine* line = w.Status();
    // The event takes its share of the same lines, so the reports are judged beside a typical one
    // and not with the line to themselves.
    line->Show(StatusLine::Part::event, "Loaded game.nes");
    QStringList cut;
    for (const testing::RomHeader& rom : testing::RealRomHeaders()) {
        QString text =
            QString::fromStdString(HeaderReportText(DescribeHeader(rom.header, rom.size)));
        line->Show(StatusLine::Part::header, text);
        // The ellipsis in the drawn text is the sign that something was cut. Cut reports are
        // gathered with the name of their ROM and shown together at the end, so one run lists all
        // that are too long.
        if (line->text().contains(QChar(0x2026))) {
            cut << QString::fromStdString(rom.name) + ": " + line->text() + " (" + text + ")";
        }
    }
    QCOMPARE(cut.join("\n"), QString());
}

void MainFormTest::aLongReportIsElidedAndTheWindowKeepsItsSize() {
    QTemporaryDir dir;
    QString damaged = dir.filePath("damaged.nes");
    // Seven bytes and the nine of "DiskDude!" make the 16 of the header, so the text covers byte 7
    // as well and reaches into the mapper. The sizes in bytes 4 and 5 ask for 262144 bytes of
    // data, but 100 follow. Together this gives the three complaints checked below: the signature,
    // the archaic header and the short file.
    WriteBytes(damaged,
               std::string("NES\x1b\x08\x10\x40", 7) + "DiskDude!" + std::string(100, 'x'));
    // The name is long enough to overflow the line, yet at 204 characters within the 255 that file
    // systems commonly allow. The error is then that the file is missing and not that its name is
    // too long.
    std::string missing = Path(dir.path()) + "/" + std::string(200, 'n') + ".nes";
    Window w;
    w.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.form));
    const QSize size = w.form.size();
    StatusLine* line = w.Status();
    const int height = line->height();
    // The status line starts with a word for the user, not as an empty band.
    QVERIFY(!line->text().isEmpty());

    w.prompts.fileAnswers = {Path(damaged), missing};
    w.Choose("MenuFileLoad");
    QVERIFY2(w.Report().startsWith("Damaged signature") && w.Report().contains("Archaic") &&
                 w.Report().contains("shorter"),
             qPrintable(w.Report()));
    w.Choose("MenuFileLoad");
    QString error = QString::fromStdString("The ROM file \"" + missing +
                                           "\" could not be read: " + Reason(ENOENT) + ".");
    QCOMPARE(line->toolTip(), error);
    QVERIFY2(line->text().endsWith(QChar(0x2026)), qPrintable(line->text()));
    // The text fills the lines meant for it and no more: one line break fewer than there are
    // lines. The tool tip above keeps the error whole.
    QCOMPARE(line->text().count(u'\n'), StatusLine::shownLines - 1);
    QFontMetrics metrics(line->font());
    for (const QString& shown : line->text().split(u'\n')) {
        QVERIFY2(metrics.horizontalAdvance(shown) <= line->contentsRect().width(),
                 qPrintable(shown));
    }
    QApplication::processEvents();
    QCOMPARE(line->height(), height);
    QCOMPARE(w.form.size(), size);
}

// Loading a ROM shows, a moment later and one line lower, what the database
// says of it; a new path clears it until its own answer comes.
void MainFormTest::theDatabaseLineSaysWhatTheDatabaseHasForTheLoadedRom() {
    DataHome home;
    QVERIFY(
        QFile::copy(QString::fromStdString(testing::GameDatabaseFixturePath()), home.Database()));
    QTemporaryDir dir;
    struct Rom {
        const char* name;
        std::string bytes;
        QString line;
    };
    // InesHeader takes the PRG and CHR counts, the mapper and the low flags, where 1 is vertical
    // mirroring and 2 the battery. J shows what iNES cannot hold: 268 does not fit in eight bits,
    // and 268 - 256 leaves the 12 in its header. The data and not the header decides which game it
    // is, so a damaged signature is no obstacle.
    const std::vector<Rom> roms{
        {"A.nes", FixtureRom(testing::InesHeader(2, 1, 0, 1), 'A'),
         "Database: Fixture A - NROM vertical: header as loaded agrees"},
        {"B.nes", FixtureRom(testing::InesHeader(8, 16, 1, 1), 'B'),
         "Database: Fixture B - MMC3 battery: mapper 4, horizontal, battery (loaded: 1, "
         "vertical, no battery)"},
        {"J.nes", FixtureRom(testing::InesHeader(128, 0, 12, 0), 'J'),
         "Database: Fixture J - mapper 268 2 MiB: mapper 268 (loaded: 12)"},
        {"K.nes", FixtureRom(testing::InesHeader(2, 4, 3, 1), 'K'),
         "Database: Fixture K - \u9b54\u754c\u6751\ua789 shared PRG \uff1f: header as loaded "
         "agrees"},
        {"other.nes", testing::RomFile(testing::InesHeader(2, 1, 0, 1), std::string(40960, 'x')),
         "Not in the database"},
        // Known by its data though the signature is damaged.
        {"damaged.nes", "NES\x1b" + FixtureRom(testing::InesHeader(2, 1, 0, 1), 'A').substr(4),
         "Database: Fixture A - NROM vertical: signature 4E 45 53 1A (loaded: 4E 45 53 1B)"},
    };
    Window w;
    w.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.form));
    StatusLine* line = w.Status();
    // With a database present the line reserves more room from the start, which the two checks pin
    // exactly. That is why the window's size can stay the same when the answers come in.
    QVERIFY(RoomHolds(*line, StatusLine::shownLines + StatusLine::databaseLines));
    QVERIFY(!RoomHolds(*line, StatusLine::shownLines + StatusLine::databaseLines + 1));
    QSize size = w.form.size();
    for (const Rom& rom : roms) {
        QString path = dir.filePath(rom.name);
        WriteBytes(path, rom.bytes);
        w.prompts.fileAnswers = {Path(path)};
        w.Choose("MenuFileLoad");
        // The answer arrives some time after the load has returned, so it is waited for; the event
        // beside it is already there.
        QTRY_COMPARE(line->Text(StatusLine::Part::database), rom.line);
        QCOMPARE(line->Text(StatusLine::Part::event), "Loaded " + QString::fromLatin1(rom.name));
        // Below the event and the report, at the start of a line of its own, and
        // whole however long the report before it: a damaged signature's takes
        // three lines.
        QVERIFY2(line->text().contains(u'\n' + rom.line.left(12)), qPrintable(line->text()));
        // The first 12 characters are enough to find where the database's line starts, since the
        // rest may be broken over several lines. Turning the breaks back into blanks must give the
        // full text, which shows that nothing was cut from it.
        QString shown = line->text().mid(line->text().indexOf(u'\n' + rom.line.left(12)) + 1);
        QCOMPARE(shown.replace(u'\n', u' '), rom.line);
        QVERIFY2(line->WholeText().contains(rom.line), qPrintable(line->WholeText()));
    }
    QCOMPARE(w.form.size(), size);
    // The save resets the panel: the line for a file no longer loaded goes.
    w.Choose("mnuSave");
    QCOMPARE(line->Text(StatusLine::Part::database), QString());
}

// Fixture B is mapper 4, horizontal, battery; its file says mapper 1, vertical, no battery.
void MainFormTest::theDatabaseLineComparesTheFieldsAsTheyAreEdited() {
    DataHome home;
    QVERIFY(
        QFile::copy(QString::fromStdString(testing::GameDatabaseFixturePath()), home.Database()));
    QTemporaryDir dir;
    QString path = dir.filePath("B.nes");
    WriteBytes(path, FixtureRom(testing::InesHeader(8, 16, 1, 1), 'B'));
    Window w;
    w.prompts.fileAnswers = {Path(path)};
    w.Choose("MenuFileLoad");
    StatusLine* line = w.Status();
    const QString loaded =
        "Database: Fixture B - MMC3 battery: mapper 4, horizontal, battery (loaded: 1, vertical, "
        "no battery)";
    QTRY_COMPARE(line->Text(StatusLine::Part::database), loaded);
    const QString name = "Database: Fixture B - MMC3 battery: ";
    // With the mapper right, only mirroring and battery are left to name. The wording changes as
    // well: "loaded" speaks of the file, and "fields differ" of edited fields that no longer match
    // it.
    w.panel.SetMapper("4");
    QCOMPARE(line->Text(StatusLine::Part::database),
             name +
                 "fields differ from the database: vertical, database horizontal; no battery, "
                 "database battery");
    w.Check("hm")->click();
    w.Check("bat")->click();
    QCOMPARE(line->Text(StatusLine::Part::database), name + "fields agree");
    // Back to what the file holds: the line speaks of the file again.
    w.panel.SetMapper("1");
    w.Check("vm")->click();
    w.Check("bat")->click();
    QCOMPARE(line->Text(StatusLine::Part::database), loaded);
}

void MainFormTest::withoutADatabaseTheStatusLineIsAsBefore() {
    DataHome home;
    QTemporaryDir dir;
    QString path = dir.filePath("A.nes");
    WriteBytes(path, FixtureRom(testing::InesHeader(2, 1, 0, 1), 'A'));
    Window w;
    StatusLine* line = w.Status();
    // No database lies in the data folder, so no room is reserved for its line: shownLines fit and
    // one more does not.
    QVERIFY(RoomHolds(*line, StatusLine::shownLines));
    QVERIFY(!RoomHolds(*line, StatusLine::shownLines + 1));
    w.prompts.fileAnswers = {Path(path)};
    w.Choose("MenuFileLoad");
    // That something does not appear cannot be waited for, so the test gives a late answer 200 ms
    // to show up. The report checked at the end proves that the load itself worked.
    QTest::qWait(200);
    QCOMPARE(line->Text(StatusLine::Part::database), QString());
    QVERIFY(!line->Text(StatusLine::Part::header).isEmpty());
}

void MainFormTest::anUnreadableDatabaseIsNamedOnTheFirstLoad() {
    DataHome home;
    WriteBytes(home.Database(), "<?xml version=\"1.0\"?>\n<nes20db>\n<game>\n");
    QTemporaryDir dir;
    QString path = dir.filePath("A.nes");
    WriteBytes(path, FixtureRom(testing::InesHeader(2, 1, 0, 1), 'A'));
    Window w;
    w.prompts.fileAnswers = {Path(path)};
    w.Choose("MenuFileLoad");
    QTRY_COMPARE(w.Status()->Text(StatusLine::Part::database),
                 "Database unreadable: " + home.Database() +
                     ":4: the file ends before the database does; is it truncated?");
}

void MainFormTest::applyDatabaseFieldsFillsThePanelAndSaveMakesItAgree_data() {
    QTest::addColumn<char>("game");
    QTest::addColumn<std::string>("bytes");
    QTest::addColumn<QString>("mapper");  // after the apply
    QTest::addColumn<bool>("nes20");
    QTest::addColumn<QString>("event");
    const QString applied = "Database fields applied: check them, then File, Save writes them";
    QTest::newRow("iNES fields") << 'B' << FixtureRom(testing::InesHeader(8, 16, 1, 1), 'B') << "4"
                                 << false << applied;
    // Mapper 268 needs NES 2.0: the header becomes one.
    QTest::newRow("needs NES 2.0")
        << 'J' << FixtureRom(testing::InesHeader(128, 0, 12, 0), 'J') << "268" << true << applied;
    QTest::newRow("agrees") << 'A' << FixtureRom(testing::InesHeader(2, 1, 0, 1), 'A') << "0"
                            << false
                            << "Nothing applied: the fields already have the database's values";
}

void MainFormTest::applyDatabaseFieldsFillsThePanelAndSaveMakesItAgree() {
    QFETCH(char, game);
    QFETCH(std::string, bytes);
    QFETCH(QString, mapper);
    QFETCH(bool, nes20);
    QFETCH(QString, event);
    DataHome home;
    QVERIFY(
        QFile::copy(QString::fromStdString(testing::GameDatabaseFixturePath()), home.Database()));
    QTemporaryDir dir;
    QString rom = dir.filePath(QString("%1.nes").arg(game));
    WriteBytes(rom, bytes);
    Window w;
    w.prompts.fileAnswers = {Path(rom)};
    w.Choose("MenuFileLoad");
    StatusLine* line = w.Status();
    // Applying needs the database's answer for this ROM, which comes after the load has returned,
    // so the test waits for it before choosing the command.
    QTRY_VERIFY(line->Text(StatusLine::Part::database).startsWith("Database: Fixture"));
    w.Choose("mnuApplyDatabase");
    QCOMPARE(line->Text(StatusLine::Part::event), event);
    QCOMPARE(FileBytes(rom), bytes);  // nothing written until Save
    QCOMPARE(w.Text("mapper")->text(), mapper);
    QCOMPARE(w.Check("nes2")->isChecked(), nes20);
    QCOMPARE(w.Find("Frame4")->isVisibleTo(w.Client()), nes20);

    w.prompts.messageAnswers = {MessageAnswer::no};
    w.Choose("mnuSave");
    // Loaded again, because the save has reset the panel. The database then judges what was really
    // written to the file.
    w.prompts.fileAnswers = {Path(rom)};
    w.Choose("MenuFileLoad");
    QTRY_VERIFY2(line->Text(StatusLine::Part::database).endsWith("header as loaded agrees"),
                 qPrintable(line->Text(StatusLine::Part::database)));
    // Everything after the 16 bytes of header is the same as before, whatever the header has
    // become.
    QCOMPARE(FileBytes(rom).substr(16), bytes.substr(16));
}

QString HexOf(const std::string& bytes) {
    // In capitals, as the tip shows the bytes; HeaderHex gives small letters and would not match
    // it.
    return QString::fromLatin1(QByteArray::fromStdString(bytes.substr(0, 16)).toHex(' ').toUpper());
}

void MainFormTest::theHeaderBytesTipShowsTheDiskAndWhatSaveWrites() {
    QTemporaryDir dir;
    QString rom = dir.filePath("game.nes");
    // Junk at 8 to 15, which an iNES save leaves and an NES 2.0 save clears.
    std::string bytes = Mmc3Rom("DiskDude");
    WriteBytes(rom, bytes);
    Window w;
    QCOMPARE(w.form.HeaderBytesTip(), QString());
    w.prompts.fileAnswers = {Path(rom)};
    w.Choose("MenuFileLoad");
    const QString disk = "On disk:     " + HexOf(bytes);
    // Unedited, the two rows are equal, junk included: an iNES save does not touch bytes the user
    // has not changed.
    QCOMPARE(w.form.HeaderBytesTip(), disk + "\nSave writes: " + HexOf(bytes));

    w.Text("mapper")->selectAll();
    QTest::keyClick(w.Text("mapper"), Qt::Key_1);
    std::string mapper1 = bytes;
    // Only the high half of byte 6 changes, from 4 to 1; the 3 for battery and vertical mirroring
    // stays.
    mapper1[6] = '\x13';
    QCOMPARE(w.form.HeaderBytesTip(), disk + "\nSave writes: " + HexOf(mapper1));
    w.Check("nes2")->click();
    std::string nes20 = mapper1;
    nes20.replace(7, 9, std::string("\x08\0\0\0\0\0\0\0\0", 9));
    QCOMPARE(w.form.HeaderBytesTip(), disk + "\nSave writes: " + HexOf(nes20));
    w.Check("nes2")->click();
    w.Text("mapper")->selectAll();
    // Back in iNES three digits can be typed, but 300 is over the 255 an iNES header holds. The
    // tip must then say why nothing would be written and not show bytes no save would produce.
    QTest::keyClicks(w.Text("mapper"), "300");
    QCOMPARE(w.form.HeaderBytesTip(),
             disk +
                 "\nSave writes: nothing, Invalid mapper number.  Please assign a value "
                 "between 0 and 255");
    // Asking writes nothing and leaves the panel as it was.
    QCOMPARE(FileBytes(rom), bytes);
    QCOMPARE(w.Text("mapper")->text(), QString("300"));
    QCOMPARE(w.panel.romPath(), Path(rom));

    // The status line's tip holds its text and the bytes.
    w.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.form));
    StatusLine* line = w.Status();
    // The event a resting pointer would cause is sent by hand, since the test moves no mouse. The
    // tool tip appears through the event loop, hence the waiting check after it.
    QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), line->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(line, &help);
    QTRY_VERIFY(QToolTip::isVisible());
    QTextDocument tip;
    // The document gets the tool tip's font before its text, so that pieces without a font of
    // their own are measured in the one they are shown in.
    tip.setDefaultFont(QToolTip::font());
    tip.setHtml(QToolTip::text());
    QCOMPARE(tip.toPlainText(), line->WholeText() + "\n" + w.form.HeaderBytesTip());
    QToolTip::hideText();
    // The byte rows line up: every character of them advances as far as a
    // blank in the font it is drawn in, which is not the status line's.
    QStringList rows;
    // Walks through the tip's paragraphs and skips those that are not the two byte rows; only
    // these have to line up.
    for (QTextBlock block = tip.begin(); block.isValid(); block = block.next()) {
        if (!block.text().startsWith("On disk:") && !block.text().startsWith("Save writes:")) {
            continue;
        }
        rows << block.text();
        for (QTextBlock::iterator piece = block.begin(); !piece.atEnd(); ++piece) {
            QTextFragment fragment = piece.fragment();
            // The piece names only what its markup sets; the rest of the font is filled in from
            // the document's default, which gives the font really drawn.
            QFont font = fragment.charFormat().font().resolve(tip.defaultFont());
            QFontMetricsF metrics(font);
            const qreal blank = metrics.horizontalAdvance(u' ');
            for (QChar c : fragment.text()) {
                QVERIFY2(qFuzzyCompare(metrics.horizontalAdvance(c), blank),
                         qPrintable(QString("'%1' advances %2, a blank %3 in %4")
                                        .arg(c)
                                        .arg(metrics.horizontalAdvance(c))
                                        .arg(blank)
                                        .arg(font.family())));
            }
            // Characters of equal width could still move closer together when drawn as a run. The
            // width of the whole piece must therefore be that of as many blanks.
            QCOMPARE(metrics.horizontalAdvance(fragment.text()),
                     blank * static_cast<qreal>(fragment.text().size()));
        }
    }
    // Without this the loop would also pass if it had found no byte rows at all.
    QCOMPARE(rows.size(), 2);
}

// An iNES header as loaded keeps its TV-system bit in byte 9, which an edited
// timing of PAL sets: the tip's row is the save's own bytes.
void MainFormTest::theHeaderBytesTipShowsAnEditedTimingOfAnInesRom_data() {
    QTest::addColumn<bool>("byScript");
    QTest::addColumn<bool>("pal");
    QTest::newRow("through the NES 2.0 frame and back") << false << true;
    QTest::newRow("by a script's SET TIMING 1") << true << true;
    QTest::newRow("NTSC through the NES 2.0 frame and back") << false << false;
    QTest::newRow("by a script's SET TIMING 0") << true << false;
}

void MainFormTest::theHeaderBytesTipShowsAnEditedTimingOfAnInesRom() {
    QFETCH(bool, byScript);
    QFETCH(bool, pal);
    QTemporaryDir dir;
    QString rom = dir.filePath("game.nes");
    std::string bytes = Mmc3Rom();
    // The file starts with the opposite of what the row will choose, so that the expected byte can
    // come only from the edit.
    bytes[9] = pal ? '\0' : '\x01';
    WriteBytes(rom, bytes);
    QString script = dir.filePath("pal.crs");
    WriteBytes(script, pal ? "SET TIMING 1\r\n" : "SET TIMING 0\r\n");
    Window w;
    w.prompts.fileAnswers = {Path(rom)};
    w.Choose("MenuFileLoad");
    if (byScript) {
        w.prompts.fileAnswers = {Path(script)};
        w.Choose("mnuRunScript");
    } else {
        // The frame is opened, the timing picked and the frame closed again. The choice must
        // outlive the switch back, although the list is no longer shown.
        w.Check("nes2")->click();
        Pick(List(w, "timing"), pal ? "PAL" : "NTSC");
        w.Check("nes2")->click();
    }
    // The header was iNES and is to be written as it was loaded, not as a new format. That is why
    // the rest of it stays and only byte 9 changes.
    QCOMPARE(w.panel.format(), PanelFormat::asLoaded);
    std::string edited = bytes;
    edited[9] = pal ? '\x01' : '\0';
    QCOMPARE(w.form.HeaderBytesTip(),
             "On disk:     " + HexOf(bytes) + "\nSave writes: " + HexOf(edited));
    w.prompts.messageAnswers = {MessageAnswer::no};
    w.Choose("mnuSave");
    QCOMPARE(HeaderHex(FileBytes(rom)), HeaderHex(edited));
    QCOMPARE(FileBytes(rom), edited);
}

// A collection window's Fix Selected waits while the form runs a script; the
// form's writing commands write nothing while a fix writes; a fix of the
// loaded ROM (here through another name for the file) refreshes the report
// line and says so, and the fields keep the user's edit.
void MainFormTest::oneCommandWritesAtATimeAndTheFormHearsOfItsRomsFix() {
    DataHome home;
    QVERIFY(
        QFile::copy(QString::fromStdString(testing::GameDatabaseFixturePath()), home.Database()));
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("roms");
    const QString rom = dir.filePath("roms/b.nes");
    const QString other = dir.filePath("other name.nes");
    testing::Header junk = testing::InesHeader(8, 16, 1, 1);
    // Fills bytes 8 to 15, so the header has junk besides a wrong mapper. Once the fix has cleaned
    // it, the report on the form has something to change.
    std::copy_n("DiskDude", 8, junk.begin() + 8);
    const std::string bytes = FixtureRom(junk, 'B');
    WriteBytes(rom, bytes);
    QVERIFY(QFile::link(rom, other));
    const QString script = dir.filePath("stop.crs");
    // The unknown second line stops the script with an error message. That message is the moment
    // inside Run Script at which the test can try the fix.
    WriteBytes(script, "SET MAP 4\r\nNOSUCH COMMAND\r\n");

    testing::GatedFiles files(Path(rom));
    Window w;
    CollectionWindow* window = w.form.OpenCollection(Path(dir.filePath("roms")));
    // Runs before the Window is destroyed, as it is declared after it. If a check fails halfway, a
    // fix still held at the gate is let go and cannot block the window's end.
    auto release = qScopeGuard([&] { files.Release(); });
    QSignalSpy checked(&window->Work(), &CollectionWork::Finished);
    QVERIFY(checked.wait(60000));
    auto* fix = window->findChild<QPushButton*>(QStringLiteral("fixSelected"));
    auto* table = window->findChild<QTableView*>(QStringLiteral("roms"));
    table->selectRow(0);
    // Agrees to every fix without showing the review, so that the fix can run in a test that
    // nobody watches.
    window->SetReview([](const FixReview&) { return true; });
    QSignalSpy fixed(&window->Work(), &CollectionWork::FixFinished);

    // Inside Run Script, at its error message: the fix waits.
    bool heldDuringScript = false;
    // Called while the script's error message is open. The button must be disabled, and
    // FixSelected is called all the same, past the button: the refusal has to hold in the command
    // itself too.
    w.prompts.onCall = [&](const testing::PromptCall&) {
        heldDuringScript = !fix->isEnabled();
        window->FixSelected();
    };
    w.prompts.fileAnswers = {Path(script)};
    w.Choose("mnuRunScript");
    // Taken off again, or the prompts of later commands would start the fix once more.
    w.prompts.onCall = nullptr;
    QVERIFY(heldDuringScript);
    QCOMPARE(fixed.count(), 1);
    QCOMPARE(fixed.at(0).at(0).toString(),
             QString("Nothing was fixed: the main window is running a command that writes; try "
                     "again when it is done"));
    QCOMPARE(FileBytes(rom), bytes);
    QVERIFY(fix->isEnabled());

    // The form loads the ROM through the link, under another name than the one the collection
    // window lists. Only by seeing that both are one file can it tell that the fix concerns it.
    w.prompts.fileAnswers = {Path(other)};
    w.Choose("MenuFileLoad");
    QCOMPARE(w.Report(), QString("iNES header with junk in bytes 8-15: Clean Header removes it. "
                                 "Size matches: %1 bytes.")
                             .arg(bytes.size()));
    QTest::keyClicks(w.Text("prg"), "9");
    // Whatever the box holds after the key is remembered; what matters later is that the fix
    // leaves this edit alone.
    const QString edited = w.Text("prg")->text();

    // A second window on the same folder, whose row the first one's fix changes.
    CollectionWindow* second = w.form.OpenCollection(Path(dir.filePath("roms")));
    auto closeSecond = qScopeGuard([&] { delete second; });
    QSignalSpy secondChecked(&second->Work(), &CollectionWork::Finished);
    QVERIFY(secondChecked.wait(60000));
    second->findChild<QTableView*>(QStringLiteral("roms"))->selectRow(0);
    auto* secondFix = second->findChild<QPushButton*>(QStringLiteral("fixSelected"));
    QSignalSpy secondFixed(&second->Work(), &CollectionWork::FixFinished);
    QSignalSpy secondCompared(&second->Work(), &CollectionWork::StampsCompared);

    // With the fix's ROM in hand, each command of the form that writes writes nothing.
    window->Work().SetFixFiles(&files);
    fixed.clear();
    window->FixSelected();
    // Now the fix has its ROM in hand and waits at the gate. Everything up to Release() happens
    // while it is writing, without depending on how fast the machine is.
    QTRY_VERIFY_WITH_TIMEOUT(files.Waiting(), 60000);
    for (const char* item : {"mnuSave", "mnuCLeanHeader", "mnuRunScript", "mnuCreateInfosheet"}) {
        w.prompts.calls.clear();
        w.Choose(item);
        // The four commands are refused before they ask anything; the reason appears in the status
        // line and not in a message.
        QVERIFY2(w.prompts.calls.empty(), item);
        QCOMPARE(w.Status()->Text(StatusLine::Part::event),
                 QString("Nothing written: Fix Selected is writing ROM headers; try again when it "
                         "is done"));
    }
    // Nor does the other window's fix.
    QVERIFY(!secondFix->isEnabled());
    second->FixSelected();
    QCOMPARE(secondFixed.count(), 1);
    QCOMPARE(secondFixed.at(0).at(0).toString(),
             QString("Nothing was fixed: another Check Folder window's Fix Selected is writing; "
                     "try again when it is done"));
    QCOMPARE(FileBytes(rom), bytes);
    files.Release();
    QVERIFY(fixed.wait(60000));
    // WithoutUndo takes the part of the message about undoing out of the comparison, which leaves
    // the count of fixed ROMs.
    QCOMPARE(testing::WithoutUndo(fixed.at(0).at(0).toString()), QString("Fixed 1 of 1 ROM"));
    QCOMPARE(w.Status()->Text(StatusLine::Part::event),
             QString("other name.nes was fixed by Fix Selected; load it again to see the new "
                     "header"));
    QCOMPARE(w.Report(), QString("iNES header. Size matches: %1 bytes.").arg(bytes.size()));
    QCOMPARE(w.Text("prg")->text(), edited);
    QCOMPARE(w.panel.romPath(), Path(other));
    // The other window sees its row's file changed and checks it again.
    QVERIFY(secondCompared.count() > 0 || secondCompared.wait(60000));
    QVERIFY(secondFix->isEnabled());
    QCOMPARE(second->findChild<QTableView*>(QStringLiteral("roms"))
                 ->model()
                 ->index(0, CheckTableModel::verdict)
                 .data()
                 .toString(),
             QString("match"));
    delete window;
}

// A script of the form fixes a checked ROM: its row says it changed since
// the check until it is checked again, then gives its new verdict; the row of
// a ROM the script left alone stays as it was.
void MainFormTest::aRomTheFormWritesIsMarkedInItsRowAndCheckedAgain() {
    DataHome home;
    QVERIFY(
        QFile::copy(QString::fromStdString(testing::GameDatabaseFixturePath()), home.Database()));
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("roms");
    const QString match = dir.filePath("roms/a.nes");
    const QString differs = dir.filePath("roms/b.nes");
    WriteBytes(match, FixtureRom(testing::InesHeader(2, 1, 0, 1), 'A'));
    WriteBytes(differs, FixtureRom(testing::InesHeader(8, 16, 1, 1), 'B'));
    const QString script = dir.filePath("fix.crs");
    // The script gives full paths for reading and saving, so the form writes a file that a
    // collection window has listed. Its three settings are what the database wants for fixture B.
    WriteBytes(script, "OPEN " + Path(differs) +
                           "\r\nSET MAP 4\r\nSET HM TRUE\r\nSET B TRUE\r\nSAVE " + Path(differs) +
                           "\r\n");

    Window w;
    CollectionWindow* window = w.form.OpenCollection(Path(dir.filePath("roms")));
    auto closeWindow = qScopeGuard([&] { delete window; });
    QSignalSpy checked(&window->Work(), &CollectionWork::Finished);
    QVERIFY(checked.wait(60000));
    auto* table = window->findChild<QTableView*>(QStringLiteral("roms"));
    auto* detail = window->findChild<QPlainTextEdit*>(QStringLiteral("detail"));
    auto cell = [&](int row, int column) {
        return table->model()->index(row, column).data().toString();
    };
    // Row 1 is b.nes, the one that differs. Making it current puts its text into the detail box,
    // which is checked along with the table.
    table->setCurrentIndex(table->model()->index(1, 0));
    QCOMPARE(cell(1, CheckTableModel::verdict), QString("differs"));
    auto italic = [&](int row) {
        return table->model()->index(row, 0).data(Qt::FontRole).value<QFont>().italic();
    };
    QStringList marked;
    QString markedDetail;
    std::vector<bool> markedItalic;
    // The mark lasts only until the file has been checked again, so it is caught by a slot at the
    // very moment it is set. By the time the second signal ends the wait below, the final texts
    // are in place.
    QObject::connect(&window->Work(), &CollectionWork::ChangedMarked, window, [&] {
        marked = {cell(0, CheckTableModel::notes), cell(1, CheckTableModel::notes)};
        markedDetail = detail->toPlainText();
        markedItalic = {italic(0), italic(1)};
    });
    QSignalSpy compared(&window->Work(), &CollectionWork::StampsCompared);
    // The window tells a changed file by its times. If the script wrote within the same tick of
    // the clock as WriteBytes above, the file could look unchanged.
    WaitForTheClockToPass(differs);
    w.prompts.fileAnswers = {Path(script)};
    w.Choose("mnuRunScript");
    QVERIFY(compared.wait(60000));
    QCOMPARE(marked.size(), 2);
    QVERIFY2(!marked[0].contains("changed"), qPrintable(marked[0]));
    QVERIFY2(marked[1].startsWith("changed since the check; checking it again"),
             qPrintable(marked[1]));
    QVERIFY2(markedDetail.contains("Changed since the check: the file is being checked again"),
             qPrintable(markedDetail));
    QCOMPARE(markedItalic, (std::vector<bool>{false, true}));
    QVERIFY(!italic(1));
    QCOMPARE(cell(1, CheckTableModel::verdict), QString("match"));
    QVERIFY2(cell(1, CheckTableModel::notes).contains("changed since the check; checked again"),
             qPrintable(cell(1, CheckTableModel::notes)));
    QVERIFY(!detail->toPlainText().contains("being checked again"));
    QCOMPARE(cell(0, CheckTableModel::verdict), QString("match"));
    // The other ROM kept its notes to the letter, so it was not marked, before or after.
    QCOMPARE(cell(0, CheckTableModel::notes), marked[0]);
}

// Runs the application until the form's File, Exit ends it, which `exit`
// chooses once it returns true; false when it does not end.
// Twenty ROMs that differ, all to be fixed; the files the fix writes hold
// the sixth in hand until its collection window is closing.
struct RomsHeldAtTheSixth {
    DataHome home;
    QTemporaryDir dir;
    const std::string old = FixtureRom(testing::InesHeader(8, 16, 1, 1), 'B');
    std::vector<QString> roms;
    std::unique_ptr<testing::GatedFiles> files;
    bool made = false;

    RomsHeldAtTheSixth() {
        // A constructor cannot use QVERIFY to end the test, so the outcome is kept in `made` and
        // the tests check that first.
        made = QFile::copy(QString::fromStdString(testing::GameDatabaseFixturePath()),
                           home.Database());
        for (int i = 0; i < 20; ++i) {
            roms.push_back(dir.filePath(QString::asprintf("%02d.nes", i)));
            WriteBytes(roms.back(), old);
        }
        // Index 5 is the sixth file, 05.nes. The gate can be built only now, as it needs that
        // path.
        files = std::make_unique<testing::GatedFiles>(Path(roms[5]));
    }
    ~RomsHeldAtTheSixth() { files->Release(); }
    RomsHeldAtTheSixth(const RomsHeldAtTheSixth&) = delete;
    RomsHeldAtTheSixth& operator=(const RomsHeldAtTheSixth&) = delete;

    // The form's collection window of them, checked, with every row's fix
    // under way; null when the check does not end.
    QPointer<CollectionWindow> FixAll(Window& w) {
        QPointer<CollectionWindow> window = w.form.OpenCollection(Path(dir.path()));
        window->show();
        QSignalSpy checked(&window->Work(), &CollectionWork::Finished);
        if (!checked.wait(60000)) {
            return nullptr;
        }
        // All that steers the fix is set before it starts: which rows, through which files, with
        // whose consent, and when the gate opens. FixSelected comes last, since from then on the
        // fix may already be at work.
        window->findChild<QTableView*>(QStringLiteral("roms"))->selectAll();
        window->Work().SetFixFiles(files.get());
        window->SetReview([](const FixReview&) { return true; });
        // The gate opens by itself once the window's work has begun to close. The sixth ROM is
        // thus sure to be in hand at that moment, without any waiting for a fixed time.
        files->ReleaseWhen([closing = window.data()] { return closing->Work().Closing(); });
        window->FixSelected();
        return window;
    }
};

bool ExitEndsTheProgram(Window& w, const std::function<bool()>& exit) {
    QTimer poll;
    poll.setInterval(1);
    // The condition is tried each millisecond inside the running loop. Polling stops before Exit
    // is chosen, so that Exit cannot be chosen a second time while the program is ending.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (exit()) {
            poll.stop();
            w.Choose("MenuFileExit");
        }
    });
    poll.start();
    // Only against a hang: a program that does not end fails the comparison below.
    QTimer stuck;
    stuck.setSingleShot(true);
    QObject::connect(&stuck, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    stuck.start(120000);
    // 0 means that the program ended by itself; the emergency timer makes it 1 after two minutes.
    return QApplication::exec() == 0;
}

// The check, held from its thousandth file on until its window is
// closing, is cancelled, no thread of it stays, and nothing asks.
void MainFormTest::exitWhileACheckRunsEndsTheProgram() {
    DataHome home;
    QVERIFY(
        QFile::copy(QString::fromStdString(testing::GameDatabaseFixturePath()), home.Database()));
    QTemporaryDir dir;
    const int files = 10000;
    for (int i = 0; i < files; ++i) {
        WriteBytes(dir.filePath(QString::asprintf("%05d.nes", i)), "This is no ROM.\n");
    }
    testing::GatedFiles held(testing::NumberedRomsFrom(1000));
    Window w;
    // Must come before OpenCollection, so that the check the window starts already runs through
    // the gated files.
    w.form.SetCheckFiles(&held);
    // Before the window goes, which waits for the check.
    auto release = qScopeGuard([&] { held.Release(); });
    w.form.show();
    QPointer<CollectionWindow> window = w.form.OpenCollection(Path(dir.path()));
    held.ReleaseWhen([closing = window.data()] { return closing->Work().Closing(); });
    window->show();
    QSignalSpy finished(&window->Work(), &CollectionWork::Finished);
    auto* table = window->findChild<QTableView*>(QStringLiteral("roms"));
    // Waits for two things: the check has reached the gate, and some results are already in the
    // table. The exit therefore meets a check that is half done and not one that has yet to begin.
    QVERIFY(
        ExitEndsTheProgram(w, [&] { return held.Waiting() && table->model()->rowCount() > 0; }));
    QVERIFY(!w.form.isVisible());
    // When the loop ends the window may be deleted already or only hidden. Both are right as long
    // as none of its threads is left, and `table` is used only if the window still exists.
    QVERIFY(window.isNull() || (!window->isVisible() && !window->Work().HasThreads()));
    // Fewer rows than files prove that the check was broken off and did not run to its end first.
    QVERIFY(window.isNull() || table->model()->rowCount() < files);
    QVERIFY(w.prompts.calls.empty());
}

// Caught with the sixth of twenty ROMs in hand: that ROM is fixed whole,
// the five before it are, the rest are as they were, byte for byte.
void MainFormTest::exitWhileAFixRunsLeavesEveryHeaderWhole() {
    RomsHeldAtTheSixth held;
    QVERIFY(held.made);
    // The header the database wants for fixture B: 8 and 16 units, and 0x42 for mapper 4, the
    // battery and horizontal mirroring. Seven bytes and nine zeros make 16, and the data follows
    // unchanged.
    const std::string fixed =
        std::string("NES\x1a\x08\x10\x42", 7) + std::string(9, '\0') + held.old.substr(16);
    Window w;
    w.form.show();
    QPointer<CollectionWindow> window = held.FixAll(w);
    QVERIFY(window);
    QVERIFY(ExitEndsTheProgram(w, [&] { return held.files->Waiting(); }));
    QVERIFY(window.isNull() || (!window->isVisible() && !window->Work().HasThreads()));
    for (std::size_t i = 0; i < held.roms.size(); ++i) {
        // Files 0 to 5 are fixed, the one in hand included, and 6 to 19 are as they were. Whole
        // files are compared, so a header written by half would show in either group.
        QVERIFY2(FileBytes(held.roms[i]) == (i <= 5 ? fixed : held.old), qPrintable(held.roms[i]));
    }
    QVERIFY(w.prompts.calls.empty());
}

// Closed with the sixth of 20 ROMs in hand, the window ends its fix after
// that ROM and goes: the form still hears that its loaded ROM was fixed, and
// writes again once the fix is gone.
void MainFormTest::closingAWindowDuringItsFixTellsTheFormOfItsRom() {
    RomsHeldAtTheSixth held;
    QVERIFY(held.made);
    Window w;
    w.form.show();
    // 02.nes is one of the five fixed before the gate, so its fix is already done when the window
    // is closed.
    w.prompts.fileAnswers = {Path(held.roms[2])};
    w.Choose("MenuFileLoad");
    QPointer<CollectionWindow> window = held.FixAll(w);
    QVERIFY(window);
    QTRY_VERIFY_WITH_TIMEOUT(held.files->Waiting(), 60000);
    // Closing makes the work report that it is closing, which opens the gate. The window goes only
    // after the ROM in hand has been written, hence the generous time limit below.
    window->close();
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 60000);
    QCOMPARE(w.Status()->Text(StatusLine::Part::event),
             QString("02.nes was fixed by Fix Selected; load it again to see the new "
                     "header"));
    QVERIFY(FileBytes(held.roms[2]) != held.old);
    QCOMPARE(FileBytes(held.roms[6]), held.old);
    // The closed window must not leave its claim on writing behind: if it did, Save would still be
    // refused with "Nothing written".
    w.Choose("mnuSave");
    QVERIFY2(!w.Status()->Text(StatusLine::Part::event).startsWith("Nothing written"),
             qPrintable(w.Status()->Text(StatusLine::Part::event)));
}

// A file without a header whose data the database knows, or one whose size
// alone gives it away: the form says so, and Save and Clean Header refuse
// it with the reason, writing nothing. A damaged signature in front of a
// game's data is still a header Clean Header repairs.
HeaderBytes FirstSixteen(const std::string& bytes) {
    HeaderBytes header{};
    // Reads 16 bytes without looking at the length, so `bytes` must have at least that many.
    std::copy_n(bytes.begin(), header.size(), header.begin());
    return header;
}

void MainFormTest::aHeaderlessRomIsToldAndNeitherSaveNorCleanHeaderWritesIt_data() {
    QTest::addColumn<QString>("database");  // "" for none
    QTest::addColumn<std::string>("bytes");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("report");
    QTest::addColumn<QString>("databaseLine");
    QTest::addColumn<QString>("why");  // "": the file has a header, and the command writes
    QTest::addColumn<QString>("event");
    const QString fixture = QString::fromStdString(testing::GameDatabaseFixturePath());
    // This data is 40960 bytes, exactly five units of 8192, which is why the size alone can give
    // the file away.
    const std::string headerless = testing::FixtureRomData('A');
    const QString bySize =
        "No header, it seems: no \"NES\" 1A signature, and 40960 bytes are whole 8 KiB units. "
        "Save and Clean Header refuse it; Check Folder's \"Give headerless ROMs a header\" gives "
        "it one.";
    const QString sizeWhy =
        "probably: no \"NES\" 1A signature, and its 40960 bytes are whole 8 KiB units, as a "
        "ROM's data alone is";
    const QString databaseWhy =
        "the database knows the whole file as \"Fixture A - NROM vertical\"";
    const QString databaseLine =
        "Database: Fixture A - NROM vertical: the whole file is its data, with no header in front";
    // A PlayChoice-10 dump's data with its misc ROM: a size of no whole 8 KiB units.
    const std::string withMiscRom = testing::FixtureRomData('V');
    // The size of this file is no sign of a missing header, so the report is whatever the ordinary
    // description says of its first 16 bytes. It is worked out here because those bytes are game
    // data.
    const QString miscReport = QString::fromStdString(
        HeaderReportText(DescribeHeader(FirstSixteen(withMiscRom), withMiscRom.size())));
    // Three rows for each command: known by its size, by size and database together, and by the
    // database alone. In the second the expected reason is the database's, which names the game,
    // and not the guess from the size.
    for (const char* item : {"mnuSave", "mnuCLeanHeader"}) {
        QString event = QString(item) == "mnuSave" ? "Nothing saved: A.nes has no header"
                                                   : "Nothing cleaned: A.nes has no header";
        QTest::addRow("by its size, %s", item)
            << QString() << headerless << item << bySize << QString() << sizeWhy << event;
        QTest::addRow("by the database, %s", item)
            << fixture << headerless << item << bySize << databaseLine << databaseWhy << event;
        QTest::addRow("by the database alone, %s", item)
            << QString::fromStdString(testing::MiscRomFixturePath()) << withMiscRom << item
            << miscReport
            << "Database: Fixture V - NROM (PlayChoice-10): the whole file is its data, with no "
               "header in front"
            << "the database knows the whole file as \"Fixture V - NROM (PlayChoice-10)\"" << event;
    }
    const std::string damaged =
        "NES\x1b" + FixtureRom(testing::InesHeader(2, 1, 0, 1), 'A').substr(4);
    QTest::newRow("damaged signature")
        << QString() << damaged << "mnuCLeanHeader"
        << "Damaged signature 4E 45 53 1B: Clean Header repairs it. iNES header. Size matches: "
           "40976 bytes."
        << QString() << QString() << "Header of A.nes cleaned";
}

// What the form shows of the header: the texts and the boxes.
QStringList FieldsShown(Window& w) {
    // Four texts come first, then the names of the checked boxes. For a ROM of mapper 4 with 8 and
    // 16 units, horizontal mirroring and a battery the list is "4", the mapper's name, "8", "16",
    // "hm", "bat".
    QStringList shown;
    for (const char* text : {"mapper", "mapname", "prg", "chrs"}) {
        shown << w.Text(text)->text();
    }
    for (const char* box : {"vm", "hm", "bat", "train", "vram", "nes2"}) {
        if (w.Check(box)->isChecked()) {
            shown << box;
        }
    }
    return shown;
}

void MainFormTest::aHeaderlessRomIsToldAndNeitherSaveNorCleanHeaderWritesIt() {
    QFETCH(QString, database);
    QFETCH(std::string, bytes);
    QFETCH(QString, item);
    QFETCH(QString, report);
    QFETCH(QString, databaseLine);
    QFETCH(QString, why);
    QFETCH(QString, event);
    DataHome home;
    if (!database.isEmpty()) {
        QVERIFY(QFile::copy(database, home.Database()));
    }
    QTemporaryDir dir;
    const QString rom = dir.filePath("A.nes");
    WriteBytes(rom, bytes);
    Window w;
    w.prompts.fileAnswers = {Path(rom)};
    w.Choose("MenuFileLoad");
    QCOMPARE(w.Report(), report);
    if (!database.isEmpty()) {
        // The reason given in the refusal depends on the database's answer, so the command must
        // not be chosen before that is there.
        QTRY_COMPARE(w.Status()->Text(StatusLine::Part::database), databaseLine);
    }
    // The first bytes of a file without a header are game data, no fields:
    // none are shown, as in a form with nothing loaded (whose mirroring pair
    // keeps one box checked). The status line still tells the file.
    const QStringList none{"", "", "", "", "vm"};
    if (why.isEmpty()) {
        QCOMPARE(FieldsShown(w),
                 (QStringList{"0", QString::fromStdString(w.Name(0)), "2", "1", "vm"}));
    } else {
        QCOMPARE(FieldsShown(w), none);
        QVERIFY(!w.Find("Frame4")->isVisibleTo(w.Client()));
        QCOMPARE(w.Report(), report);
    }
    w.prompts.calls.clear();
    w.prompts.messageAnswers = {MessageAnswer::no};
    w.Choose(qPrintable(item));
    QCOMPARE(w.Status()->Text(StatusLine::Part::event), event);
    if (why.isEmpty()) {
        // The repair changes the fourth byte and nothing else; the sizes, the flags and the data
        // were sound.
        QCOMPARE(FileBytes(rom), "NES\x1a" + bytes.substr(4));
        return;
    }
    const std::string refusal =
        "Nothing written: A.nes has no header (" + why.toStdString() +
        "). Save and Clean Header would write one over the first 16 bytes of its game data; "
        "File, Check Folder with \"Give headerless ROMs a header\" gives it one.";
    QCOMPARE(w.prompts.calls, (std::vector{MessageCall(refusal, "No Header", MessageIcon::critical,
                                                       MessageButtons::ok)}));
    QCOMPARE(FileBytes(rom), bytes);
    // Refused, not forgotten: the file stays for another try.
    QCOMPARE(w.panel.romPath(), Path(rom));
    QCOMPARE(FieldsShown(w), none);

    // The next ROM with a header shows its fields again.
    const QString next = dir.filePath("B.nes");
    WriteBytes(next, FixtureRom(testing::InesHeader(8, 16, 4, 2), 'B'));
    w.prompts.fileAnswers = {Path(next)};
    w.Choose("MenuFileLoad");
    // The empty fields belonged to the refused file alone: the next load fills them as usual.
    QCOMPARE(FieldsShown(w),
             (QStringList{"4", QString::fromStdString(w.Name(4)), "8", "16", "hm", "bat"}));
}

// A script that OPENs another file leaves that file's fields on screen; the
// status line says so, and Save asks before it writes them into the loaded
// ROM. The same file reached by another name is no other file.
void MainFormTest::fieldsAScriptReadFromAnotherFileAreSavedOnlyWhenTheUserSaysSo_data() {
    QTest::addColumn<QString>("opened");
    QTest::addColumn<bool>("asks");
    QTest::newRow("another ROM") << "B.nes" << true;
    QTest::newRow("the loaded ROM by another name") << "link to A.nes" << false;
}

void MainFormTest::fieldsAScriptReadFromAnotherFileAreSavedOnlyWhenTheUserSaysSo() {
    QFETCH(QString, opened);
    QFETCH(bool, asks);
    QTemporaryDir dir;
    const QString a = dir.filePath("A.nes");
    const QString b = dir.filePath("B.nes");
    // A: a CHR-RAM UxROM; B: an MMC3 with CHR ROM.
    const std::string aBytes =
        testing::RomFile(testing::InesHeader(8, 0, 2, 1), std::string(131072, 'a'));
    WriteBytes(a, aBytes);
    WriteBytes(b, Mmc3Rom());
    QVERIFY(QFile::link(a, dir.filePath("link to A.nes")));
    const QString script = dir.filePath("open.crs");
    // The name in the script is relative and is found beside the script. In the second row it is
    // the link, which leads to the ROM already loaded.
    WriteBytes(script, "OPEN " + opened.toStdString() + "\r\n");
    Window w;
    w.prompts.fileAnswers = {Path(a), Path(script)};
    w.Choose("MenuFileLoad");
    const QString report = w.Report();
    w.Choose("mnuRunScript");
    // Mapper 4 comes from B and 2 from A, so this shows whose fields are on screen after the
    // script.
    QCOMPARE(w.Text("mapper")->text(), asks ? QString("4") : QString("2"));
    const QString from = "Fields read from B.nes by a script; Save writes them into A.nes. A.nes: ";
    QCOMPARE(w.Report(), asks ? from + report : report);

    const PromptCall question =
        MessageCall("The fields on screen were read from " + Path(b) +
                        " by a script, not from A.nes.\rWrite them into A.nes?",
                    "Save", MessageIcon::none, MessageButtons::yesNo);
    const PromptCall clean = MessageCall("Do you want to clean out the header also?", "Clean?",
                                         MessageIcon::none, MessageButtons::yesNo);
    // With foreign fields the save is tried twice: first refused, which must leave file and fields
    // as they are, and then allowed.
    if (asks) {
        w.prompts.calls.clear();
        w.prompts.messageAnswers = {MessageAnswer::no};
        w.Choose("mnuSave");
        QCOMPARE(w.prompts.calls, (std::vector{question}));
        QCOMPARE(w.Status()->Text(StatusLine::Part::event),
                 QString("Save cancelled: nothing written, the fields are kept"));
        QCOMPARE(FileBytes(a), aBytes);
        QCOMPARE(w.Text("mapper")->text(), QString("4"));
    }
    w.prompts.calls.clear();
    // One answer each for the question about the other file, for "Clean?" and for the closing
    // message. If the first question is not asked its answer is taken out, or it would be given to
    // the second.
    w.prompts.messageAnswers = {MessageAnswer::yes, MessageAnswer::no, MessageAnswer::ok};
    if (!asks) {
        w.prompts.messageAnswers.pop_front();
    }
    w.Choose("mnuSave");
    std::vector<PromptCall> calls{clean, MessageCall("NES Header Changed", "Saved!",
                                                     MessageIcon::information, MessageButtons::ok)};
    if (asks) {
        calls.insert(calls.begin(), question);
    }
    QCOMPARE(w.prompts.calls, calls);
    std::string written = aBytes;
    if (asks) {
        // Bytes 4 to 7 come from B: both counts and the two bytes with flags and mapper. A's data
        // stays, so the fields are written into A and the file does not become a copy of B.
        written.replace(4, 4, Mmc3Rom().substr(4, 4));
    }
    QCOMPARE(FileBytes(a), written);
}

// Checked before the Clean? question, and said in the window's words: the
// field is named as the window names it, and the focus goes to it, or to the
// switch that shows it, or to the list the user must change first.
void MainFormTest::saveSaysWhatBlocksItBeforeItsQuestionAndShowsTheField() {
    struct Case {
        const char* name;
        std::function<void(Window&)> edit;
        std::string message;
        const char* focused;
    };
    // The three show where the focus goes. A submapper typed before NES 2.0 was switched off lies
    // in a hidden frame, so the switch gets it. 1000 is 8 x 125 and no power of two times 1, 3, 5
    // or 7, so its own box gets it. The Vs. PPU is set through the panel because its list is
    // disabled for other consoles, and the console type has to change first.
    const std::vector<Case> cases{
        {"a submapper with NES 2.0 unchecked",
         [](Window& w) {
             w.Check("nes2")->click();
             w.Text("submapper")->selectAll();
             QTest::keyClick(w.Text("submapper"), Qt::Key_1);
             w.Check("nes2")->click();
         },
         "Submapper number 1 needs an NES 2.0 header. Check \"NES 2.0 header\" to write one, or "
         "check it to change the field in the NES 2.0 frame and uncheck it again.",
         "nes2"},
        {"PRG ROM bytes no header holds",
         [](Window& w) {
             w.Check("nes2")->click();
             QTest::keyClicks(w.Text("prgSize"), "1000");
         },
         "PRG ROM size in bytes 1000 does not fit in an NES 2.0 header (a count of 16 KiB units "
         "up to 3839, or 2^E times 1, 3, 5 or 7).",
         "prgSize"},
        {"a Vs. PPU without the Vs. System",
         [](Window& w) {
             w.Check("nes2")->click();
             w.panel.SetNes20(Nes20Field::vsPpu, "3");
         },
         "Vs. PPU type 3 needs the console type Vs. System: choose it under Console first.",
         "consoleType"},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString rom = dir.filePath("game.nes");
        WriteBytes(rom, Mmc3Rom());
        Window w;
        w.prompts.fileAnswers = {Path(rom)};
        w.Choose("MenuFileLoad");
        c.edit(w);
        w.prompts.calls.clear();
        w.Choose("mnuSave");
        QVERIFY2(w.prompts.calls ==
                     (std::vector{MessageCall(c.message, "Invalid Value", MessageIcon::critical,
                                              MessageButtons::ok)}),
                 c.name);
        // Asks the form for its focus widget and not the application: the form is never shown
        // here, and the application has no focus widget without an active window.
        QVERIFY2(w.form.focusWidget() == w.Find(c.focused), c.name);
        QCOMPARE(w.Status()->Text(StatusLine::Part::event),
                 QString("Nothing saved: a field needs another value"));
        QCOMPARE(FileBytes(rom), Mmc3Rom());
    }
}

// Fixture B is mapper 4, horizontal, battery and 8 KiB of PRG-NVRAM: an iNES
// header with the first three agrees; as NES 2.0 it also needs the NVRAM.
void MainFormTest::theDatabaseLineAndApplyWorkFromTheFieldsOnScreen() {
    DataHome home;
    QVERIFY(
        QFile::copy(QString::fromStdString(testing::GameDatabaseFixturePath()), home.Database()));
    QTemporaryDir dir;
    const QString b = dir.filePath("B.nes");
    const std::string bBytes = FixtureRom(testing::InesHeader(8, 16, 4, 2), 'B');
    WriteBytes(b, bBytes);
    Window w;
    StatusLine* line = w.Status();
    auto database = [line] { return line->Text(StatusLine::Part::database); };
    const QString name = "Database: Fixture B - MMC3 battery: ";
    w.prompts.fileAnswers = {Path(b)};
    w.Choose("MenuFileLoad");
    QTRY_COMPARE(database(), name + "header as loaded agrees");

    // The switch alone makes the header incomplete: NES 2.0 has fields for the battery-backed RAM
    // and the expansion device, which iNES did not have and which now differ from the database.
    w.Check("nes2")->click();
    QCOMPARE(database(), name +
                             "fields differ from the database: PRG-NVRAM none, database 8 KiB; "
                             "expansion device unspecified, database standard controllers");
    w.Choose("mnuApplyDatabase");
    QCOMPARE(line->Text(StatusLine::Part::event),
             QString("Database fields applied: check them, then File, Save writes them"));
    QCOMPARE(w.panel.Nes20(Nes20Field::prgNvram), std::optional<std::string>("8192"));
    QCOMPARE(w.panel.Nes20(Nes20Field::expansionDevice), std::optional<std::string>("1"));
    // The fields agree but are not those of the file, so the line says "fields" and not "header as
    // loaded". The file must still be untouched.
    QCOMPARE(database(), name + "fields agree");
    QCOMPARE(FileBytes(b), bBytes);

    // Typed in the NES 2.0 frame, and typed back.
    w.Text("submapper")->selectAll();
    QTest::keyClick(w.Text("submapper"), Qt::Key_1);
    QCOMPARE(database(), name + "fields differ from the database: submapper 1, database 0");
    w.Text("submapper")->selectAll();
    QTest::keyClick(w.Text("submapper"), Qt::Key_0);
    QCOMPARE(database(), name + "fields agree");

    // A mapper typed over an iNES header that agrees is applied back.
    w.prompts.fileAnswers = {Path(b)};
    // Loading the same file again drops the edits and the switch to NES 2.0, so the next part
    // starts from the iNES header.
    w.Choose("MenuFileLoad");
    QTRY_COMPARE(database(), name + "header as loaded agrees");
    w.Text("mapper")->selectAll();
    QTest::keyClick(w.Text("mapper"), Qt::Key_5);
    QCOMPARE(database(), name + "fields differ from the database: mapper 5, database 4");
    w.Choose("mnuApplyDatabase");
    QCOMPARE(line->Text(StatusLine::Part::event),
             QString("Database fields applied: check them, then File, Save writes them"));
    QCOMPARE(w.Text("mapper")->text(), QString("4"));
    // The mapper is put back without turning the header into NES 2.0, as iNES can hold all that
    // differs.
    QVERIFY(!w.Check("nes2")->isChecked());
    // The fields are the file's own again, so the line goes back to speaking of the header as
    // loaded.
    QCOMPARE(database(), name + "header as loaded agrees");
    w.Choose("mnuApplyDatabase");
    QCOMPARE(line->Text(StatusLine::Part::event),
             QString("Nothing applied: the fields already have the database's values"));
}

void MainFormTest::theTitleNamesTheLoadedFile() {
    QTemporaryDir dir;
    const QString rom = dir.filePath("Some Game (U).nes");
    WriteBytes(rom, Mmc3Rom());
    Window w;
    QCOMPARE(w.form.windowTitle(), QString("Corvalen Ombrix"));
    // The first answer loads the ROM; the second is the chooser's own pattern and stands for a
    // cancelled choice at the end of the test.
    w.prompts.fileAnswers = {Path(rom), "*.nes"};
    w.Choose("MenuFileLoad");
    QCOMPARE(w.form.windowTitle(), QString("Some Game (U).nes - Corvalen Ombrix"));
    w.prompts.messageAnswers = {MessageAnswer::no, MessageAnswer::ok};
    w.Choose("mnuSave");
    // The save resets the panel: no file is loaded any more.
    QCOMPARE(w.form.windowTitle(), QString("Corvalen Ombrix"));
    w.Choose("MenuFileLoad");
    QCOMPARE(w.form.windowTitle(), QString("Corvalen Ombrix"));
}

void MainFormTest::theStatusLineDrawsTheDatabaseLineWholeAtEverySize_data() {
    QTest::addColumn<double>("points");
    for (double points : {7.0, 9.0, 14.0, 20.0}) {
        QTest::addRow("%g pt", points) << points;
    }
}

// A report long enough to be cut, then a database line of three lines: the
// line grows for them, and draws every line it holds whole, descenders too.
void MainFormTest::theStatusLineDrawsTheDatabaseLineWholeAtEverySize() {
    QFETCH(double, points);
    ApplicationLook look(points, "Fusion", int(QFont::Unstretched));
    Window w;
    w.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.form));
    StatusLine* line = w.Status();
    // The room for the database's line is asked for by hand, and the texts are set by hand, so the
    // test needs neither a database nor a file.
    line->SetShownLines(StatusLine::shownLines + StatusLine::databaseLines);
    line->Show(StatusLine::Part::event, "Loaded a game with a long name.nes");
    line->Show(StatusLine::Part::header,
               "Damaged signature 4E 45 53 1B: Clean Header repairs it. Archaic iNES header: "
               "bytes 7-15 may be junk, the mapper too; Clean Header clears bytes 8-15. The file "
               "is 1000 bytes shorter than its header says.");
    const QString database =
        "Database: Licensed Japan game with a name long enough for three lines of the "
        "narrowest window: fields differ from the database: mapper 4, database 1; vertical, "
        "database horizontal; no battery, database battery";
    line->Show(StatusLine::Part::database, database);
    QApplication::processEvents();
    const QStringList shown = line->text().split(u'\n');
    // The database text needs more lines than are kept for it, so the line as a whole holds more
    // than the usual sum. If it did not, the test would not show the growing at all.
    QVERIFY2(shown.size() > StatusLine::shownLines + StatusLine::databaseLines,
             qPrintable(line->text()));
    // The event and the report share the first shownLines lines and end there with an ellipsis.
    // All that follows belongs to the database's text, which must come out complete once its lines
    // are joined.
    QVERIFY2(shown.at(StatusLine::shownLines - 1).endsWith(QChar(0x2026)),
             qPrintable(line->text()));
    QCOMPARE(shown.mid(StatusLine::shownLines).join(u' '), database);
    QVERIFY(RoomHolds(*line, int(shown.size())));
    // Growing is of no use if the new lines fall below the window: the last row of the line must
    // lie inside the central widget.
    QVERIFY(line->geometry().bottom() < w.form.centralWidget()->height());
}

}  // namespace ombrix

// Stands outside the namespace, so the class is named in full. The test class with Q_OBJECT is
// defined in a source file and not in a header, which is why moc's output has to be included after
// it.
OMBRIX_WINDOW_TEST_MAIN(ombrix::MainFormTest)
#include "main_form_test.moc"
