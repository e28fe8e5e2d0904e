// The real Qt dialogs: the three prompts, start-up, and a few commands from
// the menus, answered the way a user would answer them.
#include "ui/qt_prompts.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <memory>
#include <string>

#include "tests/ui/modal_answers.h"
#include "tests/ui/window_test_main.h"
#include "ui/main_form.h"
#include "ui/program.h"

namespace ombrix {
namespace {

using testing::ModalAnswers;

// What a message box showed, and the button that answered it.
struct SeenMessage {
    // The text as the box holds it, so after whatever ShowMessage did to the line ends.
    QString text;
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    // Sizes the box's window icon can supply; an empty list means the box carries no icon.
    QList<QSize> windowIconSizes;
};

// The handler writes through `seen`, so the record must outlive the ModalAnswers that holds the
// handler. A dialog that is no message box is left open and unrecorded, which makes ModalAnswers
// reject it and count it as unexpected.
ModalAnswers::Handler Press(QMessageBox::StandardButton button, SeenMessage* seen) {
    return [button, seen](QWidget* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        if (box == nullptr) {
            return;
        }
        *seen = {box->text(), box->windowTitle(), box->icon(), box->standardButtons(),
                 box->windowIcon().availableSizes()};
        // A box without the wanted button gives null here. Nothing is clicked, the box stays open,
        // and ModalAnswers counts it as unexpected instead of the test passing on another button.
        if (QAbstractButton* pressed = box->button(button)) {
            pressed->click();
        }
    };
}

// Answers the file chooser with `path`, or cancels it when `path` is empty,
// after noting how it was set up.
struct SeenChooser {
    // Turns null by itself when the chooser is destroyed, so a test can look at it after the
    // dialog has gone.
    QPointer<QFileDialog> chooser;
    // Kept for its address only: tests compare it with the main form.
    QWidget* parent = nullptr;
    QString objectName;
    QStringList filters;
    QString fileName;
    QFileDialog::AcceptMode acceptMode = QFileDialog::AcceptOpen;
    QFileDialog::FileMode fileMode = QFileDialog::AnyFile;
    // The inverse of the DontConfirmOverwrite option, so false means that saving over a file
    // raises no question from the chooser.
    bool confirmsOverwrite = true;
};

// Notes the chooser's state first, since typing a path or closing it would change what is read.
// `path` is copied into the handler, but `seen` is a pointer and must stay alive until the dialog
// has been answered.
ModalAnswers::Handler Choose(const QString& path, SeenChooser* seen) {
    return [path, seen](QWidget* dialog) {
        auto* chooser = qobject_cast<QFileDialog*>(dialog);
        if (chooser == nullptr) {
            return;
        }
        // "fileNameEdit" is the object name of the name field in Qt's own file dialog. If the
        // field is not found, the record says so in words that match no expected name, and the
        // path is given through selectFile instead.
        auto* name = chooser->findChild<QLineEdit*>("fileNameEdit");
        *seen = {chooser,
                 chooser->parentWidget(),
                 chooser->objectName(),
                 chooser->nameFilters(),
                 name ? name->text() : "<no name field>",
                 chooser->acceptMode(),
                 chooser->fileMode(),
                 !chooser->testOption(QFileDialog::DontConfirmOverwrite)};
        // Cancelling comes after the record is filled, so a cancelled chooser can still be checked
        // for its filters, name and folder.
        if (path.isEmpty()) {
            chooser->reject();
            return;
        }
        // Typed as a whole path: the chooser may still be listing its last folder.
        if (name != nullptr) {
            name->setText(path);
        } else {
            chooser->selectFile(path);
        }
        // QFileDialog declares accept() protected while QDialog has it public, hence the cast; the
        // call is virtual, so QFileDialog's own accept still runs with its checks of the name.
        static_cast<QDialog*>(chooser)->accept();  // as the Open or Save button does
    };
}

// The top-level windows on screen but the program's main window.
QStringList VisibleWindows() {
    QStringList visible;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->isVisible() && qobject_cast<MainForm*>(top) == nullptr) {
            // Class name and object name together let a failed comparison say which window was
            // left over.
            visible << top->metaObject()->className() + QString(" ") + top->objectName();
        }
    }
    return visible;
}

