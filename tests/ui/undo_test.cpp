// Edit, Undo and Redo: every command that writes a ROM leaves an undo script
// in the state folder first, and the window takes it back byte for byte.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "script/workspace.h"
#include "tests/support/gamedb_fixture.h"
#include "tests/support/scripted_prompts.h"
#include "tests/ui/modal_answers.h"
#include "tests/ui/window_test_main.h"
#include "ui/check_table_model.h"
#include "ui/collection_window.h"
#include "ui/main_form.h"
#include "ui/status_line.h"

namespace ombrix {
namespace {

using testing::ModalAnswers;
using testing::ScriptedPrompts;

struct Window {
    ScriptedPrompts prompts;
    Workspace workspace{prompts};
    MainForm form{workspace};

    template <typename T = QWidget>
    T* Find(const char* name) {
        T* found = form.findChild<T*>(QString::fromLatin1(name));
        if (found == nullptr) {
            qWarning("no control %s", name);
        }
        return found;
    }
    QAction* Item(const char* name) { return Find<QAction>(name); }
    void Choose(const char* item) { Item(item)->trigger(); }
    QString Event() { return Find<StatusLine>("statusLine")->Text(StatusLine::Part::event); }
    // Types `text` over the field's, as a user does.
    void Type(const char* field, const char* text) {
        QLineEdit* edit = Find<QLineEdit>(field);
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    void Load(const QString& path) {
        prompts.fileAnswers = {QFile::encodeName(path).toStdString()};
        Choose("MenuFileLoad");
    }
};

std::string FileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return "<unreadable>";
    }
    return file.readAll().toStdString();
}

void WriteBytes(const QString& path, const std::string& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes.data(), static_cast<qint64>(bytes.size())),
             static_cast<qint64>(bytes.size()));
}

std::string Path(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// Points an environment variable at a folder of the test's own while it lives.
class FolderVariable {
  public:
    FolderVariable(const char* name, const QString& value)
        : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name)) {
        qputenv(name_, QFile::encodeName(value));
    }
    ~FolderVariable() {
        if (had_) {
            qputenv(name_, old_);
        } else {
            qunsetenv(name_);
        }
    }
    FolderVariable(const FolderVariable&) = delete;
    FolderVariable& operator=(const FolderVariable&) = delete;

  private:
    const char* name_;
    QByteArray old_;
    bool had_;
};

// The state folder and a database the window finds, both the test's own.
struct Homes {
    QTemporaryDir dir;
    FolderVariable state{"XDG_STATE_HOME", dir.filePath("state")};
    FolderVariable data{"XDG_DATA_HOME", dir.filePath("data")};

    Homes() {
        QDir(dir.path()).mkpath("data/corvalen-ombrix");
        QFile::copy(QString::fromStdString(testing::GameDatabaseFixturePath()),
                    dir.filePath("data/corvalen-ombrix/nes20db.xml"));
    }
    QString StateFolder() const { return dir.filePath("state/corvalen-ombrix"); }
    QStringList Undos() const {
        return QDir(StateFolder()).entryList({"*.crs"}, QDir::Files, QDir::Name);
    }
};

// The fixture's game B with junk in bytes 8 to 15, which Clean Header and
// the check's fix take out.
std::string JunkRom() {
    testing::Header junk = testing::InesHeader(8, 16, 1, 1);
    std::copy_n("DiskDude", 8, junk.begin() + 8);
    return testing::RomFile(junk, testing::FixtureRomData('B'));
}

// Answers the review of an undo or redo: notes its text and presses `button`
// ("Undo", "Redo", "Cancel"), or Enter for "".
ModalAnswers::Handler Review(const QString& button, QString* text = nullptr) {
    return [button, text](QWidget* dialog) {
        auto* changes = dialog->findChild<QLabel*>(QStringLiteral("changes"));
        QVERIFY(changes != nullptr);
        if (text != nullptr) {
            *text = changes->text();
        }
        if (button.isEmpty()) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            return;
        }
        for (QAbstractButton* each : dialog->findChildren<QAbstractButton*>()) {
            if (each->text() == button) {
                each->click();
                return;
            }
        }
        QFAIL(qPrintable("no button " + button));
    };
}

// Edit, Undo or Redo with its review answered by `button`.
void TakeBack(Window& w, const char* item, const QString& button, QString* text = nullptr) {
    ModalAnswers answers({Review(button, text)});
    w.Choose(item);
    QVERIFY(answers.allAnswered());
    QCOMPARE(answers.unexpected(), 0);
}

