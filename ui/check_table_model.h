#pragma once

#include <QAbstractTableModel>
#include <QCollator>
#include <QSortFilterProxyModel>
#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <vector>

#include "check/check_roms.h"
#include "check/rom_names.h"
#include "gamedb/verdict.h"

namespace ombrix {

// The checked ROMs as table rows, in the order the check gave them: a model,
// so that a folder of tens of thousands of ROMs costs no widget per row.
class CheckTableModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    enum Column { file, folder, verdict, game, differs, notes, columns };

    explicit CheckTableModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // The rows come and are replaced with their fix to the target format.
    void Append(std::vector<CheckedRom> roms);
    // No rows; those to come are of a check of `top`, their folders shown from there.
    void Clear(const std::string& top);
    // Puts `rom` in the row's place, a ROM checked again.
    void Replace(int row, CheckedRom rom);
    // Gives every row its fix to `target`, from what the check saw.
    void SetTarget(HeaderTarget target);
    HeaderTarget Target() const { return target_; }
    // Whether the fixes cut the bytes after a game's data, as --trim.
    void SetTrim(bool trim);
    bool Trim() const { return trim_; }
    // Aims the rows at the database's names, or .unh ones, as AimNames; none
    // for nullopt. Aimed again as rows come and change, since two may want one.
    void SetNames(std::optional<NameAim> aim);
    const std::vector<CheckedRom>& Roms() const { return roms_; }
    const CheckedRom& Rom(int row) const { return roms_[static_cast<std::size_t>(row)]; }

    // The row's file name and its folder within the top, as the table shows them.
    const QString& FileName(int row) const { return names_[static_cast<std::size_t>(row)].file; }
    const QString& Folder(int row) const { return names_[static_cast<std::size_t>(row)].folder; }
    QString GameName(int row) const;

  private:
    struct Names {
        QString file;
        QString folder;
    };
    // Worked out once a row, not at each sort's comparison.
    Names NamesOf(const CheckedRom& rom) const;
    void AimAllNames();

    std::vector<CheckedRom> roms_;
    std::vector<Names> names_;
    std::string top_;
    HeaderTarget target_ = HeaderTarget::keep;
    bool trim_ = false;
    std::optional<NameAim> aim_;
    bool named_ = false;  // rows carry names from an aim
};

// What Fix Selected would do, for the user to say yes or no to: a row for
// each ROM it would run, in the order it runs them.
struct FixReview {
    struct Row {
        QString path;
        QString file;
        QString folder;
        // In words (FixWords), or why the dry run would leave the ROM as it is.
        QString change;
        bool fixes = false;  // the dry run ran the ROM's entries whole
    };
    std::vector<Row> rows;
    std::size_t fixes = 0;  // the rows whose entries ran whole
    // The entries run dry and what each would do, for a reader who wants the script's steps.
    QString entries;
};

// The review's rows as a table: file, folder, change.
class FixReviewModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    enum Column { file, folder, change, columns };

    explicit FixReviewModel(const FixReview& review, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

  private:
    const FixReview& review_;
};

// The words of what the user searches for: the parts between blanks.
QStringList SearchWords(const QString& search);
// Whether each of `words` is found, case ignored, in one of `texts`, in any
// order: "castle japan" finds "Castle Quest (Japan).nes". No words find everything.
bool SearchFinds(const QStringList& words, const QStringList& texts);

// Sorts by any column, the rows that tie in it by their folder and file
// name, and shows the rows of one verdict, or all, that the search finds.
class CheckFilterModel : public QSortFilterProxyModel {
    Q_OBJECT

  public:
    explicit CheckFilterModel(QObject* parent = nullptr);
    // The verdict shown; none shows them all.
    void SetFilter(std::optional<Verdict> verdict);
    // What the file or the game name must hold, as SearchFinds reads it.
    void SetSearch(const QString& search);
    // Whether the model's row passes the filter and the search as they are now.
    bool Shows(int sourceRow) const { return filterAcceptsRow(sourceRow, {}); }

  protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

  private:
    const CheckTableModel& Rows() const;

    std::optional<Verdict> verdict_;
    QStringList words_;
    QCollator collator_;
};

// The `rows` of `model` as text, one line a row, its cells as shown, parted
// by tabs; a tab or a line break inside a cell is a blank, so that each row
// stays one line of cells.
QString TabSeparatedRows(const QAbstractItemModel& model, const std::vector<int>& rows);

// A count grouped by commas whatever the locale ("25,000"): the window's
// counts read the same everywhere.
QString Grouped(std::size_t count);

// "3,127 ROMs: 1,040 match, 1,607 differ, 480 unknown": every verdict that
// some ROM has, in the order of the verdicts.
QString CountLine(const CheckSummary& summary);

}  // namespace ombrix
