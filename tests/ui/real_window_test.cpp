// The window on a real X server with a window manager, driven with xdotool
// as a user drives it: keys and clicks go through the server, so pop-ups,
// grabs and focus behave as on a desktop. with_x_server.sh starts the server.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <deque>
#include <functional>
#include <string>

#include "tests/support/gamedb_fixture.h"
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

// Answers each modal dialog once it has the focus, one answer for each, from
// inside the dialog's own event loop. A dialog without an answer is rejected
// and counted.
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

  private:
    void Poll() {
        QWidget* dialog = QApplication::activeModalWidget();
        if (dialog == nullptr || !dialog->isVisible() || dialog == answered_ ||
            QApplication::activeWindow() != dialog) {
            return;
        }
        answered_ = dialog;
        icons_ << dialog->windowIcon().availableSizes();
        if (answers_.empty()) {
            ++unexpected_;
            qobject_cast<QDialog*>(dialog)->reject();
            return;
        }
        Answer answer = std::move(answers_.front());
        answers_.pop_front();
        answer(dialog);
    }

    std::deque<Answer> answers_;
    QPointer<QWidget> answered_;
    QTimer poll_;
    int unexpected_ = 0;
    QList<QList<QSize>> icons_;
};

User::Answer Keys(const char* keys) {
    return [keys](QWidget*) { Key(keys); };
}

User::Answer TypeAndEnter(const QString& text) {
    return [text](QWidget*) {
        Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
        Key("Return");
    };
}

User::Answer ClickButton(QMessageBox::StandardButton which) {
    return [which](QWidget* dialog) {
        if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
            QAbstractButton* button = box->button(which);
            ClickAt(button, button->rect().center());
        }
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

void ShowAndWait(MainForm& form) {
    form.CenterOnScreen();
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
}

}  // namespace

class RealWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void theWindowOpensCentredAfterTheMapperMessage();
    void afterEveryPromptOnlyTheWindowIsLeftAndTheNextClickLands();
    void anNes20RomEditedByKeyboardIsSavedAsTyped();
    void anInesRomSwitchedToNes20IsSavedAsOne();
    void applyDatabaseFieldsByItsShortcutThenSaveMakesTheCheckAgree();
    void enterOnTheCleanQuestionKeepsBytes8To15AndEscapeWritesNothing();
    void aHaltedScriptSaysWhyBehindItsMessage();
    void cleanHeaderAndSaveSayWhatTheyDidBehindTheirClosingMessage();
    void theTitlePromptShowsAFullTitle();
    void theChoosersNameColumnShowsALongName();

  private:
    void OnlyTheWindowIsLeftAndAClickLands(MainForm& form, const char* box);
    void LoadByKeyboard(Program& program, const QString& rom);
    void SaveByKeyboard(Program& program);
    void Open(MainForm& form, const char* menu, const char* menuKeys, const char* itemKey);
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
    QVERIFY(user.allAnswered());
    QCOMPARE(user.unexpected(), 0);
    QCOMPARE(user.icons(), QList<QList<QSize>>{{QSize(32, 32)}});
    QTRY_COMPARE(OtherVisibleWindows(&program.form), QStringList());

    ShowAndWait(program.form);
    // The window manager adds its frame once the window is shown; the title
    // bar may shift the centre by half its height.
    QRect frame = program.form.frameGeometry();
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