enum class Command { save, cleanHeader, runScript, fixSelected, fixSelectedTrimmed };

}  // namespace

class UndoTest : public QObject {
    Q_OBJECT

  private slots:
    void everyWritingCommandIsUndoneAndRedoneByteForByte_data();
    void everyWritingCommandIsUndoneAndRedoneByteForByte();
    void theReviewSaysWhatComesBackAndEnterCancels();
    void changesAreTakenBackOneAfterAnother();
    void aRomChangedSinceIsKeptAndTheOthersAreUndone();
    void aChangeWhoseUndoCannotBeWrittenDoesNotStart_data();
    void aChangeWhoseUndoCannotBeWrittenDoesNotStart();
    void fixSelectedsRenamesAreTakenBackNamesAndBytes();
    void ctrlZInATextFieldUndoesTypingNotTheSave();
    void ctrlZInACollectionWindowTakesBackItsFix();
    void whatAScriptCannotTakeBackIsSaid();
};

// A change by each command, over two ROMs where it can take two.
struct Changed {
    std::string label;  // as the menu names it
    bool ofForm = false;
};

namespace {

// Makes the change of `command` on a.nes (and b.nes) in `folder`, as a user does.
Changed Change(Window& w, Command command, const QString& folder) {
    const QString a = folder + "/a.nes";
    switch (command) {
        case Command::save:
            w.Load(a);
            w.Type("mapper", "4");
            // Yes to "Clean?", then OK to "Saved!".
            w.prompts.messageAnswers = {MessageAnswer::yes, MessageAnswer::ok};
            w.Choose("mnuSave");
            return {"Save of a.nes", true};
        case Command::cleanHeader:
            w.Load(a);
            w.Choose("mnuCLeanHeader");
            return {"Clean Header of a.nes", true};
        case Command::runScript: {
            const QString script = folder + "/../two.crs";
            WriteBytes(script,
                       "OPEN roms/a.nes\r\nSET MAP 4\r\nSAVE roms/a.nes\r\n"
                       "OPEN roms/b.nes\r\nSET MAP 3\r\nSAVE roms/b.nes\r\n");
            w.prompts.fileAnswers = {Path(script)};
            w.Choose("mnuRunScript");
            return {"Run Script of two.crs", false};
        }
        case Command::fixSelected:
        case Command::fixSelectedTrimmed:
            break;
    }
    CollectionWindow* window = w.form.OpenCollection(Path(folder));
    // b.nes ends with bytes after the game's data, which a trim cuts and its undo keeps.
    window->findChild<QCheckBox*>(QStringLiteral("trim"))
        ->setChecked(command == Command::fixSelectedTrimmed);
    QSignalSpy checked(&window->Work(), &CollectionWork::Finished);
    if (!checked.wait(60000)) {
        return {"the check did not end", false};
    }
    window->findChild<QTableView*>(QStringLiteral("roms"))->selectAll();
    window->SetReview([](const FixReview&) { return true; });
    QSignalSpy fixed(&window->Work(), &CollectionWork::FixFinished);
    window->FixSelected();
    if (!fixed.wait(60000)) {
        return {"the fix did not end", false};
    }
    return {"Fix Selected of 2 ROMs", false};
}

}  // namespace

void UndoTest::everyWritingCommandIsUndoneAndRedoneByteForByte_data() {
    QTest::addColumn<int>("command");
    QTest::newRow("Save") << int(Command::save);
    QTest::newRow("Clean Header") << int(Command::cleanHeader);
    QTest::newRow("Run Script") << int(Command::runScript);
    QTest::newRow("Fix Selected") << int(Command::fixSelected);
    QTest::newRow("Fix Selected with a trim") << int(Command::fixSelectedTrimmed);
}

