/*
 * Connects aboutToShow to Fill, which drops the old items and builds new ones from the stored
 * list. Picking a ROM emits Chosen with its stored path; nothing is loaded here. Clear Recent
 * changes the settings alone, and the menu follows at its next opening.
 */
#include "ui/recent_menu.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>

#include "ui/qt_text.h"
#include "ui/remembered.h"

namespace ombrix {
namespace {

// Wider than any ROM name, narrower than a screen at any font size.
constexpr int shownCharacters = 70;

// The path as a reader takes it in: the home folder as "~", a long middle cut,
// and its "&" kept from becoming an access key.
QString Shown(const QString& path, const QFontMetrics& metrics) {
    QString home = QDir::homePath();
    QString shown = path;
    // With home "/home/ann", the added slash keeps "/home/annex/a.nes" whole; a home of "/" is not
    // shortened.
    if (home.size() > 1 && path.startsWith(home + u'/')) {
        shown = QStringLiteral("~") + path.mid(home.size());
    }
    shown =
        metrics.elidedText(shown, Qt::ElideMiddle, metrics.averageCharWidth() * shownCharacters);
    // Doubled after the cut, which could otherwise split a pair and would count both characters.
    return shown.replace(u'&', QStringLiteral("&&"));
}

}  // namespace

RecentMenu::RecentMenu(QWidget* parent) : QMenu(QStringLiteral("&Open Recent"), parent) {
    setObjectName(QStringLiteral("mnuRecent"));
    menuAction()->setObjectName(QStringLiteral("mnuOpenRecent"));
    setToolTipsVisible(true);
    connect(this, &QMenu::aboutToShow, this, &RecentMenu::Fill);
}

void RecentMenu::Fill() {
    clear();
    const std::vector<std::string> roms = remembered::RecentRoms();
    int key = 1;
    for (const std::string& rom : roms) {
        QString path = FromPath(rom);
        bool there = QFileInfo(path).isFile();
        // The path goes in last, so a "%1" in a file name stays as it is.
        QString text = QStringLiteral("&%1 %2").arg(key++).arg(Shown(path, fontMetrics()));
        QAction* item = addAction(there ? text : text + QStringLiteral(" (not found)"));
        item->setObjectName(QStringLiteral("mnuRecentRom"));
        item->setToolTip(path);
        item->setEnabled(there);
        // `rom` is captured by copy, since `roms` is gone once Fill returns.
        connect(item, &QAction::triggered, this, [this, rom] { emit Chosen(rom); });
    }
    if (roms.empty()) {
        QAction* none = addAction(QStringLiteral("No ROM loaded yet"));
        none->setObjectName(QStringLiteral("mnuNoRecent"));
        none->setEnabled(false);
    }
    addSeparator();
    QAction* clearList = addAction(QStringLiteral("&Clear Recent"));
    clearList->setObjectName(QStringLiteral("mnuClearRecent"));
    clearList->setEnabled(!roms.empty());
    connect(clearList, &QAction::triggered, this, [] { remembered::ClearRecentRoms(); });
}

}  // namespace ombrix
