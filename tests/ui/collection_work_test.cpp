#include "ui/collection_work.h"

#include <sys/stat.h>
#include <time.h>

#include <QCoreApplication>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/gamedb_fixture.h"
#include "tests/support/gated_files.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"
#include "tests/ui/without_undo.h"
#include "ui/check_table_model.h"

// The work driven as the window drives it, but without one: a QCoreApplication
// runs it, so nothing here can make a widget. Each test holds a thread at a
// known file through GatedFiles and looks at the work meanwhile.

namespace ombrix {
namespace {

using testing::FixtureRomData;
using testing::InesHeader;
using testing::RomFile;

// Fixture B with the wrong mapper, mirroring and battery, and what its fix writes.
const std::string differs = RomFile(InesHeader(8, 16, 1, 1), FixtureRomData('B'));
const std::string fixedHeader = std::string("NES\x1a\x08\x10\x42", 7) + std::string(9, '\0');

// `count` ROMs that differ, "0.nes" on.
struct DifferingRoms {
    testing::TempDir dir;
    std::vector<std::string> paths;
    explicit DifferingRoms(int count) {
        for (int i = 0; i < count; ++i) {
            paths.push_back(dir.File(std::to_string(i) + ".nes"));
            testing::WriteFileBytes(paths.back(), differs);
        }
    }
    bool Fixed(std::size_t i) const {
        return testing::ReadFileBytes(paths[i]) == fixedHeader + differs.substr(16);
    }
    bool AsTheyWere(std::size_t i) const { return testing::ReadFileBytes(paths[i]) == differs; }
};

bool CheckToTheEnd(CollectionWork& work, const std::string& folder) {
    QSignalSpy finished(&work, &CollectionWork::Finished);
    work.Check(testing::GameDatabaseFixturePath(), folder);
    return finished.wait(60000);
}

QString FixToTheEnd(CollectionWork& work, std::vector<int> rows) {
    QSignalSpy finished(&work, &CollectionWork::FixFinished);
    work.FixSelected(std::move(rows), false);
    if (finished.isEmpty() && !finished.wait(60000)) {
        return QStringLiteral("(Fix Selected did not finish)");
    }
    return testing::WithoutUndo(finished.at(0).at(0).toString());
}

QStringList Verdicts(const CollectionWork& work) {
    QStringList verdicts;
    for (const CheckedRom& rom : work.Rows().Roms()) {
        verdicts << QString::fromLatin1(VerdictWord(rom.result.verdict));
    }
    return verdicts;
}

// Once the file system's clock has passed the last change of `path`: a
// write then changes its times, which the stamps compare.
bool ClockPassed(const std::string& path) {
    struct stat status {};
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return ::stat(path.c_str(), &status) == 0 &&
           (now.tv_sec > status.st_ctim.tv_sec ||
            (now.tv_sec == status.st_ctim.tv_sec && now.tv_nsec > status.st_ctim.tv_nsec));
}

bool Allows(const CollectionWork& work, bool save, bool fix, bool choices) {
    CollectionWork::Commands allowed = work.Allowed();
    return allowed.saveFixScript == save && allowed.fixSelected == fix &&
           allowed.fixChoices == choices;
}

// Declared after both, so that on a failure too the work's threads end
// before the files they use go.
auto ReleaseThenStop(testing::GatedFiles& files, CollectionWork& work) {
    return qScopeGuard([&files, &work] {
        files.Release();
        work.StopThreads();
    });
}

}  // namespace

class CollectionWorkTest : public QObject {
    Q_OBJECT