void UndoTest::everyWritingCommandIsUndoneAndRedoneByteForByte() {
    QFETCH(int, command);
    Homes homes;
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("roms");
    const QString a = dir.filePath("roms/a.nes");
    const QString b = dir.filePath("roms/b.nes");
    const std::map<QString, std::string> before{{a, JunkRom()}, {b, JunkRom() + "tail"}};
    for (const auto& [path, bytes] : before) {
        WriteBytes(path, bytes);
    }
    Window w;
    QVERIFY(!w.Item("mnuUndo")->isEnabled());
    Changed change = Change(w, Command(command), dir.filePath("roms"));
    std::map<QString, std::string> after;
    for (const auto& [path, bytes] : before) {
        after[path] = FileBytes(path);
    }
    QVERIFY(after[a] != before.at(a));
    // Cut only when asked for: the "tail" of b.nes.
    QCOMPARE(after[b].size(),
             before.at(b).size() - (Command(command) == Command::fixSelectedTrimmed ? 4 : 0));
    QCOMPARE(homes.Undos().size(), 1);
    QCOMPARE(w.Item("mnuUndo")->text(), QString::fromStdString("&Undo " + change.label));
    QVERIFY(w.Item("mnuUndo")->isEnabled());
    QVERIFY(!w.Item("mnuRedo")->isEnabled());
    CollectionWindow* window = w.form.findChild<CollectionWindow*>();
    if (window != nullptr) {
        // Its last word names the undo script, where a user finds it.
        QVERIFY2(window->findChild<QLabel*>(QStringLiteral("saved"))
                     ->text()
                     .contains(homes.StateFolder() + "/" + homes.Undos().front()),
                 qPrintable(window->findChild<QLabel*>(QStringLiteral("saved"))->text()));
    }

    TakeBack(w, "mnuUndo", "Undo");
    for (const auto& [path, bytes] : before) {
        QCOMPARE(FileBytes(path), bytes);
    }
    QCOMPARE(w.Item("mnuRedo")->text(), QString::fromStdString("&Redo " + change.label));
    QVERIFY(!w.Item("mnuUndo")->isEnabled());
    // The undo left its own undo: the redo.
    QCOMPARE(homes.Undos().size(), 2);
    if (change.ofForm) {
        // The form shows the header as it is back on disk.
        QCOMPARE(w.Find<QLineEdit>("mapper")->text(), QString("1"));
        QCOMPARE(w.form.windowTitle(), QString("a.nes - Corvalen Ombrix"));
    }
    if (window != nullptr) {
        // The rows follow: the ROMs are checked again and read as before the fix.
        QTRY_VERIFY_WITH_TIMEOUT(
            window->Work().Rows().Rom(0).toFix && window->Work().Rows().Rom(1).toFix, 60000);
    }

    TakeBack(w, "mnuRedo", "Redo");
    for (const auto& [path, bytes] : after) {
        QCOMPARE(FileBytes(path), bytes);
    }
    QCOMPARE(w.Item("mnuUndo")->text(), QString::fromStdString("&Undo " + change.label));
    QCOMPARE(homes.Undos().size(), 3);
    if (window != nullptr) {
        QTRY_VERIFY_WITH_TIMEOUT(
            !window->Work().Rows().Rom(0).toFix && !window->Work().Rows().Rom(1).toFix, 60000);
    }
}

namespace {

// Every file of `folder` by name, with its bytes.
std::map<QString, std::string> Tree(const QString& folder) {
    std::map<QString, std::string> tree;
    for (const QString& name : QDir(folder).entryList(QDir::Files, QDir::Name)) {
        tree[name] = FileBytes(folder + "/" + name);
    }
    return tree;
}

}  // namespace

// A fix that renames as well as writes: its undo gives back the old names
// and the old bytes, and nothing stays under the new names.
void UndoTest::fixSelectedsRenamesAreTakenBackNamesAndBytes() {
    Homes homes;
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("roms");
    const QString roms = dir.filePath("roms");
    WriteBytes(roms + "/a.nes", JunkRom());
    WriteBytes(roms + "/c.nes",
               testing::RomFile(testing::InesHeader(2, 1, 0, 1), testing::FixtureRomData('A')));
    const std::map<QString, std::string> before = Tree(roms);
    Window w;
    CollectionWindow* window = w.form.OpenCollection(Path(roms));
    window->findChild<QCheckBox*>(QStringLiteral("rename"))->setChecked(true);
    QSignalSpy checked(&window->Work(), &CollectionWork::Finished);
    QVERIFY(checked.wait(60000));
    window->findChild<QTableView*>(QStringLiteral("roms"))->selectAll();
    window->SetReview([](const FixReview&) { return true; });
    QSignalSpy fixed(&window->Work(), &CollectionWork::FixFinished);
    window->FixSelected();
    QVERIFY(fixed.wait(60000));
    const std::map<QString, std::string> after = Tree(roms);
    QCOMPARE(QStringList({after.begin()->first, std::next(after.begin())->first}),
             QStringList({"Fixture A - NROM vertical.nes", "Fixture B - MMC3 battery.nes"}));
    QCOMPARE(after.at("Fixture A - NROM vertical.nes"), before.at("c.nes"));
    QVERIFY(after.at("Fixture B - MMC3 battery.nes") != before.at("a.nes"));
    // The rows follow the files to their new names.
    QCOMPARE(window->Work().Rows().FileName(0), QString("Fixture B - MMC3 battery.nes"));

    TakeBack(w, "mnuUndo", "Undo");
    QCOMPARE(Tree(roms), before);
}

