/*
 * Holds the checked ROMs and their shown names in two lists kept in step by row, and turns them
 * into cell text on request. Rows come through Append and Replace, which work out the fix for the
 * current target and the name parts, then aim the new file names over all rows, because a row's
 * name can depend on the others. A change of target, trim or name aim works on the stored rows and
 * signals the cells it touches. The filter model sits between these rows and a view, and reads
 * them directly to search and to break ties. The review model and the text helpers stand apart
 * from that path.
 */
#include "ui/check_table_model.h"

#include <QFont>
#include <QStringList>
#include <utility>

#include "check/rom_paths.h"
#include "core/byte_count.h"
#include "core/folder_of.h"
#include "core/joined.h"
#include "gamedb/game_entry.h"
#include "ui/qt_text.h"

namespace ombrix {

namespace {

// Builds the cell from a copy of the remarks, so putting a note in front leaves the ROM itself as
// it was. At most one of the fix notes and one of the rename notes is added, and a ROM with
// nothing to say gets an empty cell.
QString Notes(const CheckedRom& rom, bool trim) {
    std::vector<std::string> notes = rom.result.remarks;
    if (rom.changed) {
        notes.insert(notes.begin(), "changed since the check; checking it again");
    }
    if (!rom.result.nes20WouldAdd.empty()) {
        notes.push_back("NES 2.0 would add: " + Joined(rom.result.nes20WouldAdd, ", "));
    }
    if (trim && !rom.fix.notTrimmed.empty()) {
        notes.push_back("not trimmed: " + rom.fix.notTrimmed);
    }
    // The order of these branches decides which note wins. A header that goes after the trim is
    // told before leftOut is looked at, while a plain trim is told only when leftOut is empty.
    // With trim off both are passed over, and leftOut comes before removeHeader.
    if (trim && rom.fix.trimTo && rom.fix.removeHeaderAfterTrim) {
        // The bytes that kept the header on are cut first.
        notes.push_back("to fix: " + ByteCount(rom.result.trailing) + " cut off, no header");
    } else if (trim && rom.fix.trimTo && rom.fix.leftOut.empty()) {
        notes.push_back("to fix: " + ByteCount(rom.result.trailing) + " cut off" +
                        (rom.fix.removeHeader ? ", no header" : ""));
    } else if (!rom.fix.leftOut.empty()) {
        notes.push_back("no fix: " + rom.fix.leftOut);
    } else if (rom.fix.removeHeader) {
        // Nothing differs in a header that is to go, so the row says its fix.
        notes.push_back("to fix: no header");
    }
    if (!rom.renameTo.empty()) {
        notes.push_back("to rename: " + rom.renameTo);
    } else if (!rom.renameLeftOut.empty()) {
        notes.push_back("not renamed: " + rom.renameLeftOut);
    }
    return FromText(Joined(notes, ", "));
}

}  // namespace

// Commas go in from the right, so the positions still to come do not move. 1234567 gets one at 4,
// giving 1234,567, then one at 1, giving 1,234,567. For 100 the first position is 0, so the loop
// does not run and no comma leads.
QString Grouped(std::size_t count) {
    QString digits = QString::number(count);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3) {
        digits.insert(at, QLatin1Char(','));
    }
    return digits;
}

CheckTableModel::CheckTableModel(QObject* parent) : QAbstractTableModel(parent) {}

CheckTableModel::Names CheckTableModel::NamesOf(const CheckedRom& rom) const {
    // A path without a slash is a file name whole. With one, the name starts just after the last
    // slash: for a/b.nes that is at 1, so the name is b.nes.
    const std::size_t slash = rom.path.find_last_of('/');
    return {FromPath(slash == std::string::npos ? rom.path : rom.path.substr(slash + 1)),
            FromPath(FolderWithin(top_, rom.path))};
}

QString CheckTableModel::GameName(int row) const {
    const GameEntry* entry = Rom(row).result.entry;
    return entry == nullptr ? QString() : FromText(DisplayName(*entry));
}

