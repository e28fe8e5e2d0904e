// Checks a folder in the collection window, shown as the user sees it (run on
// the offscreen platform), and prints the milliseconds from Check to Finished,
// the longest gap between the ticks of a timer that runs meanwhile (how long
// the window stopped answering), the table's rows, and then the longest time
// the window takes, once the check is done, to answer one thing a user does
// with all the rows: a click on a column's title (each column, both ways), a
// character typed into the search box (a word typed and taken back), a choice
// of Show:. Exits 1 when the table does not have ROWS rows;
// bench/collection_window.sh sets it beside ombrix-run --check.
// Usage: collection_window_probe DATABASE FOLDER ROWS
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>

#include "ui/check_table_model.h"
#include "ui/collection_window.h"

namespace {

using Clock = std::chrono::steady_clock;

// A tick this often shows any stall longer than a frame or so.
constexpr std::chrono::milliseconds tickInterval{4};

double Milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

// How long `act` and the events it posts take, as the user waits for the window.
Clock::duration Answer(const std::function<void()>& act) {
    Clock::time_point start = Clock::now();
    act();
    QApplication::processEvents();
    return Clock::now() - start;
}

// The longest answer to what a user does with the checked rows, and what it was.
std::pair<Clock::duration, std::string> LongestAnswer(ombrix::CollectionWindow& window) {
    std::pair<Clock::duration, std::string> longest{};
    auto note = [&longest](const std::string& what, const std::function<void()>& act) {
        Clock::duration took = Answer(act);
        if (took > longest.first) {
            longest = {took, what};
        }
    };
    auto* table = window.findChild<QTableView*>(QStringLiteral("roms"));
    QHeaderView* titles = table->horizontalHeader();
    for (int column = 0; column < titles->count(); ++column) {
        // As a click on its title sorts, and a second click the other way.
        for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            note("sort by column " + std::to_string(column),
                 [&] { table->sortByColumn(column, order); });
        }
    }
    auto* search = window.findChild<QLineEdit*>(QStringLiteral("search"));
    const QString word = QStringLiteral("game 1");
    for (int typed = 1; typed <= word.size(); ++typed) {
        note("search typing", [&] { search->setText(word.left(typed)); });
    }
    for (int typed = static_cast<int>(word.size()) - 1; typed >= 0; --typed) {
        note("search erasing", [&] { search->setText(word.left(typed)); });
    }
    auto* filter = window.findChild<QComboBox*>(QStringLiteral("filter"));
    for (int choice = 1; choice <= filter->count(); ++choice) {
        note("Show: " + filter->itemText(choice % filter->count()).toStdString(),
             [&] { filter->setCurrentIndex(choice % filter->count()); });
    }
    return longest;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 4) {
        std::fputs("usage: collection_window_probe DATABASE FOLDER ROWS\n", stderr);
        return 2;
    }
    const std::string database = argv[1];
    const std::string folder = argv[2];
    const int rows = std::atoi(argv[3]);

    ombrix::CollectionWindow window;
    // The window is ours on the stack; closing must not delete it.
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.show();
    // The first paint of the empty window is start-up, not the check.
    QApplication::processEvents();

    Clock::time_point start;
    Clock::time_point lastTick;
    Clock::time_point finished;
    Clock::duration longestGap{};
    auto noteGap = [&] {
        Clock::time_point now = Clock::now();
        longestGap = std::max(longestGap, now - lastTick);
        lastTick = now;
        return now;
    };
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(tickInterval);
    QObject::connect(&ticker, &QTimer::timeout, noteGap);
    QObject::connect(&window.Work(), &ombrix::CollectionWork::Finished, [&] {
        // The wait for Finished itself counts as a gap too.
        finished = noteGap();
        ticker.stop();
        QApplication::quit();
    });
    QTimer::singleShot(0, [&] {
        start = lastTick = Clock::now();
        ticker.start();
        window.Check(database, folder);
    });
    application.exec();

    int shown = window.Roms().rowCount();
    auto [answer, what] = LongestAnswer(window);
    std::printf("%.1f %.1f %d %.1f %s\n", Milliseconds(finished - start), Milliseconds(longestGap),
                shown, Milliseconds(answer), what.c_str());
    if (shown != rows) {
        std::fprintf(stderr, "collection_window_probe: the table has %d rows, not %d\n", shown,
                     rows);
        return 1;
    }
    return 0;
}
