#include "app/scheduler_commands.h"

#include <QInputDialog>
#include <QMessageBox>

#include <thread>

#include "core/report.h"
#include "core/ui_queue.h"

namespace varnok {

void wire_scheduler(App& a, std::function<double()> local_seconds,
                    std::function<void()> sleep_one_second) {
    App* app = &a;
    Scheduler& s = a.scheduler;
    s.local_seconds = std::move(local_seconds);
    s.sleep_one_second = std::move(sleep_one_second);
    s.spawn = [](std::function<void()> body) { std::thread(std::move(body)).detach(); };
    s.clicking = [app] { return app->run.clicking.load(); };
    s.post_start_clicking = [app] { post_to_ui([app] { start_when_free(*app); }); };
    // On the UI thread, in order with a start it may have asked for during a pick.
    s.stop_clicking = [app] { post_to_ui([app] { stop_when_free(*app); }); };
}

void start_scheduler(QWidget* parent, Scheduler& scheduler) {
    bool ok_start = false, ok_stop = false;
    QString start = QInputDialog::getText(
        parent, "Scheduler", "Start time (HH:MM):", QLineEdit::Normal, QString(), &ok_start);
    QString stop = QInputDialog::getText(
        parent, "Scheduler", "Stop time (HH:MM):", QLineEdit::Normal, QString(), &ok_stop);
    if (!ok_start || start.isEmpty() || !ok_stop || stop.isEmpty())
        return;
    auto from = parse_time(start.toStdString());
    auto to = from ? parse_time(stop.toStdString()) : std::nullopt;
    if (!from || !to) {
        QMessageBox::critical(parent, "Error", "Invalid time format.");
        return;
    }
    std::string error;
    if (!activate_scheduler(scheduler, *from, *to, error)) {
        report_error(error);
        return;
    }
    QMessageBox::information(parent, "Scheduler", "Scheduler activated.");
}

} // namespace varnok
