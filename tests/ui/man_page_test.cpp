// ombrix(1) against the built window: each menu item, under its menu, with its
// shortcut and with what it does.
#include <QAction>
#include <QFile>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QStringList>
#include <QTest>

#include "script/workspace.h"
#include "tests/support/scripted_prompts.h"
#include "tests/ui/window_test_main.h"
#include "ui/main_form.h"

namespace ombrix {
namespace {

// A menu caption as a reader sees it: "E&xit" is "Exit".
QString Caption(const QAction* action) {
    return action->text().remove(QLatin1Char('&'));
}

// A line of roff as it reads: macro names, font changes, quotes and the
// escaped minus gone.
QString Plain(QString line) {
    line.remove(QRegularExpression(QStringLiteral("^\\.[A-Z]+ ?")));
    line.remove(QRegularExpression(QStringLiteral("\\\\f[BIRP]")));
    line.replace(QStringLiteral("\\-"), QStringLiteral("-"));
    line.remove(QLatin1Char('"'));
    return line.simplified();
}

// The text between `heading` and the next heading of its level or above.
QString Section(const QString& page, const QString& heading) {
    qsizetype start = page.indexOf(QStringLiteral("\n") + heading + QStringLiteral("\n"));
    if (start < 0) {
        return QString();
    }
    start += heading.size() + 2;
    QRegularExpression next(heading.startsWith(QStringLiteral(".SS"))
                                ? QStringLiteral("\n\\.S[SH] ")
                                : QStringLiteral("\n\\.SH "));
    qsizetype end = page.indexOf(next, start);
    return page.mid(start, end < 0 ? -1 : end - start);
}

}  // namespace

class ManPageTest : public QObject {
    Q_OBJECT

  private slots:
    void everyMenuItemIsInTheManPageWithWhatItDoes();
};

void ManPageTest::everyMenuItemIsInTheManPageWithWhatItDoes() {
    QFile file(QStringLiteral(OMBRIX_WINDOW_MAN_PAGE));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(file.readAll());
    const QString menus = Section(page, QStringLiteral(".SH MENUS"));
    QVERIFY2(!menus.isEmpty(), "ombrix.1 has no MENUS section");

    testing::ScriptedPrompts prompts;
    Workspace workspace{prompts};
    MainForm form{workspace};
    const QList<QAction*> titles = form.menuBar()->actions();
    QVERIFY(!titles.isEmpty());
    for (const QAction* title : titles) {
        const QString subsection = Section(QStringLiteral("\n") + menus,
                                           QStringLiteral(".SS The %1 menu").arg(Caption(title)));
        QVERIFY2(!subsection.isEmpty(), qPrintable(Caption(title) + QStringLiteral(" menu")));
        // Each item of the manual's list: its tag line and what it says of it.
        QMap<QString, QString> described;
        QStringList entries = subsection.split(QStringLiteral(".TP\n"));
        entries.removeFirst();
        for (const QString& entry : entries) {
            QStringList lines = entry.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            QString tag = Plain(lines.takeFirst());
            QStringList words;
            for (const QString& line : lines) {
                words.append(Plain(line).split(QLatin1Char(' '), Qt::SkipEmptyParts));
            }
            described.insert(tag, words.join(QLatin1Char(' ')));
        }
        QStringList items;
        for (const QAction* item : title->menu()->actions()) {
            if (item->isSeparator()) {
                continue;
            }
            QString shortcut = item->shortcut().toString(QKeySequence::PortableText);
            QString tag = Caption(item) +
                          (shortcut.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(shortcut));
            items.append(tag);
            QVERIFY2(described.contains(tag),
                     qPrintable(tag + QStringLiteral(" is not under the ") + Caption(title) +
                                QStringLiteral(" menu of ombrix.1, as its own item")));
            // A sentence of what it does, not the caption again.
            const QString& what = described.value(tag);
            QVERIFY2(what.split(QLatin1Char(' ')).size() >= 5,
                     qPrintable(tag + QStringLiteral(": \"") + what +
                                QStringLiteral("\" does not say what it does")));
        }
        // Nor does the manual keep an item the menu no longer has.
        QStringList listed = described.keys();
        items.sort();
        QCOMPARE(listed, items);
    }
}

}  // namespace ombrix

OMBRIX_WINDOW_TEST_MAIN(ombrix::ManPageTest)
#include "man_page_test.moc"
