// What the File menu keeps and finds for the user: Open Recent, the folders
// the choosers open in from one run to the next, Choose Database, and the
// shortcuts. Each "run" is a window of its own on the same settings.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gamedb/database_location.h"
#include "script/workspace.h"
#include "tests/support/gamedb_fixture.h"
#include "tests/support/scripted_prompts.h"
#include "tests/ui/config_home.h"
#include "tests/ui/modal_answers.h"
#include "tests/ui/window_test_main.h"
#include "ui/check_table_model.h"
#include "ui/collection_window.h"
#include "ui/main_form.h"
#include "ui/remembered.h"
#include "ui/status_line.h"

namespace ombrix {
namespace {

using testing::ChooseFileCall;
using testing::MessageCall;
using testing::PromptCall;
using testing::ScriptedPrompts;

struct Window {
    ScriptedPrompts prompts;
    Workspace workspace{prompts};
    MainForm form{workspace};

    void Choose(const char* item) {
        form.findChild<QAction*>(QString::fromLatin1(item))->trigger();
    }
    QString Event() { return form.findChild<StatusLine*>()->Text(StatusLine::Part::event); }
    QString DatabaseLine() {
        return form.findChild<StatusLine*>()->Text(StatusLine::Part::database);
    }
};

std::string Path(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

void WriteBytes(const QString& path, const std::string& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes.data(), static_cast<qint64>(bytes.size())),
             static_cast<qint64>(bytes.size()));
}

std::string ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : "<unreadable>";
}

// Open Recent as it shows when opened: each item's caption, "(greyed)" after
// those that cannot be chosen.
QStringList RecentItems(MainForm& form) {
    auto* menu = form.findChild<QMenu*>(QStringLiteral("mnuRecent"));
    emit menu->aboutToShow();
    QStringList items;
    for (const QAction* item : menu->actions()) {
        QString caption = item->isSeparator() ? QStringLiteral("-") : item->text();
        items << (item->isEnabled() ? caption : caption + QStringLiteral(" (greyed)"));
    }
    return items;
}

QAction* RecentItem(MainForm& form, int index) {
    auto* menu = form.findChild<QMenu*>(QStringLiteral("mnuRecent"));
    emit menu->aboutToShow();
    return menu->actions().at(index);
}

// The data home, where both programs look first for the database, a folder of
// the test's own with no database in it while this lives.
class DataHome {
  public:
    DataHome() : old_(qgetenv("XDG_DATA_HOME")) {
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir_.path()));
    }
    ~DataHome() { qputenv("XDG_DATA_HOME", old_); }
    DataHome(const DataHome&) = delete;
    DataHome& operator=(const DataHome&) = delete;

    QString Database() const { return dir_.filePath("corvalen-ombrix/nes20db.xml"); }

  private:
    QTemporaryDir dir_;
    QByteArray old_;
};

}  // namespace

class FileMenuTest : public QObject {
    Q_OBJECT

  private slots:
    void theSettingsFileFollowsTheXdgRules();
    void openRecentListsTheRomsLoadedLatestFirstFromRunToRun();
    void checkFolderOpensWhereItWasLastUsed();
    void chooseDatabaseMakesItTheOneBothProgramsFindAndUsesItAtOnce();
    void aFileThatIsNoDatabaseIsRefusedAndNothingChanges();
    void theShortcutsRunTheirItems_data();
    void theShortcutsRunTheirItems();
};

void FileMenuTest::theSettingsFileFollowsTheXdgRules() {
    const QByteArray config = qgetenv("XDG_CONFIG_HOME");
    const QByteArray home = qgetenv("HOME");
    auto back = qScopeGuard([&] {
        qputenv("XDG_CONFIG_HOME", config);
        qputenv("HOME", home);
    });
    qputenv("HOME", "/home/ann");
    const QString own = "/home/ann/.config/corvalen-ombrix/ombrix.conf";
    for (const auto& [value, file] :
         {std::pair<const char*, QString>{"/cfg", "/cfg/corvalen-ombrix/ombrix.conf"},
          {"", own},
          {"relative/cfg", own}}) {
        qputenv("XDG_CONFIG_HOME", value);
        QCOMPARE(remembered::SettingsFile(), file);
    }
}