void UndoTest::theReviewSaysWhatComesBackAndEnterCancels() {
    Homes homes;
    QTemporaryDir dir;
    const QString rom = dir.filePath("Zelda.nes");
    WriteBytes(rom, JunkRom());
    Window w;
    w.Load(rom);
    w.Choose("mnuCLeanHeader");
    const std::string cleaned = FileBytes(rom);

    QString text;
    TakeBack(w, "mnuUndo", "", &text);
    // The bytes as they are over those put back.
    QCOMPARE(text, QString("Undo Clean Header of Zelda.nes:\n"
                           "   4E 45 53 1A 08 10 11 00 00 00 00 00 00 00 00 00\n"
                           "-> 4E 45 53 1A 08 10 11 00 44 69 73 6B 44 75 64 65"));
    QCOMPARE(FileBytes(rom), cleaned);
    QCOMPARE(w.Event(), QString("Undo cancelled: nothing written"));
    QVERIFY(w.Item("mnuUndo")->isEnabled());

    TakeBack(w, "mnuUndo", "Cancel");
    QCOMPARE(FileBytes(rom), cleaned);
    TakeBack(w, "mnuUndo", "Undo");
    QCOMPARE(FileBytes(rom), JunkRom());
    QCOMPARE(w.Event(),
             QString("Undo of Clean Header of Zelda.nes done; Edit, Redo takes it back"));
}

void UndoTest::changesAreTakenBackOneAfterAnother() {
    Homes homes;
    QTemporaryDir dir;
    const QString rom = dir.filePath("a.nes");
    const std::string first = JunkRom();
    WriteBytes(rom, first);
    Window w;
    w.Load(rom);
    w.Choose("mnuCLeanHeader");
    const std::string cleaned = FileBytes(rom);
    w.Type("mapper", "4");
    w.prompts.messageAnswers = {MessageAnswer::no, MessageAnswer::ok};
    w.Choose("mnuSave");
    const std::string saved = FileBytes(rom);
    w.Load(rom);
    w.Type("mapper", "7");
    w.prompts.messageAnswers = {MessageAnswer::no, MessageAnswer::ok};
    w.Choose("mnuSave");
    const std::string savedAgain = FileBytes(rom);
    QVERIFY(first != cleaned);
    QVERIFY(cleaned != saved);
    QVERIFY(saved != savedAgain);
    // Three undos, most likely within one second, each under a name of its own.
    QCOMPARE(homes.Undos().size(), 3);

    const std::vector<std::string> back{saved, cleaned, first};
    const std::vector<QString> names{"Save of a.nes", "Save of a.nes", "Clean Header of a.nes"};
    for (std::size_t i = 0; i < back.size(); ++i) {
        QCOMPARE(w.Item("mnuUndo")->text(), "&Undo " + names[i]);
        TakeBack(w, "mnuUndo", "Undo");
        QCOMPARE(FileBytes(rom), back[i]);
    }
    QVERIFY(!w.Item("mnuUndo")->isEnabled());
    const std::vector<std::string> forward{cleaned, saved, savedAgain};
    for (const std::string& bytes : forward) {
        TakeBack(w, "mnuRedo", "Redo");
        QCOMPARE(FileBytes(rom), bytes);
    }
    QVERIFY(!w.Item("mnuRedo")->isEnabled());

    // A new change after an undo: what was undone cannot come back over it.
    TakeBack(w, "mnuUndo", "Undo");
    QVERIFY(w.Item("mnuRedo")->isEnabled());
    // A Clean Header of a clean header writes the bytes that are there: nothing to take back.
    const qsizetype undos = homes.Undos().size();
    w.Load(rom);
    w.Choose("mnuCLeanHeader");
    QVERIFY(w.Item("mnuRedo")->isEnabled());
    QCOMPARE(homes.Undos().size(), undos);
    w.Type("mapper", "9");
    w.prompts.messageAnswers = {MessageAnswer::no, MessageAnswer::ok};
    w.Choose("mnuSave");
    QVERIFY(!w.Item("mnuRedo")->isEnabled());
    QCOMPARE(w.Item("mnuUndo")->text(), QString("&Undo Save of a.nes"));
}