// Encodes a Qt path into the bytes of a file name, the form in which ChooseFile returns its
// answer, so the two can be compared directly.
std::string Path(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// Writes exactly bytes.size() bytes, NULs included, replacing any earlier content; the file is
// closed when `file` goes out of scope. QVERIFY returns from the function it stands in, so a
// failed open marks the test as failed but leaves only this helper.
void WriteBytes(const QString& path, const std::string& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

}  // namespace

// QTest runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot it is named after. The tests share one pattern: set up ModalAnswers, make the call that
// opens a dialog, then check what the handlers noted. The answers must exist before the call,
// because the call does not return until its dialog is closed. As the class has Q_OBJECT and lives
// in a .cpp file, the .moc include at the end is needed to build it.
class QtPromptsTest : public QObject {
    Q_OBJECT

  private slots:
    void messagesShowTheirIconButtonsAndLines_data();
    void messagesShowTheirIconButtonsAndLines();
    void aQuestionTakesNoFromEnterAndIsCancelledByEscapeOrClosing_data();
    void aQuestionTakesNoFromEnterAndIsCancelledByEscapeOrClosing();
    void askTextGivesTheConfirmedTextOrNothing_data();
    void askTextGivesTheConfirmedTextOrNothing();
    void theTitleFieldShowsAFullTitleAtAnyFontSize_data();
    void theTitleFieldShowsAFullTitleAtAnyFontSize();
    void oneChooserKeepsTheLastFilterAndListsByTheInitialPattern();
    void choosersOpenInTheFolderOfTheirKindOfFile();
    void aChosenFileComesBackWithItsFullPath();
    void theChooserShowsEveryColumnWholeAtAnyFontSize();
    void aMissingMapperTableIsReportedBeforeTheWindowExists();
    void loadAndSaveThroughTheRealDialogs();
    void aFileThatCannotBeWrittenShowsOneErrorBox();
    void anInfosheetIsProposedBesideItsRom();
    void theInfosheetChooserListsTextFilesAndNotTheRoms();
};

// Each row pairs what the caller asks for and which button is pressed with the answer and the look
// expected in return. Enum values travel as ints, and the test casts them back.
void QtPromptsTest::messagesShowTheirIconButtonsAndLines_data() {
    QTest::addColumn<int>("icon");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("press");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("shownIcon");
    QTest::addColumn<int>("shownButtons");
    // Typed parameters keep the rows honest: swapping a MessageIcon with a QMessageBox::Icon fails
    // to compile, which seven plain ints would not.
    auto row = [](const char* name, MessageIcon icon, MessageButtons buttons,
                  QMessageBox::StandardButton press, MessageAnswer answer,
                  QMessageBox::Icon shownIcon, QMessageBox::StandardButtons shownButtons) {
        QTest::newRow(name) << int(icon) << int(buttons) << int(press) << int(answer)
                            << int(shownIcon) << int(shownButtons.toInt());
    };
    row("error", MessageIcon::critical, MessageButtons::ok, QMessageBox::Ok, MessageAnswer::ok,
        QMessageBox::Critical, QMessageBox::Ok);
    row("notice", MessageIcon::information, MessageButtons::ok, QMessageBox::Ok, MessageAnswer::ok,
        QMessageBox::Information, QMessageBox::Ok);
    row("question, yes", MessageIcon::none, MessageButtons::yesNo, QMessageBox::Yes,
        MessageAnswer::yes, QMessageBox::NoIcon, QMessageBox::Yes | QMessageBox::No);
    row("question, no", MessageIcon::none, MessageButtons::yesNo, QMessageBox::No,
        MessageAnswer::no, QMessageBox::NoIcon, QMessageBox::Yes | QMessageBox::No);
}

// Runs one ShowMessage call per row, with a handler that presses the row's button, then compares
// both the returned answer and the recorded box.
void QtPromptsTest::messagesShowTheirIconButtonsAndLines() {
    QFETCH(int, icon);
    QFETCH(int, buttons);
    QFETCH(int, press);
    QFETCH(int, answer);
    QFETCH(int, shownIcon);
    QFETCH(int, shownButtons);
    QtPrompts prompts;
    SeenMessage seen;
    // The poll timer fires inside the box's own event loop, so the box is answered while
    // ShowMessage is still waiting.
    ModalAnswers answers({Press(QMessageBox::StandardButton(press), &seen)});
    MessageAnswer given =
        prompts.ShowMessage("Script error, execution halted.\rLine  3\r\r<b>not bold</b>",
                            "Script Error", MessageIcon(icon), MessageButtons(buttons));
    QCOMPARE(answers.answered(), 1);
    QCOMPARE(answers.unexpected(), 0);
    QCOMPARE(int(given), answer);
    // Each \r of the message has become \n, so "halted.\rLine  3\r\r" reads "halted.\nLine
    // 3\n\n". The double space and the <b> tags arrive unchanged.
    QCOMPARE(seen.text, QString("Script error, execution halted.\nLine  3\n\n<b>not bold</b>"));
    QCOMPARE(seen.title, QString("Script Error"));
    QCOMPARE(int(seen.icon), shownIcon);
    QCOMPARE(int(seen.buttons.toInt()), shownButtons);
}

// The same gesture means different things by button set: Escape or closing gives cancel for a
// Yes/No question but ok for a notice, which has no other answer. Enter on a question gives no, so
// a hasty key press does not agree to it.
void QtPromptsTest::aQuestionTakesNoFromEnterAndIsCancelledByEscapeOrClosing_data() {
    QTest::addColumn<int>("buttons");
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<int>("answer");
    QTest::newRow("question, Enter")
        << int(MessageButtons::yesNo) << "Enter" << int(MessageAnswer::no);
    QTest::newRow("question, Escape")
        << int(MessageButtons::yesNo) << "Escape" << int(MessageAnswer::cancel);
    QTest::newRow("question, close box")
        << int(MessageButtons::yesNo) << "close" << int(MessageAnswer::cancel);
    QTest::newRow("notice, Escape")
        << int(MessageButtons::ok) << "Escape" << int(MessageAnswer::ok);
    QTest::newRow("notice, close box")
        << int(MessageButtons::ok) << "close" << int(MessageAnswer::ok);
}

void QtPromptsTest::aQuestionTakesNoFromEnterAndIsCancelledByEscapeOrClosing() {
    QFETCH(int, buttons);
    QFETCH(QString, gesture);
    QFETCH(int, answer);
    QtPrompts prompts;
    QStringList shownButtons;
    // The lambda captures the test's locals by reference; that holds because it runs during
    // ShowMessage, while they are still in scope.
    ModalAnswers answers({[&](QWidget* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        if (box == nullptr) {
            return;
        }
        for (QAbstractButton* button : box->findChildren<QAbstractButton*>()) {
            // Buttons hidden inside the box are skipped, so the list holds just what a user could
            // click. The '&' that marks a keyboard shortcut is dropped to compare the plain words.
            if (button->isVisibleTo(box)) {
                shownButtons << button->text().remove(u'&');
            }
        }
        if (gesture == "close") {
            box->close();
        } else {
            // The key goes to the box itself and not to a chosen button, so the box's default and
            // escape handling decides the answer. Every gesture other than "close" and "Enter" is
            // sent as Escape.
            QTest::keyClick(box, gesture == "Enter" ? Qt::Key_Return : Qt::Key_Escape);
        }
    }});
    MessageAnswer given = prompts.ShowMessage("Do you want to clean out the header also?", "Clean?",
                                              MessageIcon::none, MessageButtons(buttons));
    QCOMPARE(answers.answered(), 1);
    QCOMPARE(answers.unexpected(), 0);
    QCOMPARE(int(given), answer);
    // Button order may differ with the platform's style, so both sides are compared in sorted
    // order: "No", then "Yes".
    shownButtons.sort();
    const QStringList expected = MessageButtons(buttons) == MessageButtons::yesNo
                                     ? QStringList{"No", "Yes"}
                                     : QStringList{"OK"};
    QCOMPARE(shownButtons, expected);
}

void QtPromptsTest::theTitleFieldShowsAFullTitleAtAnyFontSize_data() {
    QTest::addColumn<double>("points");
    QTest::newRow("9 pt") << 9.0;
    QTest::newRow("14 pt") << 14.0;
    QTest::newRow("24 pt") << 24.0;
}

// Sets the application font before the dialog is built, so its layout is made for that size, then
// measures the open field against the width of a long title in the field's own font.
void QtPromptsTest::theTitleFieldShowsAFullTitleAtAnyFontSize() {
    QFETCH(double, points);
    const QFont before = QApplication::font();
    QFont font = before;
    font.setPointSizeF(points);
    QApplication::setFont(font);
    const QString title = "Legend of the Crystal Castle (USA) (Rev 1)";
    // Both widths start at 0, and the check asks for strictly more, so it fails if the handler
    // never got to measure.
    int fieldWidth = 0;
    int textWidth = 0;
    ModalAnswers answers({[&](QWidget* dialog) {
        auto* field = dialog->findChild<QLineEdit*>();
        if (field == nullptr) {
            return;
        }
        // Only the width left between the text margins counts as room for the title.
        QMargins margins = field->textMargins();
        fieldWidth = field->width() - margins.left() - margins.right();
        textWidth = QFontMetrics(field->font()).horizontalAdvance(title);
        qobject_cast<QDialog*>(dialog)->accept();
    }});
    QtPrompts prompts;
    prompts.AskText("Enter the game's title", "Title", title.toStdString());
    // The font is put back before the checks, as a failing check returns at once and would leave
    // the large font to the tests that follow.
    QApplication::setFont(before);
    QCOMPARE(answers.answered(), 1);
    QVERIFY2(fieldWidth > textWidth,
             qPrintable(QString("field %1 px, title %2 px").arg(fieldWidth).arg(textWidth)));
}

void QtPromptsTest::askTextGivesTheConfirmedTextOrNothing_data() {
    QTest::addColumn<QString>("typed");  // null: keep the proposal
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QString>("answer");
    QTest::newRow("proposal confirmed") << QString() << true << "Zelda";
    QTest::newRow("new title confirmed") << "The Legend of Zelda" << true << "The Legend of Zelda";
    // An empty string is not a null one, so the handler does clear the field here. The answer is
    // the same empty string as for a cancelled dialog: a caller cannot tell the two apart.
    QTest::newRow("emptied and confirmed") << "" << true << "";
    // The text is typed before the dialog is cancelled, to show that typed text is dropped too.
    QTest::newRow("cancelled") << "Ignored" << false << "";
}

// Reads the label, title and proposal from the open dialog, applies the row's typing and closing,
// and compares the string that AskText hands back.
void QtPromptsTest::askTextGivesTheConfirmedTextOrNothing() {
    QFETCH(QString, typed);
    QFETCH(bool, confirm);
    QFETCH(QString, answer);
    QtPrompts prompts;
    QString label, title, proposed;
    ModalAnswers answers({[&](QWidget* dialog) {
        auto* input = qobject_cast<QInputDialog*>(dialog);
        if (input == nullptr) {
            return;
        }
        label = input->labelText();
        title = input->windowTitle();
        // Must be read before setTextValue, or it would report the typed text and not the
        // proposal.
        proposed = input->textValue();
        // isNull and not isEmpty: the row that empties the field must reach setTextValue.
        if (!typed.isNull()) {
            input->setTextValue(typed);
        }
        confirm ? input->accept() : input->reject();
    }});
    std::string given = prompts.AskText("Enter the game title: ", "Title", "Zelda");
    QCOMPARE(answers.answered(), 1);
    QCOMPARE(answers.unexpected(), 0);
    QCOMPARE(QString::fromStdString(given), answer);
    QCOMPARE(label, QString("Enter the game title: "));
    QCOMPARE(title, QString("Title"));
    QCOMPARE(proposed, QString("Zelda"));
}

// Asks three times through one QtPrompts and cancels each time, so the second chooser shows what
// is carried over from the first, and the third that a new filter replaces it.
void QtPromptsTest::oneChooserKeepsTheLastFilterAndListsByTheInitialPattern() {
    QtPrompts prompts;
    SeenChooser first, second, third;
    ModalAnswers answers({Choose("", &first), Choose("", &second), Choose("", &third)});
    // A cancelled chooser gives back its third argument unchanged, so the caller sees "*.crs"
    // rather than an empty string.
    QCOMPARE(prompts.ChooseFile(ChooserMode::open, "Corvalen Script", "*.crs"), "*.crs");
    QCOMPARE(prompts.ChooseFile(ChooserMode::save, "", "Zelda.txt"), "Zelda.txt");
    QCOMPARE(prompts.ChooseFile(ChooserMode::open, "iNES Format Files", "*.nes"), "*.nes");
    QCOMPARE(answers.answered(), 3);
    QCOMPARE(answers.unexpected(), 0);

    QCOMPARE(first.objectName, QString("CommonDialog1"));
    QCOMPARE(first.filters, QStringList("Corvalen Script (*.crs)"));
    // A pattern with a wildcard is not put into the name field; a plain name such as "Zelda.txt"
    // below is.
    QCOMPARE(first.fileName, QString());
    QCOMPARE(first.acceptMode, QFileDialog::AcceptOpen);
    QCOMPARE(first.fileMode, QFileDialog::ExistingFile);
    // No filter of its own: the last one stays, listing what the name allows.
    QCOMPARE(second.filters, QStringList("Corvalen Script (*)"));
    QCOMPARE(second.fileName, QString("Zelda.txt"));
    QCOMPARE(second.acceptMode, QFileDialog::AcceptSave);
    // The chooser itself does not ask before overwriting.
    QVERIFY(!second.confirmsOverwrite);
    QCOMPARE(third.filters, QStringList("iNES Format Files (*.nes)"));
    QCOMPARE(third.fileName, QString());
    // Each chooser is gone once it has answered, with its completion list.
    QVERIFY(first.chooser.isNull() && second.chooser.isNull() && third.chooser.isNull());
    QCOMPARE(VisibleWindows(), QStringList());
}

// Load and Run Script each open where the last file of their kind was
// chosen, in this run or an earlier one while the folder is there; an
// infosheet is proposed beside its ROM.
void QtPromptsTest::choosersOpenInTheFolderOfTheirKindOfFile() {
    testing::ConfigHome config;
    QTemporaryDir roms;
    // Held by pointer so that the folder can be deleted halfway through the test, which stands for
    // a remembered folder that is gone in a later run.
    auto scripts = std::make_unique<QTemporaryDir>();
    QString rom = roms.filePath("game.nes");
    QString script = scripts->filePath("edit.crs");
    // The length 8 is given because the literal contains a NUL, where a plain C string would end.
    // Eight more zero bytes fill up the 16-byte iNES header.
    WriteBytes(rom, std::string("NES\x1a\x02\x01\x41\x00", 8) + std::string(8, '\0'));
    WriteBytes(script, "SET PRG 2\r\n");
    QtPrompts prompts;
    std::string beside;
    // The callback reads `beside` through a reference, so the assignments further down change what
    // the next chooser is told without setting the callback again.
    prompts.SetSaveBeside([&beside] { return beside; });
    QStringList folders;
    // Wraps Choose to note the folder the chooser opened in before it is answered. The local
    // record is thrown away; it is enough that it lives through the immediate call.
    auto noteFolder = [&folders](const QString& answer) {
        return [&folders, answer](QWidget* dialog) {
            if (auto* chooser = qobject_cast<QFileDialog*>(dialog)) {
                folders << chooser->directory().absolutePath();
                SeenChooser seen;
                Choose(answer, &seen)(dialog);
            }
        };
    };
    // Six handlers for the six ChooseFile calls below, in the same order: two that pick a file,
    // then four that cancel.
    auto answers = std::make_unique<ModalAnswers>(
        std::deque<ModalAnswers::Handler>{noteFolder(rom), noteFolder(script), noteFolder(""),
                                          noteFolder(""), noteFolder(""), noteFolder("")});
    QCOMPARE(prompts.ChooseFile(ChooserMode::open, "iNES Format Files", "*.nes"), Path(rom));
    QCOMPARE(prompts.ChooseFile(ChooserMode::open, "Corvalen Script", "*.crs"), Path(script));
    QCOMPARE(prompts.ChooseFile(ChooserMode::open, "iNES Format Files", "*.nes"), "*.nes");
    QCOMPARE(prompts.ChooseFile(ChooserMode::open, "Corvalen Script", "*.crs"), "*.crs");
    // From here a save chooser is told of the ROM's path and must open in that folder, although
    // the script folder was the last one used.
    beside = Path(rom);
    QCOMPARE(prompts.ChooseFile(ChooserMode::save, "", "game.txt"), "game.txt");
    beside = "";
    QCOMPARE(prompts.ChooseFile(ChooserMode::save, "", "game.txt"), "game.txt");
    QCOMPARE(answers->answered(), 6);
    QCOMPARE(answers->unexpected(), 0);
    // Must go before `again` is created: its timer would still be polling with no handlers left,
    // and would reject the dialogs meant for the new answers.
    answers.reset();
    QString working = QDir::currentPath();
    const QString romFolder = QDir(roms.path()).absolutePath();
    // In order: nothing remembered for either kind, so the working folder twice; then each kind's
    // own folder; then the ROM's folder for the save beside it; and the working folder again once
    // there is no file to save beside.
    QCOMPARE(folders, QStringList({working, working, romFolder,
                                   QDir(scripts->path()).absolutePath(), romFolder, working}));

    folders.clear();
    scripts.reset();
    // A second QtPrompts stands for a later run. The ROM folder still exists and is used, so it
    // was remembered outside the first object; the script folder was deleted above, so that
    // chooser falls back to the working folder.
    QtPrompts next;
    ModalAnswers again({noteFolder(""), noteFolder("")});
    QCOMPARE(next.ChooseFile(ChooserMode::open, "iNES Format Files", "*.nes"), "*.nes");
    QCOMPARE(next.ChooseFile(ChooserMode::open, "Corvalen Script", "*.crs"), "*.crs");
    QCOMPARE(again.answered(), 2);
    QCOMPARE(folders, QStringList({romFolder, working}));
}

// The name "sheet [!].txt" contains characters that mean something in a file pattern; it must come
// back as a plain name, both from an open and from a save.
void QtPromptsTest::aChosenFileComesBackWithItsFullPath() {
    QTemporaryDir dir;
    QString existing = dir.filePath("sheet [!].txt");
    WriteBytes(existing, "old");
    QtPrompts prompts;
    SeenChooser open, save;
    ModalAnswers answers({Choose(existing, &open), Choose(existing, &save)});
    QCOMPARE(prompts.ChooseFile(ChooserMode::open, "", "*.txt"), Path(existing));
    // Saving over an existing file asks nothing more.
    QCOMPARE(prompts.ChooseFile(ChooserMode::save, "", "sheet [!].txt"), Path(existing));
    QCOMPARE(answers.answered(), 2);
    QCOMPARE(answers.unexpected(), 0);
    // With no description and no earlier filter to keep, the pattern alone is the filter.
    QCOMPARE(open.filters, QStringList("*.txt"));
}

// Each column of the listing within the view and at least as wide as its
// title, the room left to the names, the chooser on the screen, at the usual
// font and a larger one.
void QtPromptsTest::theChooserShowsEveryColumnWholeAtAnyFontSize() {
    const QFont usual = QApplication::font();
    // Each pass scales from `usual`, not from the font of the pass before, so the sizes are
    // exactly 1 and 1.25 times the usual one.
    for (double factor : {1.0, 1.25}) {
        QFont font = usual;
        font.setPointSizeF(usual.pointSizeF() * factor);
        QApplication::setFont(font);
        // Collects every fault found, so one failure message names all the columns concerned.
        QStringList cut;
        QRect frame, screen;
        ModalAnswers answers({[&cut, &frame, &screen](QWidget* dialog) {
            auto* list = dialog->findChild<QTreeView*>("treeView");
            QHeaderView* header = list->header();
            QFontMetrics metrics(header->font());
            for (int column = 0; column < header->count(); ++column) {
                QString title = header->model()->headerData(column, Qt::Horizontal).toString();
                // Two ways to be cut: the column's right edge lies beyond the viewport, or the
                // column is narrower than its title. With a viewport of 600, a column at 520 that
                // is 100 wide ends at 620 and is reported.
                if (header->sectionViewportPosition(column) + header->sectionSize(column) >
                        list->viewport()->width() ||
                    header->sectionSize(column) < metrics.horizontalAdvance(title)) {
                    cut << title;
                }
            }
            // The room the columns leave goes to the names, not beyond the last column.
            int last = header->count() - 1;
            // A date as the list shows it is a few characters longer than the title.
            int lastNeeds = header->sectionSizeHint(last) + 6 * metrics.averageCharWidth();
            // For example, a size hint of 80 and an average character of 7 allow 80 + 6 * 7 = 122
            // pixels; a last column of 300 would be reported as holding room that belongs to the
            // names.
            if (header->sectionSize(last) > lastNeeds) {
                cut << QString("room after the last column: %1 px for %2")
                           .arg(header->sectionSize(last))
                           .arg(lastNeeds);
            }
            // Measured while the chooser is open. The frame includes the window's borders and
            // title bar, and the available geometry leaves out panels and docks, so the whole
            // window must fit the usable area.
            frame = dialog->frameGeometry();
            screen = dialog->screen()->availableGeometry();
            static_cast<QDialog*>(dialog)->reject();
        }});
        QtPrompts prompts;
        prompts.ChooseFile(ChooserMode::open, "iNES Format Files", "*.nes");
        QApplication::setFont(usual);
        QCOMPARE(answers.answered(), 1);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(", ")));
        QVERIFY2(screen.contains(frame), qPrintable(QString("%1x%2 on %3x%4")
                                                        .arg(frame.width())
                                                        .arg(frame.height())
                                                        .arg(screen.width())
                                                        .arg(screen.height())));
    }
}

