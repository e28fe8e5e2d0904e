// Edit, Undo and Redo: each change the window makes leaves an undo script in
// the state folder before its first write; these run them.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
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

// The ROMs a review shows in its text; more are listed in a box that scrolls.
constexpr int romsShown = 5;
// The reasons a message gives of the ROMs an undo kept as they are.
constexpr std::size_t reasonsShown = 10;

QString Hex(const std::vector<std::uint8_t>& bytes) {
    return FromText(HexBytes(bytes, " "));
}

// What taking back `write` does to its file. For bytes written in place, the
// 16 as they are over the 16 put back: a changed byte stands over its old
// value in the review's fixed-pitch font.
QString TakenBack(const PlannedWrite& write) {
    switch (write.kind) {
        case PlannedWrite::Kind::inPlace:
            return QStringLiteral("   %1\n-> %2").arg(Hex(write.after), Hex(write.before));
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
        case PlannedWrite::Kind::folderMade:
            return QStringLiteral("the empty folder taken away");
    }
    return {};
}

bool ChangedBytes(const PlannedWrite& write) {
    return write.kind != PlannedWrite::Kind::inPlace || write.before != write.after ||
           write.sizeBefore != write.sizeAfter;
}

// "Undo Save of Zelda.nes:" and what comes back; a paragraph a ROM, named by
// its path, when there are more.
QStringList ReviewParagraphs(const QString& verb, const LeftUndo& undo) {
    std::vector<const PlannedWrite*> writes;
    for (const PlannedWrite& write : undo.writes) {
        if (ChangedBytes(write)) {
            writes.push_back(&write);
        }
    }
    QString head = QStringLiteral("%1 %2:").arg(verb, FromText(PrintableLine(undo.change)));
    if (writes.size() == 1) {
        return {head + QLatin1Char('\n') + TakenBack(*writes.front())};
    }
    QStringList paragraphs{head};
    // Last write first, as the undo takes them back.
    for (auto write = writes.rbegin(); write != writes.rend(); ++write) {
        paragraphs << QStringLiteral("%1:\n%2").arg(FromText(PrintableLine((*write)->path)),
                                                    TakenBack(**write));
    }
    return paragraphs;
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

bool MainForm::ReviewUndo(const QString& verb, const QStringList& paragraphs) {
    // Over the window the keys were pressed in: a collection window's too.
    QWidget* over = QApplication::activeWindow() != nullptr ? QApplication::activeWindow() : this;
    QDialog dialog(over);
    dialog.setObjectName(QStringLiteral("undoReview"));
    dialog.setWindowTitle(verb);
    auto* rows = new QVBoxLayout(&dialog);
    // The bytes of a ROM line up only in a fixed-pitch font, and only unwrapped;
    // the user's size stays.
    QFont fixedPitch = dialog.font();
    fixedPitch.setFamilies(QFontDatabase::systemFont(QFontDatabase::FixedFont).families());
    fixedPitch.setStyleHint(QFont::TypeWriter);
    const QString between = QStringLiteral("\n\n");
    const bool many = paragraphs.size() > romsShown + 1;
    auto* text = new QLabel(many ? paragraphs.front() : paragraphs.join(between), &dialog);
    text->setObjectName(QStringLiteral("changes"));
    text->setTextFormat(Qt::PlainText);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->setFont(fixedPitch);
    rows->addWidget(text);
    if (many) {
        // Too many for a label: a list that scrolls, as long as it is.
        auto* list = new QPlainTextEdit(paragraphs.mid(1).join(between), &dialog);
        list->setObjectName(QStringLiteral("moreChanges"));
        list->setAccessibleName(QStringLiteral("Changes"));
        list->setReadOnly(true);
        list->setLineWrapMode(QPlainTextEdit::NoWrap);
        list->setFont(fixedPitch);
        const QFontMetrics metrics(fixedPitch);
        list->setMinimumSize(metrics.horizontalAdvance(QLatin1Char('0')) * 60,
                             metrics.lineSpacing() * 3 * romsShown);
        rows->addWidget(list);
    }
    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* go = buttons->addButton(verb, QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // Cancel is the default: Enter takes nothing back by mistake.
    go->setAutoDefault(false);
    cancel->setDefault(true);
    cancel->setFocus();
    rows->addWidget(buttons);
    return dialog.exec() == QDialog::Accepted;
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
    if (!ReviewUndo(verb, ReviewParagraphs(verb, last.undo))) {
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
        // Each refused block, then the count. A ROM is refused that changed since, and
        // also one a cancelled Fix Selected never reached: not "changed since" then.
        std::size_t refused = run.explained.empty() ? 0 : run.explained.size() - 1;
        std::string reasons;
        for (std::size_t i = 0; i < refused && i < reasonsShown; ++i) {
            reasons += "\r" + PrintableLine(run.explained[i]);
        }
        QString kept = refused == 1 ? QStringLiteral(
                                          "1 ROM is not as the change left it and is "
                                          "kept as it is; the others are done")
                                    : QStringLiteral(
                                          "%1 ROMs are not as the change left them and "
                                          "are kept as they are; the others are done")
                                          .arg(refused);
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
