#pragma once

#include <QApplication>
#include <QTest>

#include "tests/ui/config_home.h"

// QTEST_MAIN, but at the screen's dots per inch: QtTest's own main keeps the
// style's sizes (scroll bars, header sections, frames) at 96 while the fonts
// follow QT_FONT_DPI, a mix no user's desktop has. The settings are the
// run's own, wherever the test is started from: never the user's.
#define OMBRIX_WINDOW_TEST_MAIN(TestObject)     \
    int main(int argc, char* argv[]) {          \
        ombrix::testing::ConfigHome config;     \
        QApplication application(argc, argv);   \
        TestObject test;                        \
        QTEST_SET_MAIN_SOURCE_PATH              \
        return QTest::qExec(&test, argc, argv); \
    }