void QtPromptsTest::aMissingMapperTableIsReportedBeforeTheWindowExists() {
    QTemporaryDir dir;
    SeenMessage seen;
    // Stays -1 if the handler never runs, which keeps "no box appeared" apart from "a box appeared
    // with no main window", the 0 that is expected.
    int windowsWhileShown = -1;
    ModalAnswers answers({[&](QWidget* dialog) {
        windowsWhileShown = 0;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            // Adds 1 for each MainForm among the top-level widgets, shown or hidden, so a form
            // that is built but not yet visible counts too.
            windowsWhileShown += qobject_cast<MainForm*>(top) != nullptr;
        }
        Press(QMessageBox::Ok, &seen)(dialog);
    }});
    // The constructor itself opens the box and waits for it, so the answers have to be in place
    // before this line. The temporary folder is empty, so the table cannot be found.
    Program program(Path(dir.filePath("mappers.dat")));
    QCOMPARE(answers.answered(), 1);
    QCOMPARE(answers.unexpected(), 0);
    QCOMPARE(windowsWhileShown, 0);
    // The message names the file alone, without the folder that was passed in.
    QCOMPARE(seen.text, QString("mappers.dat not found"));
    QCOMPARE(seen.title, QString("Error"));
    QCOMPARE(seen.icon, QMessageBox::Critical);
    QCOMPARE(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // It carries the program's icon, though no window is there yet to lend it one.
    QCOMPARE(seen.windowIconSizes, QList<QSize>{QSize(32, 32)});

    // Constructing Program does not show the form; the tests that need it on screen call show()
    // themselves.
    QVERIFY(!program.form.isVisible());
    auto* mapname = program.form.findChild<QLineEdit*>("mapname");
    QCOMPARE(mapname->text(), QString("No Mapper"));
    // The key is sent straight to the field, so this works on the hidden form. With no table
    // loaded, typing a mapper number changes the name from "No Mapper" to "unknown".
    QTest::keyClick(program.form.findChild<QLineEdit*>("mapper"), Qt::Key_4);
    QCOMPARE(mapname->text(), QString("unknown"));
}

