#pragma once

#include <QApplication>
#include <QTest>

// QTEST_MAIN, but at the screen's dots per inch: QtTest's own main keeps the
// style's sizes (scroll bars, header sections, frames) at 96 while the fonts
// follow QT_FONT_DPI, a mix no user's desktop has.
#define OMBRIX_WINDOW_TEST_MAIN(TestObject)     \
    int main(int argc, char* argv[]) {          \
        QApplication application(argc, argv);   \
        TestObject test;                        \
        QTEST_SET_MAIN_SOURCE_PATH              \
        return QTest::qExec(&test, argc, argv); \
    }
