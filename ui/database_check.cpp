/*
 * Runs checks of a ROM against the database away from the window's thread and hands back only the
 * newest answer. Check puts a path in a single slot and raises the request number; Work takes the
 * path, computes the answer without the lock and queues it to this object's thread, where it
 * counts only if the number is still the same. The slot, the number and the stop flag are shared
 * under the mutex.
 */
#include "ui/database_check.h"

#include <QMetaObject>
#include <memory>

#include "core/failure.h"
#include "gamedb/check_rom.h"
#include "gamedb/database_line.h"
#include "gamedb/game_database.h"
#include "gamedb/read_game_database.h"
#include "ui/qt_text.h"

namespace ombrix {
namespace {

// Keeps the database once read, or why it could not be read, for the checks after.
DatabaseCheck::AnswerFor DatabaseAnswers(std::string databasePath) {
    // Both members empty means that no read was tried yet; after a try that gave a database or a
    // Failure, exactly one is filled.
    struct Read {
        std::optional<GameDatabase> database;
        std::string unreadable;
    };
    // std::function needs a callable that can be copied, so copies share one Read. The entries
    // handed out point into its database.
    auto read = std::make_shared<Read>();
    return [databasePath = std::move(databasePath), read](const std::string& romPath) {
        // A Failure is kept as well, so an unreadable database is not read again for each ROM.
        if (!read->database && read->unreadable.empty()) {
            try {
                read->database.emplace(ReadGameDatabase(databasePath));
            } catch (const Failure& failure) {
                read->unreadable = std::string("Database unreadable: ") + failure.what();
            }
        }
        if (!read->database) {
            return DatabaseCheck::Answer{read->unreadable, {{}, read->unreadable}, nullptr};
        }
        CheckResult result = CheckRomFile(*read->database, romPath);
        // A headerless result has an entry too, but it leaves here only as text: the pointer is
        // given just for match and differs.
        return DatabaseCheck::Answer{
            DatabaseLine(result), DatabaseFieldsFor(result),
            result.verdict == Verdict::match || result.verdict == Verdict::differs ? result.entry
                                                                                   : nullptr,
            result.verdict == Verdict::headerless
                ? "the database knows the whole file as \"" + DisplayName(*result.entry) + "\""
                : ""};
    };
}

}  // namespace

DatabaseCheck::DatabaseCheck(std::string databasePath, QObject* parent)
    : DatabaseCheck(DatabaseAnswers(std::move(databasePath)), parent) {}

DatabaseCheck::DatabaseCheck(LineFor lineFor, QObject* parent)
    : DatabaseCheck(
          [lineFor = std::move(lineFor)](const std::string& path) {
              return Answer{lineFor(path), {{}, "the check gives no fields"}, nullptr};
          },
          parent) {}

DatabaseCheck::DatabaseCheck(AnswerFor answerFor, QObject* parent)
    : QObject(parent), answerFor_(std::move(answerFor)) {}

DatabaseCheck::~DatabaseCheck() {
    {
        // Set under the lock, or the worker could test the flag, miss the notification and sleep
        // on, and the join would never end.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    if (worker_.joinable()) {
        worker_.join();
    }
}

void DatabaseCheck::Check(const std::string& path) {
    {
        std::lock_guard lock(mutex_);
        pending_ = path;
        // With requests 1 and 2 made in quick succession, the answer to 1 finds request_ at 2 and
        // is dropped.
        ++request_;
        fields_.reset();
        entry_ = nullptr;
        headerless_.clear();
        if (!worker_.joinable()) {
            worker_ = std::thread(&DatabaseCheck::Work, this);
        }
    }
    wake_.notify_one();
}

void DatabaseCheck::Cancel() {
    std::lock_guard lock(mutex_);
    // An answer already being computed runs to its end; the raised number makes it outdated.
    pending_.reset();
    ++request_;
    fields_.reset();
    entry_ = nullptr;
    headerless_.clear();
}

void DatabaseCheck::Work() {
    for (;;) {
        std::string path;
        std::uint64_t request;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || pending_; });
            // Tested before the path is taken, so a request still waiting at destruction is
            // abandoned.
            if (stopping_) {
                return;
            }
            path = std::move(*pending_);
            pending_.reset();
            request = request_;
        }
        Answer answer = answerFor_(path);
        QString line = FromText(answer.line);
        // Delivered on the window's thread, and only if no request came since.
        QMetaObject::invokeMethod(
            this,
            [this, request, line, fields = std::move(answer.fields), entry = answer.entry,
             headerless = std::move(answer.headerless)] {
                bool current;
                {
                    std::lock_guard lock(mutex_);
                    current = request == request_;
                }
                if (current) {
                    // Stored before the signal, so that a slot of Checked reads this ROM's values.
                    fields_ = fields;
                    entry_ = entry;
                    headerless_ = headerless;
                    emit Checked(line);
                }
            },
            Qt::QueuedConnection);
    }
}

}  // namespace ombrix