void UndoTest::aRomChangedSinceIsKeptAndTheOthersAreUndone() {
    Homes homes;
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("roms");
    const QString a = dir.filePath("roms/a.nes");
    const QString b = dir.filePath("roms/b.nes");
    WriteBytes(a, JunkRom());
    WriteBytes(b, JunkRom());
    Window w;
    Change(w, Command::runScript, dir.filePath("roms"));
    // Another program writes a.nes again.
    std::string other = FileBytes(a);
    other[6] = 0x70;
    WriteBytes(a, other);

    // The review names each ROM, last written first, with what the change wrote over what comes
    // back.
    QString review;
    TakeBack(w, "mnuUndo", "Undo", &review);
    const QStringList paragraphs = review.split("\n\n");
    QCOMPARE(paragraphs.size(), 3);
    QCOMPARE(paragraphs[0], QString("Undo Run Script of two.crs:"));
    const QString junk = "4E 45 53 1A 08 10 11 00 44 69 73 6B 44 75 64 65";
    QVERIFY2(paragraphs[1].startsWith(b + ":\n   4E 45 53 1A 08 10 31 00") &&
                 paragraphs[1].endsWith("\n-> " + junk),
             qPrintable(paragraphs[1]));
    QVERIFY2(paragraphs[2].startsWith(a + ":\n   4E 45 53 1A 08 10 41 00") &&
                 paragraphs[2].endsWith("\n-> " + junk),
             qPrintable(paragraphs[2]));
    QCOMPARE(FileBytes(a), other);
    QCOMPARE(FileBytes(b), JunkRom());
    QCOMPARE(w.Event(), QString("Undo of Run Script of two.crs: 1 ROM is not as the change left it "
                                "and is kept as it is; the others are done"));
    QCOMPARE(w.prompts.calls.back().title, std::string("Undo"));
    QVERIFY2(w.prompts.calls.back().text.find(Path(a) + ": not the ROM this entry was made for") !=
                 std::string::npos,
             w.prompts.calls.back().text.c_str());
    // The redo takes back what was undone, and only that.
    QCOMPARE(w.Item("mnuRedo")->text(), QString("&Redo Run Script of two.crs"));
    TakeBack(w, "mnuRedo", "Redo");
    QCOMPARE(FileBytes(a), other);
    QVERIFY(FileBytes(b) != JunkRom());
}

void UndoTest::aChangeWhoseUndoCannotBeWrittenDoesNotStart_data() {
    QTest::addColumn<int>("command");
    QTest::newRow("Save") << int(Command::save);
    QTest::newRow("Clean Header") << int(Command::cleanHeader);
    QTest::newRow("Run Script") << int(Command::runScript);
    QTest::newRow("Fix Selected") << int(Command::fixSelected);
    QTest::newRow("Fix Selected with a trim") << int(Command::fixSelectedTrimmed);
}

void UndoTest::aChangeWhoseUndoCannotBeWrittenDoesNotStart() {
    QFETCH(int, command);
    Homes homes;
    // A file where the state folder would go: no folder can be made there.
    WriteBytes(homes.dir.filePath("state"), "not a folder");
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("roms");
    const QString a = dir.filePath("roms/a.nes");
    const QString b = dir.filePath("roms/b.nes");
    WriteBytes(a, JunkRom());
    WriteBytes(b, JunkRom());
    Window w;
    Change(w, Command(command), dir.filePath("roms"));
    QCOMPARE(FileBytes(a), JunkRom());
    QCOMPARE(FileBytes(b), JunkRom());
    QVERIFY(!w.Item("mnuUndo")->isEnabled());
    const QString why =
        "its undo could not be written, so nothing was changed: " + homes.StateFolder() +
        ": Not a directory";
    QString said = w.Event();
    if (CollectionWindow* window = w.form.findChild<CollectionWindow*>()) {
        said = window->findChild<QLabel*>(QStringLiteral("saved"))->text();
    }
    QVERIFY2(said.contains(why), qPrintable(said));
}

