#include "ui/qt_prompts.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTreeView>

#include "ui/program_icon.h"
#include "ui/qt_text.h"
#include "ui/remembered.h"

#include "core/message_lines.h"

namespace ombrix {
namespace {

QMessageBox::Icon BoxIcon(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::critical:
            return QMessageBox::Critical;
        case MessageIcon::information:
            return QMessageBox::Information;
        case MessageIcon::none:
            return QMessageBox::NoIcon;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons BoxButtons(MessageButtons buttons) {
    return buttons == MessageButtons::yesNo ? QMessageBox::Yes | QMessageBox::No
                                            : QMessageBox::StandardButtons(QMessageBox::Ok);
}

// Only * and ?: ROM names often hold brackets, as in "Game (U) [!].nes".
bool IsWildcard(const QString& name) {
    return name.contains(u'*') || name.contains(u'?');
}

// The kind of file a chooser is for: its pattern ("*.nes"), or the pattern of
// the proposed name's suffix ("*.txt").
QString KindOfFile(const QFileInfo& named) {
    if (IsWildcard(named.fileName())) {
        return named.fileName();
    }
    return QStringLiteral("*.") + named.suffix();
}

// The settings' name for a kind of file: "nes" for "*.nes".
QString FolderKind(const QString& kind) {
    return kind.startsWith(QStringLiteral("*.")) ? kind.mid(2) : kind;
}

// The chooser lists what the initial name's pattern matches, or everything.
// Qt reads a filter without a parenthesised pattern as a list of patterns, so
// the description always carries one.
QString NameFilter(const std::string& description, const QString& pattern) {
    if (description.empty()) {
        return pattern;
    }
    return QStringLiteral("%1 (%2)").arg(FromText(description), pattern);
}

QLineEdit* FileNameField(QFileDialog& chooser) {
    return chooser.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

// The completion list is a window of its own; it must not stay on screen,
// holding the pointer, once the chooser has its answer.
void CloseCompletion(QFileDialog& chooser) {
    QLineEdit* field = FileNameField(chooser);
    if (field != nullptr && field->completer() != nullptr &&
        field->completer()->popup() != nullptr) {
        field->completer()->popup()->hide();
    }
}

// Qt sizes the chooser's columns in font units but the chooser in pixels; a
// size in font units too keeps the columns whole at any font and dpi.
QSize RoomySize(const QFileDialog& chooser) {
    QFontMetrics metrics(chooser.font());
    QSize roomy(metrics.averageCharWidth() * 130, metrics.lineSpacing() * 28);
    roomy = roomy.expandedTo(chooser.sizeHint());
    QScreen* shownOn = chooser.screen();
    // Nine tenths leave the title bar and the frame on the screen too.
    return shownOn != nullptr ? roomy.boundedTo(shownOn->availableGeometry().size() * 0.9) : roomy;
}

// Qt gives the size column the width of "128.88 GB" but shows "1023.99 KiB",
// and cuts long ROM names while room is left to the right of the date column:
// the name column takes that room.
void WidenColumns(QFileDialog& chooser) {
    auto* list = chooser.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (list == nullptr) {
        return;
    }
    constexpr int sizeColumn = 1;
    QFontMetrics metrics(list->font());
    list->header()->resizeSection(
        sizeColumn,
        metrics.horizontalAdvance(QStringLiteral("1023.99 KiB")) + 2 * metrics.averageCharWidth());
    constexpr int nameColumn = 0;
    list->header()->setStretchLastSection(false);
    list->header()->setSectionResizeMode(nameColumn, QHeaderView::Stretch);
}

}  // namespace

QString DisplayText(const std::string& text) {
    return FromText(MessageLines(text));
}

QtPrompts::QtPrompts() = default;

QtPrompts::~QtPrompts() = default;

void QtPrompts::SetDialogParent(QWidget* parent) {
    parent_ = parent;
}

void QtPrompts::SetSaveBeside(std::function<std::string()> file) {
    saveBeside_ = std::move(file);
}

MessageAnswer QtPrompts::ShowMessage(const std::string& text, const std::string& title,
                                     MessageIcon icon, MessageButtons buttons) {
    QMessageBox box(BoxIcon(icon), FromText(title), DisplayText(text), BoxButtons(buttons),
                    parent_);
    box.setWindowIcon(ProgramIcon());
    // Paths and mapper names are shown as they are, never as markup.
    box.setTextFormat(Qt::PlainText);
    bool question = buttons == MessageButtons::yesNo;
    if (question) {
        // Enter takes the answer that changes least. Escape and the close box
        // would answer No on their own; a button nobody sees stands for them.
        box.setDefaultButton(QMessageBox::No);
        QPushButton* cancel = box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
        cancel->setObjectName(QStringLiteral("escape"));
        cancel->hide();
        box.setEscapeButton(cancel);
    }
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    if (clicked != nullptr && clicked == box.button(QMessageBox::Yes)) {
        return MessageAnswer::yes;
    }
    if (clicked != nullptr && clicked == box.button(QMessageBox::No)) {
        return MessageAnswer::no;
    }
    return question ? MessageAnswer::cancel : MessageAnswer::ok;
}

std::string QtPrompts::AskText(const std::string& prompt, const std::string& title,
                               const std::string& proposed) {
    QInputDialog dialog(parent_);
    dialog.setWindowIcon(ProgramIcon());
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(FromText(title));
    dialog.setLabelText(FromText(prompt));
    dialog.setTextValue(FromText(proposed));
    // Room for a full title ("Legend of the Crystal Castle (USA) (Rev 1)") in the user's font.
    if (auto* field = dialog.findChild<QLineEdit*>()) {
        field->setMinimumWidth(QFontMetrics(field->font()).averageCharWidth() * 60);
    }
    if (dialog.exec() != QDialog::Accepted) {
        return "";
    }
    return dialog.textValue().toStdString();
}

std::string QtPrompts::ChooseFile(ChooserMode mode, const std::string& filter,
                                  const std::string& initial) {
    if (!filter.empty()) {
        lastFilter_ = filter;
    }
    QFileDialog chooser(parent_);
    chooser.setObjectName(QStringLiteral("CommonDialog1"));
    chooser.setWindowIcon(ProgramIcon());
    // Qt's own chooser everywhere: it shows the filter as given.
    chooser.setOption(QFileDialog::DontUseNativeDialog);
    bool open = mode == ChooserMode::open;
    chooser.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    chooser.setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    chooser.setOption(QFileDialog::DontConfirmOverwrite, !open);

    QString name = FromPath(initial);
    QFileInfo named(name);
    QString kind = KindOfFile(named);
    chooser.setDirectory(StartFolder(mode, name, kind));
    if (IsWildcard(named.fileName())) {
        // The pattern limits the listing; in the name field it would come back as a path.
        chooser.setNameFilter(NameFilter(lastFilter_, named.fileName()));
    } else {
        // A call with a filter of its own lists its kind of file, by the
        // name's suffix ("Text files (*.txt)"); one without lists everything.
        bool ownKind = !filter.empty() && !named.suffix().isEmpty();
        chooser.setNameFilter(NameFilter(lastFilter_, ownKind ? kind : QStringLiteral("*")));
        if (!name.isEmpty()) {
            chooser.selectFile(named.fileName());
        }
    }

    chooser.resize(RoomySize(chooser));
    WidenColumns(chooser);
    bool chosen = chooser.exec() == QDialog::Accepted && !chooser.selectedFiles().isEmpty();
    CloseCompletion(chooser);
    if (!chosen) {
        return initial;
    }
    QString path = chooser.selectedFiles().constFirst();
    remembered::SetFolder(FolderKind(kind), ToPath(QFileInfo(path).absolutePath()));
    return ToPath(path);
}

// A folder the name gives, or for a bare name to save the folder of the file
// it belongs to, or the folder last used for its kind, in this run or an
// earlier one, while it is there; else the working directory.
QString QtPrompts::StartFolder(ChooserMode mode, const QString& initial,
                               const QString& kind) const {
    QFileInfo named(initial);
    if (initial.contains(u'/')) {
        return named.absolutePath();
    }
    if (mode == ChooserMode::save && saveBeside_) {
        QString beside = FromPath(saveBeside_());
        if (!beside.isEmpty() && !IsWildcard(beside)) {
            return QFileInfo(beside).absolutePath();
        }
    }
    QString used = FromPath(remembered::Folder(FolderKind(kind)));
    return !used.isEmpty() && QFileInfo(used).isDir() ? used : QDir::currentPath();
}

}  // namespace ombrix
