#include "ui/database_check.h"

#include <QSignalSpy>
#include <QStringList>
#include <QTest>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace ombrix {
namespace {

// The database's part is played by a function that answers at once, except
// for the path it is told to hold, which it answers only once released: so a
// test knows that a check is under way while it makes the next request.
class HeldLines {
  public:
    DatabaseCheck::LineFor Lines() {
        return [this](const std::string& path) {
            std::unique_lock lock(mutex_);
            asked_.push_back(path);
            changed_.notify_all();
            changed_.wait(lock, [&] { return path != held_; });
            return "line for " + path;
        };
    }
    void Hold(const std::string& path) {
        std::lock_guard lock(mutex_);
        held_ = path;
    }
    void Release() {
        {
            std::lock_guard lock(mutex_);
            held_.clear();
        }
        changed_.notify_all();
    }
    bool WaitUntilAsked(std::size_t count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10),
                                 [&] { return asked_.size() >= count; });
    }
    QStringList Asked() {
        std::lock_guard lock(mutex_);
        QStringList asked;
        for (const std::string& path : asked_) {
            asked << QString::fromStdString(path);
        }
        return asked;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string held_;
    std::vector<std::string> asked_;
};

}  // namespace

class DatabaseCheckTest : public QObject {
    Q_OBJECT

  private slots:
    void aNewRequestReplacesTheOneInFlight_data();
    void aNewRequestReplacesTheOneInFlight();
};

void DatabaseCheckTest::aNewRequestReplacesTheOneInFlight_data() {
    QTest::addColumn<QStringList>("later");
    QTest::addColumn<QStringList>("asked");
    QTest::newRow("a second load")
        << QStringList{"second.nes"} << QStringList{"first.nes", "second.nes"};
    // The second was never started: the third took its place while it waited.
    QTest::newRow("a second and a third load")
        << QStringList{"second.nes", "third.nes"} << QStringList{"first.nes", "third.nes"};
}

// The first ROM is still being checked when the next loads come: only the
// last load's line is shown, and the first's answer never comes.
void DatabaseCheckTest::aNewRequestReplacesTheOneInFlight() {
    QFETCH(QStringList, later);
    QFETCH(QStringList, asked);
    struct Setup {
        HeldLines lines;
        DatabaseCheck check{lines.Lines()};
        // Before the check's destructor waits for its thread.
        ~Setup() { lines.Release(); }
    } setup;
    QSignalSpy answers(&setup.check, &DatabaseCheck::Checked);
    setup.lines.Hold("first.nes");
    setup.check.Check("first.nes");
    QVERIFY(setup.lines.WaitUntilAsked(1));
    for (const QString& path : later) {
        setup.check.Check(path.toStdString());
    }
    setup.lines.Release();
    // Answers come in the order they were given, so the first one's would be here by now.
    const QString last = "line for " + later.last();
    QTRY_VERIFY(!answers.isEmpty() && answers.last().at(0).toString() == last);
    QCOMPARE(answers.count(), 1);
    QCOMPARE(setup.lines.Asked(), asked);
}

}  // namespace ombrix

QTEST_GUILESS_MAIN(ombrix::DatabaseCheckTest)
#include "database_check_test.moc"