// Loaded by any way in, named by a path of its own whatever folder the program
// started in, each ROM once; the list outlives the window, keeps the last
// eight, greys what is gone and empties on Clear Recent.
void FileMenuTest::openRecentListsTheRomsLoadedLatestFirstFromRunToRun() {
    testing::ConfigHome config;
    QTemporaryDir dir;
    QStringList roms;
    for (int i = 0; i < 10; ++i) {
        roms << dir.filePath(QStringLiteral("game %1%2.nes").arg(i).arg(i == 9 ? " & co" : ""));
        WriteBytes(roms.back(),
                   testing::RomFile(testing::InesHeader(2, 1, 0, 1), testing::FixtureRomData('A')));
    }
    {
        Window w;
        QCOMPARE(RecentItems(w.form),
                 QStringList({"No ROM loaded yet (greyed)", "-", "&Clear Recent (greyed)"}));
        for (const QString& rom : roms) {
            w.form.Open(Path(rom));
        }
        const QString started = QDir::currentPath();
        auto back = qScopeGuard([&] { QDir::setCurrent(started); });
        QDir::setCurrent(dir.path());
        w.form.Open("game 3.nes");
        // What does not load is not listed.
        w.prompts.messageAnswers = {MessageAnswer::ok};
        w.form.Open(Path(dir.filePath("gone.nes")));
    }
    QVERIFY(QFile::remove(roms[8]));
    Window w;
    // An "&" in a name is shown, not taken for an access key.
    auto entry = [&](int key, int rom) {
        return QStringLiteral("&%1 %2").arg(key).arg(QString(roms[rom]).replace("&", "&&"));
    };
    QCOMPARE(
        RecentItems(w.form),
        QStringList({entry(1, 3), entry(2, 9), entry(3, 8) + " (not found) (greyed)", entry(4, 7),
                     entry(5, 6), entry(6, 5), entry(7, 4), entry(8, 2), "-", "&Clear Recent"}));
    QCOMPARE(RecentItem(w.form, 0)->toolTip(), roms[3]);

    RecentItem(w.form, 1)->trigger();
    QCOMPARE(w.workspace.panel.romPath(), Path(roms[9]));
    QCOMPARE(w.Event(), "Loaded game 9 & co.nes");
    QCOMPARE(RecentItems(w.form).mid(0, 2), QStringList({entry(1, 9), entry(2, 3)}));
    QVERIFY(w.prompts.calls.empty());

    w.form.findChild<QAction*>(QStringLiteral("mnuClearRecent"))->trigger();
    QCOMPARE(RecentItems(w.form),
             QStringList({"No ROM loaded yet (greyed)", "-", "&Clear Recent (greyed)"}));
    Window next;
    QCOMPARE(RecentItems(next.form).size(), 3);
}

// The chooser of Check Folder opens in the folder last checked through it, in
// an earlier run too, while that folder is there.
void FileMenuTest::checkFolderOpensWhereItWasLastUsed() {
    testing::ConfigHome config;
    DataHome home;
    auto roms = std::make_unique<QTemporaryDir>();
    QStringList opened;
    auto choose = [&opened](const QString& folder) {
        return [&opened, folder](QWidget* dialog) {
            auto* chooser = qobject_cast<QFileDialog*>(dialog);
            QVERIFY(chooser != nullptr);
            opened << chooser->directory().absolutePath();
            if (folder.isEmpty()) {
                chooser->reject();
                return;
            }
            chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(folder);
            static_cast<QDialog*>(chooser)->accept();  // as its Choose button does
        };
    };
    const QString folder = QDir(roms->path()).absolutePath();
    {
        Window w;
        testing::ModalAnswers answers({choose(folder), choose("")});
        w.Choose("mnuCheckFolder");
        auto* window = w.form.findChild<CollectionWindow*>();
        QVERIFY(window != nullptr);
        QCOMPARE(window->windowTitle(), QString("Check Folder - Corvalen Ombrix"));
        w.Choose("mnuCheckFolder");
        QCOMPARE(answers.answered(), 2);
        QCOMPARE(answers.unexpected(), 0);
    }
    {
        Window w;
        testing::ModalAnswers answers({choose("")});
        w.Choose("mnuCheckFolder");
        QCOMPARE(answers.answered(), 1);
    }
    roms.reset();
    {
        Window w;
        testing::ModalAnswers answers({choose("")});
        w.Choose("mnuCheckFolder");
        QCOMPARE(answers.answered(), 1);
        QCOMPARE(w.Event(), "No folder chosen: nothing checked");
    }
    const QString working = QDir::currentPath();
    QCOMPARE(opened, QStringList({working, folder, folder, working}));
}