// The row must exist, as nothing here checks it. The names are read from the ROM before it is
// moved into the list, since a moved-from path can no longer be relied on.
void CheckTableModel::Replace(int row, CheckedRom rom) {
    AimFix(rom, target_);
    names_[static_cast<std::size_t>(row)] = NamesOf(rom);
    roms_[static_cast<std::size_t>(row)] = std::move(rom);
    emit dataChanged(index(row, 0), index(row, Column::columns - 1));
    if (named_) {
        // Its name may be free now, or wanted by another row.
        AimAllNames();
        emit dataChanged(index(0, Column::notes), index(rowCount() - 1, Column::notes));
    }
}

// Clears what an earlier aim left in every row before aiming again, so no old name survives. With
// no aim it still runs once if the rows carry names, to take them off; after that named_ is false
// and later calls return at once.
void CheckTableModel::AimAllNames() {
    if (!named_ && !aim_) {
        return;
    }
    for (CheckedRom& rom : roms_) {
        rom.renameTo.clear();
        rom.foldersFirst.clear();
        rom.renameLeftOut.clear();
        // Worked out afresh from the verdict and the fix, so each row's fix must be up to date
        // before this runs.
        rom.toFix = ClassOf(rom.result.verdict) == VerdictClass::toFix || rom.fix.Any();
    }
    named_ = aim_.has_value();
    if (aim_) {
        AimNames(roms_, *aim_);
    }
}

void CheckTableModel::SetNames(std::optional<NameAim> aim) {
    aim_ = std::move(aim);
    AimAllNames();
    if (!roms_.empty()) {
        emit dataChanged(index(0, Column::notes), index(rowCount() - 1, Column::notes));
    }
}

int CheckTableModel::rowCount(const QModelIndex& parent) const {
    // The table is flat: a valid parent is a cell, and a cell has no rows under it.
    return parent.isValid() ? 0 : static_cast<int>(roms_.size());
}

int CheckTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Column::columns;
}

QVariant CheckTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const CheckedRom& rom = Rom(index.row());
    if (role == Qt::ToolTipRole && index.column() == Column::file) {
        return FromPath(rom.path);
    }
    if (role == Qt::ToolTipRole && index.column() == Column::folder) {
        return FromPath(FolderOf(rom.path));
    }
    // A long list of differences or notes is cut in its cell; its tip holds it whole.
    if (role == Qt::ToolTipRole &&
        (index.column() == Column::differs || index.column() == Column::notes)) {
        // Asks itself again with the display role, which none of the tip branches match, so this
        // goes one level deep.
        return data(index, Qt::DisplayRole);
    }
    // A row out of date stands out until it is checked again.
    if (role == Qt::FontRole && rom.changed) {
        QFont font;
        font.setItalic(true);
        return font;
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    switch (index.column()) {
        case Column::file:
            return FileName(index.row());
        case Column::folder:
            return Folder(index.row());
        case Column::verdict:
            return QString::fromLatin1(VerdictWord(rom.result.verdict));
        case Column::game:
            return GameName(index.row());
        case Column::differs:
            return FromText(Joined(DifferenceTexts(rom.result), ", "));
        case Column::notes:
            return Notes(rom, trim_);
        default:
            return {};
    }
}

QVariant CheckTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    static const char* const titles[] = {"File", "Folder",       "Verdict",
                                         "Game", "What differs", "Notes"};
    // The titles stand in the order of the Column enum, whose last value is their count. A column
    // added there needs its title here at the same place, or the lookup reads the wrong one or
    // past the end.
    return section >= 0 && section < Column::columns ? QString::fromLatin1(titles[section])
                                                     : QVariant();
}