// Opens a menu with its access key and chooses an item with its own.
void RealWindowTest::Open(MainForm& form, const char* menu, const char* menuKeys,
                          const char* itemKey) {
    auto* shown = form.findChild<QMenu*>(QString::fromLatin1(menu));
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
        QVERIFY(user.allAnswered());
        QCOMPARE(user.unexpected(), 0);
        OnlyTheWindowIsLeftAndAClickLands(form, "bat");
    }
    // A message closed with Enter.
    {
        User user({Keys("Return")});
        Open(form, "mnuAbt", "alt+a", "a");
        QTRY_VERIFY(user.allAnswered());
        OnlyTheWindowIsLeftAndAClickLands(form, "train");
    }
    // A chooser closed with Escape.
    {
        User user({Keys("Escape")});
        Open(form, "MenuFile", "alt+f", "r");
        QTRY_VERIFY(user.allAnswered());
        OnlyTheWindowIsLeftAndAClickLands(form, "vram");
    }
    // The title prompt closed by the window manager, as its close box does.
    {
        User user({Keys("alt+F4")});
        Open(form, "MenuFile", "alt+f", "i");
        QTRY_VERIFY(user.allAnswered());
        OnlyTheWindowIsLeftAndAClickLands(form, "train");
    }
    // A question answered with a click on a button, then the closing message.
    {
        User user({ClickButton(QMessageBox::No), Keys("Return")});
        Open(form, "MenuFile", "alt+f", "s");
        QTRY_VERIFY(user.allAnswered());
        QTRY_COMPARE(program.workspace.panel.romPath(), std::string());
        QCOMPARE(user.unexpected(), 0);
        OnlyTheWindowIsLeftAndAClickLands(form, "bat");
    }
    QFile saved(rom);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // Every click before the Save landed: battery and 4 screen VRAM on, trainer off again.
    QCOMPARE(saved.read(8), QByteArray("NES\x1a\x02\x01\x4b\x00", 8));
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
    QVERIFY(user.allAnswered());
    QTRY_COMPARE(FocusName(), QStringLiteral("prg"));
}

// File, Save with its keys: No to cleaning, Enter to the closing message.
void RealWindowTest::SaveByKeyboard(Program& program) {
    User user({Keys("n"), Keys("Return")});
    Open(program.form, "MenuFile", "alt+f", "s");
    QTRY_VERIFY(user.allAnswered());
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
        QRect shown = program.form.frameGeometry();
        QRect screen = program.form.screen()->availableGeometry();
        return QString("frame %1,%2 %3x%4 on %5x%6")
            .arg(shown.x())
            .arg(shown.y())
            .arg(shown.width())
            .arg(shown.height())
            .arg(screen.width())
            .arg(screen.height());
    };
    QTRY_VERIFY2(program.form.screen()->availableGeometry().contains(program.form.frameGeometry()),
                 qPrintable(where()));
    SaveByKeyboard(program);
    QCOMPARE(FileHeader(rom), std::string("4e 45 53 1a 02 01 41 08 00 00 00 00 00 00 00 00"));
}

// The fixture's game B (MMC3, horizontal, battery) behind the header of
// mapper 1, vertical, no battery; the window finds the database in the data home.
void RealWindowTest::applyDatabaseFieldsByItsShortcutThenSaveMakesTheCheckAgree() {
    QTemporaryDir home;
    QVERIFY(QDir(home.path()).mkpath("corvalen-ombrix"));
    QVERIFY(QFile::copy(QString::fromStdString(testing::GameDatabaseFixturePath()),
                        home.filePath("corvalen-ombrix/nes20db.xml")));
    QByteArray oldHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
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
    qputenv("XDG_DATA_HOME", oldHome);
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
        QTRY_VERIFY(user.allAnswered());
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
        QTRY_VERIFY(user.allAnswered());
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
    QTRY_VERIFY(user.allAnswered());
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
        QTRY_VERIFY(user.allAnswered());
        QTRY_COMPARE(QApplication::activeModalWidget(), static_cast<QWidget*>(nullptr));
        QCOMPARE(user.unexpected(), 0);
    }
    QCOMPARE(FileHeader(rom), std::string("4e 45 53 1a 02 01 41 00 00 00 00 00 00 00 00 00"));
    {
        User user({Keys("n"), noteAndPress("Return")});
        Open(program.form, "MenuFile", "alt+f", "s");
        QTRY_VERIFY(user.allAnswered());
        QTRY_COMPARE(program.workspace.panel.romPath(), std::string());
        QCOMPARE(user.unexpected(), 0);
    }
    QCOMPARE(behind,
             (QStringList{"Header of game.nes cleaned", "Saved game.nes; load it again to go on"}));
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
    QTRY_VERIFY(user.allAnswered());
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
    QTRY_VERIFY(user.allAnswered());
    QTRY_COMPARE(QApplication::activeModalWidget(), static_cast<QWidget*>(nullptr));
    QCOMPARE(user.unexpected(), 0);
    QVERIFY2(nameColumn >= needed,
             qPrintable(QString("name column %1 px, name %2 px").arg(nameColumn).arg(needed)));
}

}  // namespace ombrix

QTEST_MAIN(ombrix::RealWindowTest)
#include "real_window_test.moc"