// Chosen from the help of a collection window that found none: the database
// goes where ombrix-run --check looks first, and the form's database line and
// the waiting window's check both use it without a restart.
void FileMenuTest::chooseDatabaseMakesItTheOneBothProgramsFindAndUsesItAtOnce() {
    testing::ConfigHome config;
    DataHome home;
    QTemporaryDir dir;
    const QString rom = dir.filePath("roms/b.nes");
    QVERIFY(QDir(dir.path()).mkpath("roms"));
    WriteBytes(rom,
               testing::RomFile(testing::InesHeader(8, 16, 1, 1), testing::FixtureRomData('B')));
    const QString chosen = dir.filePath("nes20db.xml");
    QVERIFY(QFile::copy(QString::fromStdString(testing::GameDatabaseFixturePath()), chosen));
    Window w;
    w.form.show();
    w.form.Open(Path(rom));
    QCOMPARE(w.DatabaseLine(), QString());
    w.form.Open(Path(dir.filePath("roms")));
    auto* window = w.form.findChild<CollectionWindow*>();
    auto* button = window->findChild<QPushButton*>(QStringLiteral("chooseDatabase"));
    QVERIFY(button->isVisible());

    QSignalSpy finished(&window->Work(), &CollectionWork::Finished);
    w.prompts.fileAnswers = {Path(chosen)};
    w.prompts.messageAnswers = {MessageAnswer::yes};
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(w.prompts.calls.size(), 2u);
    QCOMPARE(w.prompts.calls[0],
             ChooseFileCall(ChooserMode::open, "NES 2.0 XML Database", "*.xml"));
    QCOMPARE(w.prompts.calls[1].title, "Choose Database");
    QCOMPARE(ReadBytes(home.Database()), ReadBytes(chosen));
    QCOMPARE(LocateGameDatabase(std::nullopt), Path(home.Database()));
    QVERIFY2(w.Event().startsWith("Database of ") &&
                 w.Event().endsWith(" games copied to " + home.Database() + ", and in use"),
             qPrintable(w.Event()));
    QTRY_VERIFY(w.DatabaseLine().startsWith("Database: "));
    // It may have finished while the database line came.
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 60000);
    QCOMPARE(window->Roms().rowCount(), 1);
    QVERIFY(!button->isVisible());

    // The same file again, now that it is the one in use: nothing to copy or ask.
    w.prompts.calls.clear();
    w.prompts.fileAnswers = {Path(home.Database())};
    w.Choose("mnuChooseDatabase");
    QCOMPARE(w.prompts.calls.size(), 1u);
    QCOMPARE(w.Event(), "Database " + home.Database() + " is the one in use");
    QTRY_VERIFY(w.DatabaseLine().startsWith("Database: "));
}

void FileMenuTest::aFileThatIsNoDatabaseIsRefusedAndNothingChanges() {
    testing::ConfigHome config;
    DataHome home;
    QTemporaryDir dir;
    const QString page = dir.filePath("nes20db.xml");
    WriteBytes(page, "<html><body>Download</body></html>\n");
    Window w;
    w.prompts.fileAnswers = {Path(page)};
    w.prompts.messageAnswers = {MessageAnswer::ok};
    w.Choose("mnuChooseDatabase");
    QCOMPARE(w.prompts.calls.size(), 2u);
    QCOMPARE(w.prompts.calls[1],
             MessageCall("The file \"" + Path(page) +
                             "\" cannot be the NES 2.0 database: line 1: the root element is "
                             "<html>, not <nes20db>: this is no NES 2.0 database.\rNothing was "
                             "copied.",
                         "Error", MessageIcon::critical, MessageButtons::ok));
    QCOMPARE(w.Event(), "No database chosen: that file is not one");
    QVERIFY(!QFile::exists(home.Database()));
    QCOMPARE(w.DatabaseLine(), QString());
}

void FileMenuTest::theShortcutsRunTheirItems_data() {
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("event");
    QTest::addColumn<bool>("chooser");
    QTest::addColumn<bool>("closed");
    QTest::newRow("Ctrl+O loads") << QKeySequence("Ctrl+O") << "Load cancelled: no ROM chosen"
                                  << true << false;
    QTest::newRow("Ctrl+S saves") << QKeySequence("Ctrl+S") << "No ROM chosen: File, Load first"
                                  << false << false;
    QTest::newRow("Ctrl+Q exits") << QKeySequence("Ctrl+Q") << QString() << false << true;
}

// From the field that has the focus, as a user types them.
void FileMenuTest::theShortcutsRunTheirItems() {
    QFETCH(QKeySequence, keys);
    QFETCH(QString, event);
    QFETCH(bool, chooser);
    QFETCH(bool, closed);
    testing::ConfigHome config;
    Window w;
    w.form.show();
    w.form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w.form));
    const QString before = w.Event();
    QTest::keySequence(QApplication::focusWidget(), keys);
    QCOMPARE(w.form.isVisible(), !closed);
    QCOMPARE(w.Event(), closed ? before : event);
    std::vector<PromptCall> calls;
    if (chooser) {
        calls.push_back(ChooseFileCall(ChooserMode::open, "iNES Format Files", "*.nes"));
    }
    QCOMPARE(w.prompts.calls, calls);
}

}  // namespace ombrix

OMBRIX_WINDOW_TEST_MAIN(ombrix::FileMenuTest)
#include "file_menu_test.moc"