void QtPromptsTest::loadAndSaveThroughTheRealDialogs() {
    QTemporaryDir dir;
    QString rom = dir.filePath("game.nes");
    // After the 16-byte header come 0xA000 = 40960 bytes: two PRG banks of 16 KiB and one CHR bank
    // of 8 KiB, as the header's counts 2 and 1 say in the iNES format.
    WriteBytes(rom, std::string("NES\x1a\x02\x01\x41\x00", 8) + std::string(8 + 0xA000, '\0'));
    Program program;
    program.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&program.form));
    SeenChooser chooser;
    SeenMessage clean, saved;
    // The order of the handlers is the order of the dialogs: the chooser from Load, then the
    // question and the notice, both from Save.
    ModalAnswers answers(
        {Choose(rom, &chooser), Press(QMessageBox::No, &clean), Press(QMessageBox::Ok, &saved)});
    // trigger() returns only after the command has run and its dialogs are closed, so the fields
    // can be checked on the next lines.
    program.form.findChild<QAction*>("MenuFileLoad")->trigger();
    QCOMPARE(chooser.filters, QStringList("iNES Format Files (*.nes)"));
    QCOMPARE(chooser.parent, &program.form);
    // In the iNES format the mapper's low four bits are the high half of byte 6 and its high four
    // bits come from byte 7: 0x41 and 0x00 give 4.
    QCOMPARE(program.form.findChild<QLineEdit*>("mapper")->text(), QString("4"));
    QCOMPARE(program.form.findChild<QLineEdit*>("prg")->text(), QString("2"));

    // Backspace removes the loaded "1" first; without it the 3 would be added to that digit.
    QTest::keyClick(program.form.findChild<QLineEdit*>("chrs"), Qt::Key_Backspace);
    QTest::keyClick(program.form.findChild<QLineEdit*>("chrs"), Qt::Key_3);
    program.form.findChild<QAction*>("mnuSave")->trigger();
    QCOMPARE(answers.answered(), 3);
    QCOMPARE(answers.unexpected(), 0);
    QCOMPARE(clean.title, QString("Clean?"));
    QCOMPARE(clean.icon, QMessageBox::NoIcon);
    QCOMPARE(saved.text, QString("NES Header Changed"));
    QCOMPARE(saved.icon, QMessageBox::Information);
    QFile file(rom);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Read back from disk: only the sixth byte differs from what was written above, 0x01 having
    // become 0x03.
    QCOMPARE(file.read(8), QByteArray("NES\x1a\x02\x03\x41\x00", 8));
    // A successful save empties the fields.
    QCOMPARE(program.form.findChild<QLineEdit*>("mapper")->text(), QString());
}

