#pragma once

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <QString>
#include <vector>

#include "check/check_roms.h"

namespace ombrix {

// The checked ROMs as table rows, in the order the check gave them: a model,
// so that a folder of tens of thousands of ROMs costs no widget per row.
class CheckTableModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    enum Column { file, verdict, game, differs, notes, columns };

    explicit CheckTableModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // The rows come and are replaced with their fix to the target format.
    void Append(std::vector<CheckedRom> roms);
    void Clear();
    // Puts `rom` in the row's place, a ROM checked again.
    void Replace(int row, CheckedRom rom);
    // Gives every row its fix to `target`, from what the check saw.
    void SetTarget(HeaderTarget target);
    HeaderTarget Target() const { return target_; }
    const std::vector<CheckedRom>& Roms() const { return roms_; }
    const CheckedRom& Rom(int row) const { return roms_[static_cast<std::size_t>(row)]; }

  private:
    std::vector<CheckedRom> roms_;
    HeaderTarget target_ = HeaderTarget::keep;
};

// Which rows the filter shows.
enum class CheckFilter { all, differ, unknown, errors, headerless };

// Sorts by any column and shows the rows of one filter.
class CheckFilterModel : public QSortFilterProxyModel {
    Q_OBJECT

  public:
    explicit CheckFilterModel(QObject* parent = nullptr);
    void SetFilter(CheckFilter filter);

  protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

  private:
    CheckFilter filter_ = CheckFilter::all;
};

// A count grouped by commas whatever the locale ("25,000"): the window's
// counts read the same everywhere.
QString Grouped(std::size_t count);

// "3,127 ROMs: 1,040 match, 1,607 differ, 480 unknown": every verdict that
// some ROM has, in the order of the verdicts.
QString CountLine(const CheckSummary& summary);

}  // namespace ombrix
