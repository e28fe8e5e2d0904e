#include "ui/database_check.h"

#include <QMetaObject>

#include "core/failure.h"
#include "gamedb/check_rom.h"
#include "gamedb/database_line.h"
#include "gamedb/read_game_database.h"
#include "ui/qt_text.h"

namespace ombrix {

DatabaseCheck::DatabaseCheck(std::string databasePath, QObject* parent)
    : QObject(parent), databasePath_(std::move(databasePath)) {}

DatabaseCheck::~DatabaseCheck() {
    {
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
        ++request_;
        if (!worker_.joinable()) {
            worker_ = std::thread(&DatabaseCheck::Work, this);
        }
    }
    wake_.notify_one();
}

void DatabaseCheck::Cancel() {
    std::lock_guard lock(mutex_);
    pending_.reset();
    ++request_;
}

void DatabaseCheck::Work() {
    for (;;) {
        std::string path;
        std::uint64_t request;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || pending_; });
            if (stopping_) {
                return;
            }
            path = std::move(*pending_);
            pending_.reset();
            request = request_;
        }
        QString line = FromText(LineFor(path));
        // Delivered on the window's thread, and only if no request came since.
        QMetaObject::invokeMethod(
            this,
            [this, request, line] {
                bool current;
                {
                    std::lock_guard lock(mutex_);
                    current = request == request_;
                }
                if (current) {
                    emit Checked(line);
                }
            },
            Qt::QueuedConnection);
    }
}

std::string DatabaseCheck::LineFor(const std::string& path) {
    if (!database_ && unreadable_.empty()) {
        try {
            database_.emplace(ReadGameDatabase(databasePath_));
        } catch (const Failure& failure) {
            unreadable_ = std::string("Database unreadable: ") + failure.what();
        }
    }
    return database_ ? DatabaseLine(CheckRomFile(*database_, path)) : unreadable_;
}

}  // namespace ombrix
