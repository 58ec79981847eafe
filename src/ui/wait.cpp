#include "ui/wait.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>

#include <functional>

namespace varnok {

void wait_without_input(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

namespace {

// Runs the event loop, taking no user input, until `done` is raised; `tick` runs every
// `every_ms` while it is not.
void wait_until(const std::atomic<bool>& done, int every_ms, const std::function<void()>& tick) {
    if (done.load())
        return;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done.load())
            loop.quit();
        else if (tick)
            tick();
    });
    poll.start(every_ms);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

void wait_without_input_until(const std::atomic<bool>& done) {
    wait_until(done, 5, {});
}

void wait_showing_progress_until(const std::atomic<bool>& done, const Progress& progress,
                                 QWidget* parent, const std::string& title,
                                 const std::string& label, int show_after_ms) {
    if (done.load())
        return;
    QProgressDialog dialog(QString::fromStdString(label), QString(), 0, 1000, parent);
    dialog.setWindowTitle(QString::fromStdString(title));
    dialog.setObjectName("progress");
    dialog.setWindowModality(Qt::NonModal); // the wait itself takes no input
    dialog.setMinimumDuration(0);
    dialog.setMinimumWidth(360);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.hide(); // shown once the wait has lasted
    QElapsedTimer since;
    since.start();
    wait_until(done, 20, [&] {
        if (since.elapsed() < show_after_ms)
            return;
        const std::size_t total = progress.total.load();
        const std::size_t part = total ? std::min(progress.done.load(), total) * 1000 / total : 0;
        dialog.setValue(static_cast<int>(part));
        if (!dialog.isVisible())
            dialog.show();
    });
}

} // namespace varnok