void QtPromptsTest::aFileThatCannotBeWrittenShowsOneErrorBox() {
    QTemporaryDir dir;
    QString rom = dir.filePath("game.nes");
    WriteBytes(rom, std::string("NES\x1a\x02\x01\x41\x00", 8) + std::string(8, '\0'));
    Program program;
    program.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&program.form));
    SeenChooser chooser;
    SeenMessage error;
    ModalAnswers answers({Choose(rom, &chooser), Press(QMessageBox::Ok, &error)});
    program.form.findChild<QAction*>("MenuFileLoad")->trigger();
    // The file turns into a folder before the clean.
    QVERIFY(QFile::remove(rom));
    QVERIFY(QDir().mkdir(rom));
    program.form.findChild<QAction*>("mnuCLeanHeader")->trigger();
    QCOMPARE(answers.answered(), 2);
    QCOMPARE(answers.unexpected(), 0);
    QCOMPARE(error.title, QString("Error"));
    QCOMPARE(error.icon, QMessageBox::Critical);
    QCOMPARE(error.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // Compares up to the colon only; the rest of the message is left open.
    QVERIFY2(error.text.startsWith("The ROM file \"" + rom + "\" could not be written: "),
             qPrintable(error.text));
    // After a failed write the loaded header stays in the fields and the window stays open, unlike
    // after a successful save.
    QCOMPARE(program.form.findChild<QLineEdit*>("mapper")->text(), QString("4"));
    QVERIFY(program.form.isVisible());
}