void CheckTableModel::Append(std::vector<CheckedRom> roms) {
    // With no ROMs the last row given to beginInsertRows would lie before the first, which is not
    // a valid range.
    if (roms.empty()) {
        return;
    }
    int first = rowCount();
    beginInsertRows({}, first, first + static_cast<int>(roms.size()) - 1);
    for (CheckedRom& rom : roms) {
        AimFix(rom, target_);
        names_.push_back(NamesOf(rom));
        roms_.push_back(std::move(rom));
    }
    // Done before the insertion is announced as finished, so views first read the new rows with
    // their names already aimed.
    AimAllNames();
    endInsertRows();
}

void CheckTableModel::SetTarget(HeaderTarget target) {
    if (target == target_) {
        return;
    }
    target_ = target;
    // The fixes are renewed before the names are aimed, because AimAllNames reads them to set
    // toFix.
    for (CheckedRom& rom : roms_) {
        AimFix(rom, target_);
    }
    AimAllNames();
    if (!roms_.empty()) {
        emit dataChanged(index(0, 0), index(rowCount() - 1, Column::columns - 1));
    }
}

// The stored fixes stay as they are; only the notes read this flag, so only their column is
// signalled.
void CheckTableModel::SetTrim(bool trim) {
    trim_ = trim;
    if (!roms_.empty()) {
        emit dataChanged(index(0, Column::notes), index(rowCount() - 1, Column::notes));
    }
}

// The target, trim and name aim are kept, so the rows of the next check are treated by the same
// choices. The top must be set before those rows come, since their folders are worked out from it
// on arrival.
void CheckTableModel::Clear(const std::string& top) {
    beginResetModel();
    roms_.clear();
    names_.clear();
    top_ = top;
    endResetModel();
}

// The review is held by reference, not copied: it must outlive the model and keep its rows
// unchanged while a view shows them.
FixReviewModel::FixReviewModel(const FixReview& review, QObject* parent)
    : QAbstractTableModel(parent), review_(review) {}

int FixReviewModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(review_.rows.size());
}

int FixReviewModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Column::columns;
}

QVariant FixReviewModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const FixReview::Row& row = review_.rows[static_cast<std::size_t>(index.row())];
    if (role == Qt::ToolTipRole) {
        // The path whole beside a name cut short, and a long change whole.
        return index.column() == Column::change ? row.change : row.path;
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    switch (index.column()) {
        case Column::file:
            return row.file;
        case Column::folder:
            return row.folder;
        case Column::change:
            return row.change;
        default:
            return {};
    }
}

QVariant FixReviewModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    static const char* const titles[] = {"File", "Folder", "Change"};
    return section >= 0 && section < Column::columns ? QString::fromLatin1(titles[section])
                                                     : QVariant();
}

// Runs of blanks give no empty words, so a search of blanks alone gives an empty list, which finds
// everything.
QStringList SearchWords(const QString& search) {
    return search.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// One word missing from all the texts is enough to fail: "castle usa" does not find "Castle Quest
// (Japan).nes", though castle is there. Different words may be found in different texts.
bool SearchFinds(const QStringList& words, const QStringList& texts) {
    for (const QString& word : words) {
        bool found = false;
        for (const QString& text : texts) {
            found = found || text.contains(word, Qt::CaseInsensitive);
        }
        if (!found) {
            return false;
        }
    }
    return true;
}

CheckFilterModel::CheckFilterModel(QObject* parent) : QSortFilterProxyModel(parent) {
    collator_.setCaseSensitivity(Qt::CaseInsensitive);
}

const CheckTableModel& CheckFilterModel::Rows() const {
    // The cast is unchecked: the source model must be a CheckTableModel, and set before anything
    // here asks for rows.
    return *static_cast<const CheckTableModel*>(sourceModel());
}

// The rows are laid out anew in one step: a filter that keeps thousands of
// rows apart would else be told to the table a gap at a time, which over
// 25,000 rows held the window for a fifth of a second.
void CheckFilterModel::SetFilter(std::optional<Verdict> verdict) {
    verdict_ = verdict;
    invalidate();
}

void CheckFilterModel::SetSearch(const QString& search) {
    QStringList words = SearchWords(search);
    // Compares the words, not the text typed, so a blank added after a word does not lay the rows
    // out again.
    if (words == words_) {
        return;
    }
    words_ = std::move(words);
    invalidate();
}

bool CheckFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
    const CheckTableModel& rows = Rows();
    if (verdict_ && rows.Rom(sourceRow).result.verdict != *verdict_) {
        return false;
    }
    return words_.isEmpty() ||
           SearchFinds(words_, {rows.FileName(sourceRow), rows.GameName(sourceRow)});
}

