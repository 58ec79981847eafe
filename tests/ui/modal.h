// Test helper: answers the modal dialogs that a command opens, in turn.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QProgressDialog>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace varnok {

using ModalAnswer = std::function<void(QWidget*)>;

// Watches for dialogs being shown while it lives (progress windows aside): each one is given the
// next answer as soon as its own event loop runs. A dialog with no answer left fails the test and
// is rejected (it cannot hang the test); answers that no dialog took fail the test when the watcher
// ends. Nothing outlives it.
class ModalAnswerer : public QObject {
  public:
    explicit ModalAnswerer(std::vector<ModalAnswer> answers)
        : answers_(answers.begin(), answers.end()) {
        QApplication::instance()->installEventFilter(this);
    }
    ~ModalAnswerer() override {
        QApplication::instance()->removeEventFilter(this);
        if (!answers_.empty())
            ADD_FAILURE() << answers_.size() << " expected dialog(s) never came";
    }

  protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        auto* dialog = qobject_cast<QDialog*>(object);
        if (event->type() != QEvent::Show || !dialog || !dialog->isWindow() ||
            qobject_cast<QProgressDialog*>(dialog))
            return false; // a progress window asks nothing
        if (answers_.empty()) {
            ADD_FAILURE() << "an unexpected dialog came: " << dialog->windowTitle().toStdString();
            QTimer::singleShot(0, dialog, [dialog] { dialog->reject(); });
            return false;
        }
        ModalAnswer answer = std::move(answers_.front());
        answers_.pop_front();
        QTimer::singleShot(0, dialog, [dialog, answer] { answer(dialog); });
        return false;
    }

  private:
    std::deque<ModalAnswer> answers_;
};

using ModalAnswers = std::unique_ptr<ModalAnswerer>;

// Keep the result for as long as the dialogs may come; assigning a new set to it ends
// the old one (and checks it).
[[nodiscard]] inline ModalAnswers answer_modals(std::vector<ModalAnswer> answers) {
    return std::make_unique<ModalAnswerer>(std::move(answers));
}

} // namespace varnok