// Wherever the chooser was last, the sheet for roms/game.nes goes beside it.
void QtPromptsTest::anInfosheetIsProposedBesideItsRom() {
    QTemporaryDir roms, scripts;
    QString rom = roms.filePath("game.nes");
    WriteBytes(rom, std::string("NES\x1a\x02\x01\x41\x00", 8) + std::string(8, '\0'));
    QString script = scripts.filePath("nothing.crs");
    WriteBytes(script, "");
    Program program;
    SeenChooser load, run, sheet;
    QString sheetFolder;
    // Four dialogs in order: the ROM, the script, the sheet's title, accepted as proposed, and the
    // sheet's own chooser. Running the script after the load makes the script folder the last one
    // visited, so a chooser that simply reopened there would fail the test.
    ModalAnswers answers({Choose(rom, &load), Choose(script, &run),
                          [](QWidget* dialog) {
                              if (auto* title = qobject_cast<QInputDialog*>(dialog)) {
                                  title->accept();
                              }
                          },
                          [&](QWidget* dialog) {
                              // The folder is read before Choose cancels the dialog; SeenChooser
                              // has no field for it.
                              if (auto* chooser = qobject_cast<QFileDialog*>(dialog)) {
                                  sheetFolder = chooser->directory().absolutePath();
                              }
                              Choose("", &sheet)(dialog);
                          }});
    program.form.findChild<QAction*>("MenuFileLoad")->trigger();
    program.form.findChild<QAction*>("mnuRunScript")->trigger();
    program.form.findChild<QAction*>("mnuCreateInfosheet")->trigger();
    QCOMPARE(answers.answered(), 4);
    QCOMPARE(answers.unexpected(), 0);
    QCOMPARE(sheetFolder, QDir(roms.path()).absolutePath());
    // The proposed name is the ROM's with its extension changed: game.nes gives game.txt.
    QCOMPARE(sheet.fileName, QString("game.txt"));
    QCOMPARE(sheet.acceptMode, QFileDialog::AcceptSave);
}

