// Edit, Undo and Redo: each change the window makes leaves an undo script in
// the state folder before its first write; these run them.
#include <QAction>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>

#include "core/failure.h"
#include "core/file_stamp.h"
#include "core/hex_bytes.h"
#include "core/printable_line.h"
#include "core/prompts.h"
#include "rom/no_rom_chosen.h"
#include "script/state_undo.h"
#include "script/workspace.h"
#include "ui/main_form.h"
#include "ui/qt_text.h"

namespace ombrix {
namespace {

// The lines a review shows in its text; the rest are in its details.
constexpr int linesShown = 10;

QString Hex(const std::vector<std::uint8_t>& bytes) {
    return FromText(HexBytes(bytes, " "));
}

// What taking back `write` does to its file, "4E 45 ... -> 4E 45 ...".
QString TakenBack(const PlannedWrite& write) {
    switch (write.kind) {
        case PlannedWrite::Kind::inPlace:
            return QStringLiteral("%1 -> %2").arg(Hex(write.after), Hex(write.before));
        case PlannedWrite::Kind::headerAdded:
            return QStringLiteral("the header %1 taken off").arg(Hex(write.after));
        case PlannedWrite::Kind::headerRemoved:
            return QStringLiteral("the header %1 put back").arg(Hex(write.before));
        case PlannedWrite::Kind::trimmed:
            return QStringLiteral("%1 cut bytes put back").arg(write.sizeBefore - write.sizeAfter);
        case PlannedWrite::Kind::appended:
            return QStringLiteral("%1 appended bytes cut off again")
                .arg(write.sizeAfter - write.sizeBefore);
        case PlannedWrite::Kind::renamed:
            return QStringLiteral("named %1 again").arg(FromText(PrintableLine(write.renamedFrom)));
    }
    return {};
}

bool ChangedBytes(const PlannedWrite& write) {
    return write.kind != PlannedWrite::Kind::inPlace || write.before != write.after ||
           write.sizeBefore != write.sizeAfter;
}

// "Undo Save of Zelda.nes: 4E ... -> 4E ...", one line a ROM when there are more.
QStringList ReviewLines(const QString& verb, const LeftUndo& undo) {
    std::vector<const PlannedWrite*> writes;
    for (const PlannedWrite& write : undo.writes) {
        if (ChangedBytes(write)) {
            writes.push_back(&write);
        }
    }
    QString head = QStringLiteral("%1 %2").arg(verb, FromText(PrintableLine(undo.change)));
    if (writes.size() == 1) {
        return {QStringLiteral("%1: %2").arg(head, TakenBack(*writes.front()))};
    }
    QStringList lines{head + QLatin1Char(':')};
    // Last write first, as the undo takes them back.
    for (auto write = writes.rbegin(); write != writes.rend(); ++write) {
        lines << QStringLiteral("%1: %2").arg(FromText(PrintableLine((*write)->path)),
                                              TakenBack(**write));
    }
    return lines;
}

}  // namespace

// The items name what they take back; with nothing to take back they are greyed.
void MainForm::ShowUndoItems() {
    auto show = [](QAction* action, const QString& verb, const std::vector<Change>& changes) {
        action->setEnabled(!changes.empty());
        // An "&" in a file name is no mnemonic.
        QString change = changes.empty() ? QString()
                                         : FromText(PrintableLine(changes.back().undo.change))
                                               .replace(QLatin1Char('&'), QStringLiteral("&&"));
        action->setText(changes.empty() ? verb : QStringLiteral("%1 %2").arg(verb, change));
    };
    show(undoAction_, QStringLiteral("&Undo"), undos_);
    show(redoAction_, QStringLiteral("&Redo"), redos_);
}

LeftUndo MainForm::LeaveUndo(const RunPlan& plan) {
    return WriteUndoInFolder(plan, plan.scripts.empty() ? "" : plan.scripts.front(),
                             ProgramStateFolder());
}

LeftUndo MainForm::LeaveUndo(const PlannedWrite& write, const std::string& change) {
    RunPlan plan;
    plan.scripts = {change};
    plan.writes = {write};
    return LeaveUndo(plan);
}

void MainForm::Remember(const LeftUndo& undo, bool ofForm) {
    if (undo.parts.empty()) {
        return;
    }
    undos_.push_back({undo, ofForm});
    // A new change: what was undone before it cannot come back over it.
    redos_.clear();
    ShowUndoItems();
}

void MainForm::Undo() {
    TakeBack(false);
}

void MainForm::Redo() {
    TakeBack(true);
}

bool MainForm::ReviewUndo(const QString& verb, const QStringList& lines) {
    QMessageBox box(QMessageBox::Question, verb, QString(), QMessageBox::NoButton, this);
    box.setObjectName(QStringLiteral("undoReview"));
    QStringList shown = lines.mid(0, linesShown + 1);
    if (lines.size() > linesShown + 1) {
        shown << QStringLiteral("and %1 more").arg(lines.size() - linesShown - 1);
        box.setDetailedText(lines.join(QLatin1Char('\n')));
    }
    box.setText(shown.join(QLatin1Char('\n')));
    QPushButton* go = box.addButton(verb, QMessageBox::AcceptRole);
    // Cancel is the default: Enter takes nothing back by mistake.
    box.setDefaultButton(box.addButton(QMessageBox::Cancel));
    box.setEscapeButton(QMessageBox::Cancel);
    box.exec();
    return box.clickedButton() == go;
}

void MainForm::TakeBack(bool redo) {
    std::vector<Change>& from = redo ? redos_ : undos_;
    std::vector<Change>& to = redo ? undos_ : redos_;
    const QString verb = redo ? QStringLiteral("Redo") : QStringLiteral("Undo");
    if (from.empty()) {
        ShowEvent(redo ? QStringLiteral("Nothing to redo") : QStringLiteral("Nothing to undo"));
        return;
    }
    if (FixesWriting()) {
        return;
    }
    Change last = from.back();
    const QString what = QStringLiteral("%1 of %2").arg(verb, FromText(last.undo.change));
    if (!ReviewUndo(verb, ReviewLines(verb, last.undo))) {
        ShowEvent(QStringLiteral("%1 cancelled: nothing written").arg(verb));
        return;
    }
    UndoRun run;
    SetWriting(true);
    try {
        run = RunLeftUndo(last.undo, last.undo.change, ProgramStateFolder());
    } catch (const Failure& failure) {
        run.outcome = ScriptOutcome::aborted;
        run.explained = {failure.text()};
    }
    // Done writing: the collection windows check the ROMs it wrote again.
    SetWriting(false);
    if (run.outcome == ScriptOutcome::aborted) {
        // Nothing ran: the change stays where it was, to be tried again.
        std::string why = run.explained.empty() ? "" : run.explained.front();
        ShowEvent(QStringLiteral("Nothing written by %1: %2").arg(what, FromText(why)));
        prompts().ShowMessage(
            PrintableLine("Nothing was written by " + what.toStdString() + ": " + why + "."),
            verb.toStdString(), MessageIcon::critical, MessageButtons::ok);
        return;
    }
    from.pop_back();
    if (!run.redo.parts.empty()) {
        to.push_back({run.redo, last.ofForm});
    }
    ShowUndoItems();
    ShowTakenBack(last);
    QString shortcut = redo ? QStringLiteral("Edit, Undo") : QStringLiteral("Edit, Redo");
    if (run.outcome == ScriptOutcome::ranThrough) {
        ShowEvent(QStringLiteral("%1 done; %2 takes it back").arg(what, shortcut));
    } else {
        // Each refused block, then the count: the ROMs that changed since are kept as they are.
        std::size_t refused = run.explained.empty() ? 0 : run.explained.size() - 1;
        std::string reasons;
        for (std::size_t i = 0; i < refused && i < static_cast<std::size_t>(linesShown); ++i) {
            reasons += "\r" + PrintableLine(run.explained[i]);
        }
        QString kept =
            QStringLiteral("%1 %2 changed since and %3 kept as %4; the others are done")
                .arg(refused)
                .arg(refused == 1 ? QStringLiteral("ROM") : QStringLiteral("ROMs"))
                .arg(refused == 1 ? QStringLiteral("is") : QStringLiteral("are"))
                .arg(refused == 1 ? QStringLiteral("it is") : QStringLiteral("they are"));
        ShowEvent(QStringLiteral("%1: %2").arg(what, kept));
        prompts().ShowMessage(what.toStdString() + ": " + kept.toStdString() + "." + reasons,
                              verb.toStdString(), MessageIcon::critical, MessageButtons::ok);
    }
}

// The form shows the loaded ROM as it is now; after its own Save, whose
// write emptied the form, the ROM taken back is loaded again.
void MainForm::ShowTakenBack(const Change& change) {
    std::string romPath = panel().romPath();
    std::vector<FileIdentity> written;
    for (const PlannedWrite& write : change.undo.writes) {
        if (std::optional<FileStamp> stamp = StampOf(write.path)) {
            written.push_back(stamp->identity);
        }
    }
    if (NoRomChosen(romPath)) {
        if (change.ofForm && change.undo.writes.size() == 1) {
            LoadDropped(change.undo.writes.front().path);
        }
        return;
    }
    std::optional<FileStamp> loaded = StampOf(romPath);
    if (loaded && std::find(written.begin(), written.end(), loaded->identity) != written.end()) {
        LoadDropped(romPath);
    } else {
        ShowFileReport();
    }
}

}  // namespace ombrix