// A text field keeps undoing what was typed in it; elsewhere the keys take back the Save.
void UndoTest::ctrlZInATextFieldUndoesTypingNotTheSave() {
    Homes homes;
    QTemporaryDir dir;
    const QString rom = dir.filePath("a.nes");
    WriteBytes(rom, JunkRom());
    Window w;
    w.form.show();
    QApplication::setActiveWindow(&w.form);
    QVERIFY(QTest::qWaitForWindowActive(&w.form));
    w.Load(rom);
    w.Type("mapper", "4");
    w.prompts.messageAnswers = {MessageAnswer::no, MessageAnswer::ok};
    w.Choose("mnuSave");
    const std::string saved = FileBytes(rom);
    w.Load(rom);
    QLineEdit* prg = w.Find<QLineEdit>("prg");
    prg->setFocus();
    const QString loaded = prg->text();
    QTest::keyClicks(prg, "9");
    QVERIFY(prg->text() != loaded);
    {
        ModalAnswers answers({});
        QTest::keyClick(prg, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(answers.unexpected(), 0);
    }
    QCOMPARE(prg->text(), loaded);
    QCOMPARE(FileBytes(rom), saved);
    {
        ModalAnswers answers({});
        QTest::keyClick(prg, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(answers.unexpected(), 0);
    }
    QCOMPARE(prg->text(), loaded + "9");

    // A check box types nothing: there the keys are Edit's.
    auto* battery = w.Find<QCheckBox>("bat");
    battery->setFocus();
    {
        ModalAnswers answers({Review("Undo")});
        QTest::keyClick(battery, Qt::Key_Z, Qt::ControlModifier);
        QTRY_VERIFY(answers.allAnswered());
    }
    QCOMPARE(FileBytes(rom), JunkRom());
    // The offscreen platform gives no window back its activation after a dialog.
    QApplication::setActiveWindow(&w.form);
    battery->setFocus();
    {
        ModalAnswers answers({Review("Redo")});
        QTest::keyClick(battery, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_VERIFY(answers.allAnswered());
    }
    QCOMPARE(FileBytes(rom), saved);
}

// Edit's keys reach the collection window, where the fix was made.
void UndoTest::ctrlZInACollectionWindowTakesBackItsFix() {
    Homes homes;
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("roms");
    const QString a = dir.filePath("roms/a.nes");
    const QString b = dir.filePath("roms/b.nes");
    WriteBytes(a, JunkRom());
    WriteBytes(b, JunkRom());
    Window w;
    Change(w, Command::fixSelected, dir.filePath("roms"));
    QVERIFY(FileBytes(a) != JunkRom());
    CollectionWindow* window = w.form.findChild<CollectionWindow*>();
    QVERIFY(window != nullptr);
    window->show();
    QApplication::setActiveWindow(window);
    QVERIFY(QTest::qWaitForWindowActive(window));
    auto* table = window->findChild<QTableView*>(QStringLiteral("roms"));
    table->setFocus();
    {
        ModalAnswers answers({Review("Undo")});
        QTest::keyClick(table, Qt::Key_Z, Qt::ControlModifier);
        QTRY_VERIFY(answers.allAnswered());
    }
    QCOMPARE(FileBytes(a), JunkRom());
    QCOMPARE(FileBytes(b), JunkRom());
}

// A SAVE that makes a file (its name in capitals): no script word removes it, and the window says
// so.
void UndoTest::whatAScriptCannotTakeBackIsSaid() {
    Homes homes;
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("roms");
    WriteBytes(dir.filePath("roms/a.nes"), JunkRom());
    const QString script = dir.filePath("new.crs");
    WriteBytes(script, "OPEN roms/a.nes\r\nSAVE roms/new.nes\r\n");
    Window w;
    w.prompts.fileAnswers = {Path(script)};
    w.Choose("mnuRunScript");
    QVERIFY(QFile::exists(dir.filePath("roms/NEW.NES")));
    QVERIFY(!w.Item("mnuUndo")->isEnabled());
    QVERIFY2(w.Event().contains(". Edit, Undo cannot take this back: " +
                                dir.filePath("roms/NEW.NES") + ": made by entry 2"),
             qPrintable(w.Event()));
}

}  // namespace ombrix

OMBRIX_WINDOW_TEST_MAIN(ombrix::UndoTest)
#include "undo_test.moc"
