#include "ui/check_table_model.h"

#include <QFileInfo>
#include <QFont>
#include <QStringList>
#include <utility>

#include "core/joined.h"
#include "gamedb/game_entry.h"
#include "ui/qt_text.h"

namespace ombrix {

namespace {

QString Notes(const CheckedRom& rom) {
    std::vector<std::string> notes = rom.result.remarks;
    if (rom.changed) {
        notes.insert(notes.begin(), "changed since the check; checking it again");
    }
    if (!rom.result.nes20WouldAdd.empty()) {
        notes.push_back("NES 2.0 would add: " + Joined(rom.result.nes20WouldAdd, ", "));
    }
    if (!rom.fix.leftOut.empty()) {
        notes.push_back("no fix: " + rom.fix.leftOut);
    }
    return FromText(Joined(notes, ", "));
}

}  // namespace

QString Grouped(std::size_t count) {
    QString digits = QString::number(count);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3) {
        digits.insert(at, QLatin1Char(','));
    }
    return digits;
}

CheckTableModel::CheckTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void CheckTableModel::Replace(int row, CheckedRom rom) {
    AimFix(rom, target_);
    roms_[static_cast<std::size_t>(row)] = std::move(rom);
    emit dataChanged(index(row, 0), index(row, Column::columns - 1));
}

int CheckTableModel::rowCount(const QModelIndex& parent) const {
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
    // A long list of differences or notes is cut in its cell; its tip holds it whole.
    if (role == Qt::ToolTipRole &&
        (index.column() == Column::differs || index.column() == Column::notes)) {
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
            return QFileInfo(FromPath(rom.path)).fileName();
        case Column::verdict:
            return QString::fromLatin1(VerdictWord(rom.result.verdict));
        case Column::game:
            return rom.result.entry == nullptr
                       ? QString()
                       : QString::fromStdString(DisplayName(*rom.result.entry));
        case Column::differs:
            return FromText(Joined(DifferenceTexts(rom.result), ", "));
        case Column::notes:
            return Notes(rom);
        default:
            return {};
    }
}

QVariant CheckTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    static const char* const titles[] = {"File", "Verdict", "Game", "What differs", "Notes"};
    return section >= 0 && section < Column::columns ? QString::fromLatin1(titles[section])
                                                     : QVariant();
}

void CheckTableModel::Append(std::vector<CheckedRom> roms) {
    if (roms.empty()) {
        return;
    }
    int first = rowCount();
    beginInsertRows({}, first, first + static_cast<int>(roms.size()) - 1);
    for (CheckedRom& rom : roms) {
        AimFix(rom, target_);
        roms_.push_back(std::move(rom));
    }
    endInsertRows();
}

void CheckTableModel::SetTarget(HeaderTarget target) {
    if (target == target_) {
        return;
    }
    target_ = target;
    for (CheckedRom& rom : roms_) {
        AimFix(rom, target_);
    }
    if (!roms_.empty()) {
        emit dataChanged(index(0, 0), index(rowCount() - 1, Column::columns - 1));
    }
}

void CheckTableModel::Clear() {
    beginResetModel();
    roms_.clear();
    endResetModel();
}

CheckFilterModel::CheckFilterModel(QObject* parent) : QSortFilterProxyModel(parent) {
    setSortCaseSensitivity(Qt::CaseInsensitive);
    setSortLocaleAware(true);
}

void CheckFilterModel::SetFilter(CheckFilter filter) {
    filter_ = filter;
    invalidateFilter();
}

bool CheckFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
    auto* roms = static_cast<const CheckTableModel*>(sourceModel());
    Verdict verdict = roms->Rom(sourceRow).result.verdict;
    switch (filter_) {
        case CheckFilter::all:
            return true;
        case CheckFilter::differ:
            return verdict == Verdict::differs;
        case CheckFilter::unknown:
            return verdict == Verdict::unknown || verdict == Verdict::ambiguous;
        case CheckFilter::errors:
            return verdict == Verdict::error;
        case CheckFilter::headerless:
            return verdict == Verdict::headerless;
    }
    return true;
}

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