  private slots:
    void cancelWhileTheDatabaseIsReadBeginsNoFile();
    void noFixBeginsWhileACheckRuns();
    void noCheckBeginsWhileAFixRuns();
    void aFixWaitsWhileSomethingElseWrites_data();
    void aFixWaitsWhileSomethingElseWrites();
    void rowsOfChangedFilesAreMarkedAndCheckedAgain_data();
    void rowsOfChangedFilesAreMarkedAndCheckedAgain();
    void aFixScriptWhoseFolderIsNotSyncedIsSaidToBeInPlace();
    void aFixWaitsForAComparisonUnderWay_data();
    void aFixWaitsForAComparisonUnderWay();
    void aCancelledFixThatFailedInPartSaysBoth();
};

// Cancelled while it reads the database, the check begins no file: the ROMs
// are held should one be begun, so that the check cannot be through first.
// No row, and the count says the rest are not checked.
void CollectionWorkTest::cancelWhileTheDatabaseIsReadBeginsNoFile() {
    testing::TempDir dir;
    const int count = 6;
    for (int i = 0; i < count; ++i) {
        testing::WriteFileBytes(dir.File(std::to_string(i) + ".nes"), "This is no ROM.\n");
    }
    testing::GatedFiles roms(
        [](const std::string& path) { return std::string_view(path).ends_with(".nes"); });
    testing::GatedFiles files(testing::GameDatabaseFixturePath(), roms);
    std::atomic<bool> handedOver{false};
    roms.ReleaseWhen([&] { return handedOver.load(); });
    auto release = qScopeGuard([&] {
        files.Release();
        roms.Release();
    });
    CollectionWork work;
    work.SetCheckFiles(&files);
    QObject::connect(&work, &CollectionWork::Progress, [&] { handedOver = true; });
    QSignalSpy finished(&work, &CollectionWork::Finished);
    work.Check(testing::GameDatabaseFixturePath(), dir.path());
    QTRY_VERIFY_WITH_TIMEOUT(files.Waiting(), 60000);
    QVERIFY(work.Running());
    QVERIFY(Allows(work, false, false, true));

    work.Cancel();
    files.Release();
    QVERIFY(finished.wait(60000));
    QVERIFY(!work.Running());
    QVERIFY(!roms.Waiting());
    QCOMPARE(work.Rows().Roms().size(), std::size_t{0});
    QVERIFY2(work.CountText().endsWith(" (cancelled: the rest are not checked)"),
             qPrintable(work.CountText()));
    QVERIFY(Allows(work, true, true, true));
}

// Fix Selected while a second check is under way, held at its second ROM,
// with the rows before it there: nothing is fixed, then or afterwards.
void CollectionWorkTest::noFixBeginsWhileACheckRuns() {
    DifferingRoms roms(3);
    CollectionWork work;
    QVERIFY(CheckToTheEnd(work, roms.dir.path()));
    QVERIFY(Allows(work, true, true, true));
    testing::GatedFiles files(roms.paths[1]);
    auto release = ReleaseThenStop(files, work);
    work.SetCheckFiles(&files);
    QSignalSpy finished(&work, &CollectionWork::Finished);
    QSignalSpy fixed(&work, &CollectionWork::FixFinished);
    QSignalSpy writing(&work, &CollectionWork::FixWriting);
    work.Check(testing::GameDatabaseFixturePath(), roms.dir.path());
    QTRY_VERIFY_WITH_TIMEOUT(files.Waiting() && work.Rows().rowCount() == 1, 60000);
    QVERIFY(Allows(work, false, false, true));
    work.FixSelected({0}, false);

    files.Release();
    QVERIFY(finished.wait(60000));
    QCoreApplication::processEvents();
    QCOMPARE(fixed.count(), 0);
    QCOMPARE(writing.count(), 0);
    QVERIFY(roms.AsTheyWere(0));
    QCOMPARE(Verdicts(work), (QStringList{"differs", "differs", "differs"}));
    QVERIFY(Allows(work, true, true, true));
    work.SetReview([](const FixReview&) { return true; });
    QCOMPARE(FixToTheEnd(work, {0}), QString("Fixed 1 of 1 ROM"));
    QVERIFY(roms.Fixed(0));
}

// A check asked for while the fix writes, held at its second ROM, begins
// nothing: the rows the fix checks again when it is done are still there.
void CollectionWorkTest::noCheckBeginsWhileAFixRuns() {
    DifferingRoms roms(3);
    CollectionWork work;
    QVERIFY(CheckToTheEnd(work, roms.dir.path()));
    testing::GatedFiles files(roms.paths[1]);
    auto release = ReleaseThenStop(files, work);
    work.SetFixFiles(&files);
    work.SetReview([](const FixReview&) { return true; });
    QSignalSpy fixed(&work, &CollectionWork::FixFinished);
    QSignalSpy started(&work, &CollectionWork::CheckStarted);
    work.FixSelected({0, 1, 2}, false);
    QTRY_VERIFY_WITH_TIMEOUT(files.Waiting() || !fixed.isEmpty(), 60000);
    QVERIFY(fixed.isEmpty());
    QVERIFY(Allows(work, false, false, false));
    work.Check(testing::GameDatabaseFixturePath(), roms.dir.path());
    QCOMPARE(started.count(), 0);
    QVERIFY(!work.Running());

    files.Release();
    QVERIFY(fixed.wait(60000));
    QCOMPARE(testing::WithoutUndo(fixed.at(0).at(0).toString()), QString("Fixed 3 of 3 ROMs"));
    QCOMPARE(started.count(), 0);
    QCOMPARE(Verdicts(work), (QStringList{"match", "match", "match"}));
}

void CollectionWorkTest::aFixWaitsWhileSomethingElseWrites_data() {
    QTest::addColumn<QString>("when");
    QTest::addColumn<QString>("said");
    const QString refused =
        "Nothing was fixed: the main window is running a command that "
        "writes; try again when it is done";
    QTest::newRow("before the fix") << "before" << refused;
    QTest::newRow("while its review is up") << "review" << refused;
    // The fix writes already: the other writer is the one to wait.
    QTest::newRow("while the fix writes") << "writing"
                                          << "Fixed 2 of 2 ROMs";
}

// Something else begins to write (the form's command, another window's fix)
// before the fix, while its review is up, or while it writes; and lets go afterwards.
void CollectionWorkTest::aFixWaitsWhileSomethingElseWrites() {
    QFETCH(QString, when);
    QFETCH(QString, said);
    const QString by = "the main window is running a command that writes";
    DifferingRoms roms(2);
    CollectionWork work;
    QVERIFY(CheckToTheEnd(work, roms.dir.path()));
    testing::GatedFiles files(roms.paths[1]);
    auto release = ReleaseThenStop(files, work);
    work.SetFixFiles(&files);
    bool heldOnReview = false;
    work.SetReview([&](const FixReview&) {
        if (when == "review") {
            work.HoldFixes(by);
            heldOnReview = !work.Allowed().fixSelected;
        }
        return true;
    });
    QSignalSpy writing(&work, &CollectionWork::FixWriting);
    QSignalSpy fixed(&work, &CollectionWork::FixFinished);
    if (when == "before") {
        work.HoldFixes(by);
        QVERIFY(Allows(work, true, false, true));
    }
    work.FixSelected({0, 1}, false);
    if (when == "writing") {
        QTRY_VERIFY_WITH_TIMEOUT(files.Waiting() || !fixed.isEmpty(), 60000);
        QVERIFY(fixed.isEmpty());
        QCOMPARE(writing.count(), 1);
        QCOMPARE(writing.at(0).at(0).toBool(), true);
        work.HoldFixes(by);
        QVERIFY(Allows(work, false, false, false));
        files.Release();
    }
    QVERIFY(!fixed.isEmpty() || fixed.wait(60000));
    QCOMPARE(testing::WithoutUndo(fixed.at(0).at(0).toString()), said);
    QCOMPARE(heldOnReview, when == "review");
    const bool written = when == "writing";
    for (std::size_t i = 0; i < roms.paths.size(); ++i) {
        QVERIFY(written ? roms.Fixed(i) : roms.AsTheyWere(i));
    }
    // Told whether a fix writes from its first write to its last, and never else.
    QCOMPARE(writing.count(), written ? 2 : 0);
    if (written) {
        QCOMPARE(writing.at(1).at(0).toBool(), false);
    }
    QVERIFY(Allows(work, true, false, true));

    // Once the other writer is done, the rows' files are looked at again.
    files.Release();
    QSignalSpy compared(&work, &CollectionWork::StampsCompared);
    work.HoldFixes(QString());
    QVERIFY(Allows(work, true, true, true));
    QVERIFY(compared.wait(60000));
}

void CollectionWorkTest::rowsOfChangedFilesAreMarkedAndCheckedAgain_data() {
    QTest::addColumn<bool>("checkMeanwhile");
    QTest::newRow("checked again") << false;
    QTest::newRow("a new check meanwhile") << true;
}

// Another program wrote the second ROM since the check: its row is marked
// while the comparison checks it again (held there), and then says what the
// file is now. A new check meanwhile takes the rows' place, and what the
// comparison found of the old rows is dropped.
void CollectionWorkTest::rowsOfChangedFilesAreMarkedAndCheckedAgain() {
    QFETCH(bool, checkMeanwhile);
    DifferingRoms roms(3);
    CollectionWork work;
    QVERIFY(CheckToTheEnd(work, roms.dir.path()));
    testing::GatedFiles files(roms.paths[1]);
    std::atomic<bool> checkingAgain{false};
    files.ReleaseWhen([&] { return checkingAgain.load(); });
    auto release = ReleaseThenStop(files, work);
    work.SetCheckFiles(&files);
    const std::vector<CheckedRom> before = work.Rows().Roms();
    QTRY_VERIFY(ClockPassed(roms.paths[1]));
    testing::WriteFileBytes(roms.paths[1], fixedHeader + differs.substr(16));

    QSignalSpy marked(&work, &CollectionWork::ChangedMarked);
    QSignalSpy compared(&work, &CollectionWork::StampsCompared);
    work.CompareStamps();
    QTRY_VERIFY_WITH_TIMEOUT(files.Waiting() && !marked.isEmpty(), 60000);
    QCOMPARE(marked.at(0).at(0).toInt(), 1);
    QVERIFY(work.Rows().Rom(1).changed);
    QVERIFY(!work.Rows().Rom(0).changed && !work.Rows().Rom(2).changed);
    QCOMPARE(Verdicts(work), (QStringList{"differs", "differs", "differs"}));

    if (checkMeanwhile) {
        // The check waits for the comparison it ends, which lets go of the file.
        checkingAgain = true;
        QVERIFY(CheckToTheEnd(work, roms.dir.path()));
        QCoreApplication::processEvents();
        QCOMPARE(compared.count(), 0);
    } else {
        files.Release();
        QVERIFY(compared.wait(60000));
    }
    QCOMPARE(Verdicts(work), (QStringList{"differs", "match", "differs"}));
    const CheckedRom& row = work.Rows().Rom(1);
    QVERIFY(!row.changed);
    const bool remarked = std::count(row.result.remarks.begin(), row.result.remarks.end(),
                                     "changed since the check; checked again") == 1;
    QCOMPARE(remarked, !checkMeanwhile);
    for (int i : {0, 2}) {
        QCOMPARE(work.Rows().Rom(i).result.remarks,
                 before[static_cast<std::size_t>(i)].result.remarks);
    }
}

// The folder cannot be synced after the script took its name: the script
// is there whole, and the line says that a crash may yet lose it rather
// than that it was not written.
void CollectionWorkTest::aFixScriptWhoseFolderIsNotSyncedIsSaidToBeInPlace() {
    DifferingRoms roms(1);
    testing::TempDir scripts;
    testing::TestFiles files;
    files.refusal = EIO;
    files.refused = {"SyncFolderOf"};
    CollectionWork work;
    work.SetFixFiles(&files);
    QVERIFY(CheckToTheEnd(work, roms.dir.path()));
    QString said = work.SaveFixScript(scripts.File("fix.crs"), false).said;
    QCOMPARE(said, QStringLiteral("The fix script may not outlast a crash: ") +
                       QString::fromStdString(scripts.File("fix.crs")) +
                       QStringLiteral(": Input/output error; the new file is in place whole"));
    QVERIFY(testing::ReadFileBytes(scripts.File("fix.crs")).starts_with("REM "));
}

void CollectionWorkTest::aFixWaitsForAComparisonUnderWay_data() {
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QString>("said");
    QTest::newRow("it starts from what the comparison found") << false << "Fixed 1 of 1 ROM";
    QTest::newRow("cancelled while it waits") << true << "Nothing was fixed";
}

// Another program fixed the second of three ROMs; the comparison that
// checks it again is held there when Fix Selected is asked for the first
// two. The fix waits, reviews nothing and writes nothing; once the
// comparison is done it starts from the rows as they are now, in which the
// second has nothing left to fix.
void CollectionWorkTest::aFixWaitsForAComparisonUnderWay() {
    QFETCH(bool, cancel);
    QFETCH(QString, said);
    DifferingRoms roms(3);
    CollectionWork work;
    QVERIFY(CheckToTheEnd(work, roms.dir.path()));
    testing::GatedFiles files(roms.paths[1]);
    auto release = ReleaseThenStop(files, work);
    work.SetCheckFiles(&files);
    QTRY_VERIFY(ClockPassed(roms.paths[1]));
    testing::WriteFileBytes(roms.paths[1], fixedHeader + differs.substr(16));
    QStringList reviewed;
    work.SetReview([&](const FixReview& review) {
        for (const FixReview::Row& row : review.rows) {
            reviewed << row.file;
        }
        return true;
    });
    QSignalSpy compared(&work, &CollectionWork::StampsCompared);
    QSignalSpy fixed(&work, &CollectionWork::FixFinished);
    work.CompareStamps();
    QTRY_VERIFY_WITH_TIMEOUT(files.Waiting(), 60000);
    work.FixSelected({0, 1}, false);
    QVERIFY(Allows(work, false, false, false));
    if (cancel) {
        work.Cancel();
    }
    QCoreApplication::processEvents();
    QCOMPARE(fixed.count(), 0);
    QVERIFY(reviewed.isEmpty());

    files.Release();
    QVERIFY(!fixed.isEmpty() || fixed.wait(60000));
    QCOMPARE(compared.count(), 1);
    QCOMPARE(testing::WithoutUndo(fixed.at(0).at(0).toString()), said);
    QCOMPARE(reviewed, cancel ? QStringList() : QStringList{"0.nes"});
    QVERIFY(cancel ? roms.AsTheyWere(0) : roms.Fixed(0));
    QVERIFY(roms.Fixed(1));
    QVERIFY(roms.AsTheyWere(2));
    QVERIFY(Allows(work, true, true, true));
}

// Of five ROMs the second changed since the check; Cancel with the fourth
// in hand: the fourth is fixed whole, the fifth not begun, and the line
// says both what failed and that the fix was cancelled.
void CollectionWorkTest::aCancelledFixThatFailedInPartSaysBoth() {
    DifferingRoms roms(5);
    CollectionWork work;
    QVERIFY(CheckToTheEnd(work, roms.dir.path()));
    std::string changed = differs;
    changed[100] = static_cast<char>(changed[100] ^ 0x55);
    testing::WriteFileBytes(roms.paths[1], changed);
    testing::GatedFiles files(roms.paths[3]);
    auto release = ReleaseThenStop(files, work);
    work.SetFixFiles(&files);
    work.SetReview([](const FixReview&) { return true; });
    QSignalSpy fixed(&work, &CollectionWork::FixFinished);
    work.FixSelected({0, 1, 2, 3, 4}, false);
    QTRY_VERIFY_WITH_TIMEOUT(files.Waiting() || !fixed.isEmpty(), 60000);
    QVERIFY(fixed.isEmpty());
    work.Cancel();
    files.Release();
    QVERIFY(fixed.wait(60000));
    const QString said = testing::WithoutUndo(fixed.at(0).at(0).toString());
    QVERIFY2(said.startsWith("The fix was cancelled, 3 of 5 fixed, 1 not fixed: entry "),
             qPrintable(said));
    QVERIFY2(said.contains("EXPECT"), qPrintable(said));
    QVERIFY2(said.endsWith("; the other 1 was not written"), qPrintable(said));
    for (std::size_t i : std::initializer_list<std::size_t>{0, 2, 3}) {
        QVERIFY(roms.Fixed(i));
    }
    QCOMPARE(testing::ReadFileBytes(roms.paths[1]), changed);
    QVERIFY(roms.AsTheyWere(4));
}

}  // namespace ombrix

QTEST_GUILESS_MAIN(ombrix::CollectionWorkTest)
#include "collection_work_test.moc"