bool CheckFilterModel::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    const int order = collator_.compare(left.data().toString(), right.data().toString());
    if (order != 0) {
        return order < 0;
    }
    // Ties go by path whichever way the column goes: a descending sort asks
    // with the two swapped, so swap them back.
    const bool ascending = sortOrder() == Qt::AscendingOrder;
    // Say rows 3 and 7 tie in a descending sort. To learn whether 3 goes first, the sort asks with
    // 7 on the left and 3 on the right; the swap makes a 3 and b 7, so the answer is yes, as in an
    // ascending sort.
    const int a = ascending ? left.row() : right.row();
    const int b = ascending ? right.row() : left.row();
    const CheckTableModel& rows = Rows();
    if (int folders = collator_.compare(rows.Folder(a), rows.Folder(b)); folders != 0) {
        return folders < 0;
    }
    if (int files = collator_.compare(rows.FileName(a), rows.FileName(b)); files != 0) {
        return files < 0;
    }
    // The check's order settles what is left, so two different rows never count as equal and the
    // order is the same at each sort.
    return a < b;
}

// The numbers are rows of the model passed in, so a sorted or filtered model needs its own row
// numbers, not its source's. The last line has no line break after it, and no rows give an empty
// text.
QString TabSeparatedRows(const QAbstractItemModel& model, const std::vector<int>& rows) {
    QStringList lines;
    for (int row : rows) {
        QStringList cells;
        for (int column = 0; column < model.columnCount(); ++column) {
            QString cell = model.index(row, column).data().toString();
            // Each character is replaced on its own, so a carriage return with a line feed becomes
            // two blanks.
            for (QChar& c : cell) {
                if (c == u'\t' || c == u'\n' || c == u'\r') {
                    c = u' ';
                }
            }
            cells << cell;
        }
        lines << cells.join(QLatin1Char('\t'));
    }
    return lines.join(QLatin1Char('\n'));
}

// The words are looked up by the verdict's number, so their order must follow the Verdict enum.
// One ROM that differs gives "1 ROM: 1 differs"; with no verdict counted, the line ends after the
// number of ROMs, without a colon.
QString CountLine(const CheckSummary& summary) {
    // The words of a sentence, not of the report's columns.
    static const char* const words[verdictCount] = {"match",      "differ",    "unknown",
                                                    "headerless", "ambiguous", "errors"};
    QString line = Grouped(summary.roms) +
                   (summary.roms == 1 ? QStringLiteral(" ROM") : QStringLiteral(" ROMs"));
    QStringList parts;
    for (std::size_t verdict = 0; verdict < verdictCount; ++verdict) {
        std::size_t count = summary.verdicts[verdict];
        if (count == 0) {
            continue;
        }
        const char* word = words[verdict];
        // Only these two words change for a count of one; the others read the same for one ROM or
        // many.
        if (count == 1 && static_cast<Verdict>(verdict) == Verdict::differs) {
            word = "differs";
        } else if (count == 1 && static_cast<Verdict>(verdict) == Verdict::error) {
            word = "error";
        }
        parts.append(Grouped(count) + QLatin1Char(' ') + QString::fromLatin1(word));
    }
    if (!parts.isEmpty()) {
        line += QStringLiteral(": ") + parts.join(QStringLiteral(", "));
    }
    return line;
}

}  // namespace ombrix