// One click in the sheet's chooser must not pick a ROM: it lists text files
// (and folders), after a Load or a Run Script too, whose filters it does not take.
void QtPromptsTest::theInfosheetChooserListsTextFilesAndNotTheRoms() {
    QTemporaryDir roms;
    QString rom = roms.filePath("game.nes");
    WriteBytes(rom, std::string("NES\x1a\x02\x01\x41\x00", 8) + std::string(8, '\0'));
    // The upper-case extension makes sure that a ROM is left out however its name is spelled.
    WriteBytes(roms.filePath("broken.NES"), std::string("XES\x1a\x02\x01\x41\x00", 8));
    WriteBytes(roms.filePath("older sheet.txt"), "GAME\r\n");
    WriteBytes(roms.filePath("edit.crs"), "");
    QVERIFY(QDir(roms.path()).mkdir("more"));
    Program program;
    SeenChooser load, run, sheet;
    QStringList listed;
    // Stays false when the handler never finds the list, so the test cannot pass on a listing that
    // was not read.
    bool listedInTime = false;
    ModalAnswers answers(
        {Choose(rom, &load), Choose(roms.filePath("edit.crs"), &run),
         [](QWidget* dialog) {
             if (auto* title = qobject_cast<QInputDialog*>(dialog)) {
                 title->accept();
             }
         },
         [&](QWidget* dialog) {
             auto* chooser = qobject_cast<QFileDialog*>(dialog);
             auto* list = chooser != nullptr ? chooser->findChild<QTreeView*>("treeView") : nullptr;
             if (list != nullptr) {
                 // The listing fills in the background.
                 auto names = [list] {
                     QStringList shown;
                     // The root index is the folder on show; its child rows are the entries left
                     // after filtering, with the name in column 0.
                     QModelIndex root = list->rootIndex();
                     for (int row = 0; row < list->model()->rowCount(root); ++row) {
                         shown << list->model()->index(row, 0, root).data().toString();
                     }
                     shown.sort();
                     return shown;
                 };
                 // Waiting this way keeps events running, so the listing can fill while the
                 // handler is still active. It ends at two rows, the number expected, or after
                 // five seconds.
                 listedInTime = QTest::qWaitFor([&] { return names().size() >= 2; }, 5000);
                 listed = names();
             }
             Choose("", &sheet)(dialog);
         }});
    program.form.findChild<QAction*>("MenuFileLoad")->trigger();
    program.form.findChild<QAction*>("mnuRunScript")->trigger();
    program.form.findChild<QAction*>("mnuCreateInfosheet")->trigger();
    QCOMPARE(answers.answered(), 4);
    QCOMPARE(answers.unexpected(), 0);
    QCOMPARE(sheet.filters, QStringList("Text files (*.txt)"));
    QCOMPARE(sheet.fileName, QString("game.txt"));
    QVERIFY(listedInTime);
    // Of the five entries in the folder only the subfolder and the text file remain. The names
    // were sorted, so the view's own order does not matter.
    QCOMPARE(listed, QStringList({"more", "older sheet.txt"}));
}

}  // namespace ombrix

OMBRIX_WINDOW_TEST_MAIN(ombrix::QtPromptsTest)
#include "qt_prompts_test.moc"
