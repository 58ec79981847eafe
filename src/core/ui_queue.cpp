#include "core/ui_queue.h"

#include <deque>
#include <mutex>

namespace varnok {
namespace {

struct Queue {
    std::mutex mutex;
    std::deque<UiTask> tasks;
    std::function<void()> wake;
};

Queue& queue() {
    // Never destroyed: worker threads may still post while the process ends.
    static Queue* q = new Queue;
    return *q;
}

} // namespace

void post_to_ui(UiTask task) {
    Queue& q = queue();
    std::function<void()> wake;
    {
        std::lock_guard lock(q.mutex);
        q.tasks.push_back(std::move(task));
        wake = q.wake;
    }
    if (wake)
        wake();
}

void run_posted_ui_work() {
    Queue& q = queue();
    for (;;) {
        UiTask task;
        {
            std::lock_guard lock(q.mutex);
            if (q.tasks.empty())
                return;
            task = std::move(q.tasks.front());
            q.tasks.pop_front();
        }
        task();
    }
}

std::size_t posted_ui_work_pending() {
    Queue& q = queue();
    std::lock_guard lock(q.mutex);
    return q.tasks.size();
}

void set_ui_waker(std::function<void()> wake) {
    Queue& q = queue();
    std::lock_guard lock(q.mutex);
    q.wake = std::move(wake);
}

} // namespace varnok
