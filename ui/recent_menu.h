#pragma once

#include <QMenu>
#include <string>

namespace ombrix {

// File, Open Recent: the ROMs last loaded, the latest first, each with its
// access key; one that is no longer there is shown greyed, since a drive that
// is not mounted now may be again. Clear Recent empties the list. The list is
// read each time the menu opens, so it holds the loads of every window.
class RecentMenu : public QMenu {
    Q_OBJECT

  public:
    explicit RecentMenu(QWidget* parent = nullptr);

  signals:
    // The user chose the ROM at `path`.
    void Chosen(const std::string& path);

  private:
    void Fill();
};

}  // namespace ombrix
