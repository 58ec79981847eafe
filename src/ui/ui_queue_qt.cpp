#include <QCoreApplication>
#include <QSocketNotifier>

#include <cstdint>

#include <sys/eventfd.h>
#include <unistd.h>

#include "ui/ui_queue_qt.h"

#include "core/ui_queue.h"

namespace varnok {

bool install_qt_ui_queue() {
    int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (fd < 0)
        return false;
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [fd] {
        std::uint64_t count = 0;
        [[maybe_unused]] auto n = read(fd, &count, sizeof count);
        run_posted_ui_work();
    });
    set_ui_waker([fd] {
        std::uint64_t one = 1;
        [[maybe_unused]] auto n = write(fd, &one, sizeof one);
    });
    // Work posted before the queue was connected runs once the loop runs.
    std::uint64_t one = 1;
    [[maybe_unused]] auto n = write(fd, &one, sizeof one);
    return true;
}

} // namespace varnok
