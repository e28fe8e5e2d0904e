#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <functional>

namespace ombrix::testing {

// Answers the next modal dialogs, one handler for each, from inside their own
// event loops: the way a user answers the dialogs a command opens. A dialog
// that no handler is left for, or that its handler left open, is rejected and
// counted, so that a wrong dialog fails the test instead of hanging it.
class ModalAnswers {
  public:
    using Handler = std::function<void(QWidget* dialog)>;

    explicit ModalAnswers(std::deque<Handler> handlers) : handlers_(std::move(handlers)) {
        QObject::connect(&poll_, &QTimer::timeout, [this] { Poll(); });
        poll_.start(10);
    }

    int answered() const { return answered_; }
    bool allAnswered() const { return handlers_.empty(); }
    // Dialogs that came without a handler, or stayed open after it.
    int unexpected() const { return unexpected_; }

  private:
    void Poll() {
        QWidget* dialog = QApplication::activeModalWidget();
        if (dialog == nullptr || !dialog->isVisible()) {
            return;
        }
        if (handlers_.empty()) {
            ++unexpected_;
            Reject(dialog);
            return;
        }
        Handler handler = std::move(handlers_.front());
        handlers_.pop_front();
        ++answered_;
        handler(dialog);
        if (dialog == QApplication::activeModalWidget() && dialog->isVisible()) {
            ++unexpected_;
            Reject(dialog);
        }
    }

    static void Reject(QWidget* dialog) {
        if (auto* modal = qobject_cast<QDialog*>(dialog)) {
            modal->reject();
        } else {
            dialog->close();
        }
    }

    std::deque<Handler> handlers_;
    QTimer poll_;
    int answered_ = 0;
    int unexpected_ = 0;
};

}  // namespace ombrix::testing
