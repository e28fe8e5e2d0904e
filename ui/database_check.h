#pragma once

#include <QObject>
#include <QString>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "gamedb/game_database.h"

namespace ombrix {

// Checks loaded ROMs against the NES 2.0 database on a thread of its own, so
// that neither reading the database nor hashing a ROM holds up the window.
// The database is read on the first check, not at start-up.
class DatabaseCheck : public QObject {
    Q_OBJECT

  public:
    explicit DatabaseCheck(std::string databasePath, QObject* parent = nullptr);
    // Waits for the check under way, if any.
    ~DatabaseCheck() override;
    DatabaseCheck(const DatabaseCheck&) = delete;
    DatabaseCheck& operator=(const DatabaseCheck&) = delete;

    // Checks the ROM at `path`; Checked follows on this object's thread. A
    // request replaces the one before it, whose answer never comes.
    void Check(const std::string& path);
    // Forgets the last request: no Checked follows for it.
    void Cancel();

  signals:
    // The status line's text for the ROM, "" when there is nothing to say.
    void Checked(const QString& line);

  private:
    void Work();
    std::string LineFor(const std::string& path);

    const std::string databasePath_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<std::string> pending_;
    std::uint64_t request_ = 0;
    bool stopping_ = false;
    // Only the worker touches these.
    std::optional<GameDatabase> database_;
    std::string unreadable_;
    std::thread worker_;
};

}  // namespace ombrix
