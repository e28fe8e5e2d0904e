#pragma once

#include <QObject>
#include <QString>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "gamedb/game_entry.h"
#include "ui/database_fields.h"

namespace ombrix {

// Checks loaded ROMs against the NES 2.0 database on a thread of its own, so
// that neither reading the database nor hashing a ROM holds up the window.
class DatabaseCheck : public QObject {
    Q_OBJECT

  public:
    // The status line's text for the ROM at a path; called on the check's thread only.
    using LineFor = std::function<std::string(const std::string& romPath)>;
    // The line and the fields Apply Database Fields gives the panel.
    struct Answer {
        std::string line;
        DatabaseFields fields;
        // The game found, for comparing the fields as they are edited; its
        // database outlives the check.
        const GameEntry* entry;
        // Why the file is a headerless ROM, when its whole data is a game's; "" otherwise.
        std::string headerless = {};
    };
    using AnswerFor = std::function<Answer(const std::string& romPath)>;

    // Reads the database on the first check, not at start-up.
    explicit DatabaseCheck(std::string databasePath, QObject* parent = nullptr);
    explicit DatabaseCheck(LineFor lineFor, QObject* parent = nullptr);
    explicit DatabaseCheck(AnswerFor answerFor, QObject* parent = nullptr);
    // Waits for the check under way, if any.
    ~DatabaseCheck() override;
    DatabaseCheck(const DatabaseCheck&) = delete;
    DatabaseCheck& operator=(const DatabaseCheck&) = delete;

    // Checks the ROM at `path`; Checked follows on this object's thread. A
    // request replaces the one before it, whose answer never comes.
    void Check(const std::string& path);
    // Forgets the last request: no Checked follows for it.
    void Cancel();
    // The database's fields for the ROM of the last Checked; nothing while a
    // check is under way or after a Cancel.
    const std::optional<DatabaseFields>& Fields() const { return fields_; }
    // The game of the last Checked, null when none was found or while a check is under way.
    const GameEntry* Entry() const { return entry_; }
    // Why the ROM of the last Checked has no header, "" when the check did not find that.
    const std::string& Headerless() const { return headerless_; }

  signals:
    // The status line's text for the ROM, "" when there is nothing to say.
    void Checked(const QString& line);

  private:
    void Work();

    const AnswerFor answerFor_;
    std::optional<DatabaseFields> fields_;  // the window's thread only
    const GameEntry* entry_ = nullptr;      // the window's thread only
    std::string headerless_;                // the window's thread only
    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<std::string> pending_;
    std::uint64_t request_ = 0;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace ombrix
