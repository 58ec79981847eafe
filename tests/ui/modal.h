// Test helper: answers modal dialogs as they come up.
#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace varnok {

// Answers the next modal dialogs in turn: each answer runs once a modal widget is up.
inline void answer_modals(std::vector<std::function<void(QWidget*)>> answers) {
    auto queue = std::make_shared<std::vector<std::function<void(QWidget*)>>>(std::move(answers));
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [queue, timer] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (queue->empty()) {
            timer->deleteLater();
            return;
        }
        auto next = queue->front();
        queue->erase(queue->begin());
        next(modal);
        if (queue->empty())
            timer->deleteLater();
    });
    timer->start(10);
}

} // namespace varnok
