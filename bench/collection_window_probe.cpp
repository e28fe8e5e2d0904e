// Checks a folder in the collection window, shown as the user sees it (run on
// the offscreen platform), and prints the milliseconds from Check to Finished,
// the longest gap between the ticks of a timer that runs meanwhile (how long
// the window stopped answering) and the table's rows. Exits 1 when the table
// does not have ROWS rows; bench/collection_window.sh sets it beside
// ombrix-run --check.
// Usage: collection_window_probe DATABASE FOLDER ROWS
#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ui/check_table_model.h"
#include "ui/collection_window.h"

namespace {

using Clock = std::chrono::steady_clock;

// A tick this often shows any stall longer than a frame or so.
constexpr std::chrono::milliseconds tickInterval{4};

double Milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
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
    std::printf("%.1f %.1f %d\n", Milliseconds(finished - start), Milliseconds(longestGap), shown);
    if (shown != rows) {
        std::fprintf(stderr, "collection_window_probe: the table has %d rows, not %d\n", shown,
                     rows);
        return 1;
    }
    return 0;
}
