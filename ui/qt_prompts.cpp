#include "ui/qt_prompts.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QString>

#include "core/message_lines.h"

namespace ombrix {
namespace {

QString FromText(const std::string& text) {
    return QString::fromStdString(text);
}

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

// The chooser lists what the initial name's pattern matches, or everything.
// Qt reads a filter without a parenthesised pattern as a list of patterns, so
// the description always carries one.
QString NameFilter(const std::string& description, const QString& pattern) {
    if (description.empty()) {
        return pattern;
    }
    return QStringLiteral("%1 (%2)").arg(FromText(description), pattern);
}

// The name field of Qt's own chooser; selectFile cannot empty it.
void ClearFileName(QFileDialog& chooser) {
    if (auto* field = chooser.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
        field->clear();
    }
}

}  // namespace

QString DisplayText(const std::string& text) {
    return FromText(MessageLines(text));
}

QtPrompts::QtPrompts() = default;

QtPrompts::~QtPrompts() {
    delete chooser_;
}

void QtPrompts::SetDialogParent(QWidget* parent) {
    parent_ = parent;
}

MessageAnswer QtPrompts::ShowMessage(const std::string& text, const std::string& title,
                                     MessageIcon icon, MessageButtons buttons) {
    QMessageBox box(BoxIcon(icon), FromText(title), DisplayText(text), BoxButtons(buttons),
                    parent_);
    // Paths and mapper names are shown as they are, never as markup.
    box.setTextFormat(Qt::PlainText);
    switch (box.exec()) {
        case QMessageBox::Yes:
            return MessageAnswer::yes;
        case QMessageBox::No:
            return MessageAnswer::no;
        default:
            return MessageAnswer::ok;
    }
}

std::string QtPrompts::AskText(const std::string& prompt, const std::string& title,
                               const std::string& proposed) {
    QInputDialog dialog(parent_);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(FromText(title));
    dialog.setLabelText(FromText(prompt));
    dialog.setTextValue(FromText(proposed));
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
    QFileDialog& chooser = Chooser();
    bool open = mode == ChooserMode::open;
    chooser.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    chooser.setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    chooser.setOption(QFileDialog::DontConfirmOverwrite, !open);

    QString name = QFile::decodeName(initial.c_str());
    QFileInfo named(name);
    if (IsWildcard(named.fileName())) {
        // The pattern limits the listing; in the name field it would come back as a path.
        if (name.contains(u'/')) {
            chooser.setDirectory(named.path());
        }
        chooser.setNameFilter(NameFilter(lastFilter_, named.fileName()));
        ClearFileName(chooser);
    } else {
        chooser.setNameFilter(NameFilter(lastFilter_, QStringLiteral("*")));
        ClearFileName(chooser);
        if (!name.isEmpty()) {
            chooser.selectFile(name);
        }
    }

    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) {
        return initial;
    }
    return QFile::encodeName(chooser.selectedFiles().constFirst()).toStdString();
}

QFileDialog& QtPrompts::Chooser() {
    if (!chooser_) {
        chooser_ = new QFileDialog(parent_);
        chooser_->setObjectName(QStringLiteral("CommonDialog1"));
        // Qt's own chooser everywhere: it shows the filter as given and keeps
        // its folder and filter between calls, as one chooser for the run should.
        chooser_->setOption(QFileDialog::DontUseNativeDialog);
    }
    return *chooser_;
}

}  // namespace ombrix
