#include "core/ui_queue.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <mutex>
#include <vector>

namespace varnok {
namespace {

struct Posted {
    UiTask task;
    std::int64_t posted_ns = 0; // only while delays are kept
};

struct Queue {
    std::mutex mutex;
    std::deque<Posted> tasks;
    std::function<void()> wake;
    bool keep_delays = false;
    std::vector<std::int64_t> delays;
    std::size_t run_since_take = 0;
};

constexpr std::size_t kMaxKeptDelays = 100'000;

std::int64_t now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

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
        q.tasks.push_back({std::move(task), q.keep_delays ? now_ns() : 0});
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
            Posted& front = q.tasks.front();
            if (q.keep_delays && front.posted_ns) {
                ++q.run_since_take;
                if (q.delays.size() < kMaxKeptDelays)
                    q.delays.push_back(now_ns() - front.posted_ns);
            }
            task = std::move(front.task);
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

void keep_posted_work_delays(bool on) {
    Queue& q = queue();
    std::lock_guard lock(q.mutex);
    q.keep_delays = on;
    q.delays.clear();
    q.run_since_take = 0;
}

PostedWorkDelays take_posted_work_delays() {
    Queue& q = queue();
    std::vector<std::int64_t> d;
    PostedWorkDelays out;
    {
        std::lock_guard lock(q.mutex);
        d.swap(q.delays);
        out.tasks = q.run_since_take;
        q.run_since_take = 0;
    }
    if (d.empty())
        return out;
    std::sort(d.begin(), d.end());
    auto at = [&d](double f) {
        return d[std::min(d.size() - 1, static_cast<std::size_t>(f * d.size()))];
    };
    out.p50_ns = at(0.50);
    out.p99_ns = at(0.99);
    out.max_ns = d.back();
    return out;
}

} // namespace varnok
