#include "scheduler/scheduler.h"

#include <chrono>
#include <ctime>
#include <exception>

namespace varnok {

std::optional<TimeOfDay> parse_time(std::string_view t) {
    auto colon = t.find(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    auto number = [](std::string_view p) -> std::optional<int> {
        if (p.empty() || p.size() > 2)
            return std::nullopt;
        int v = 0;
        for (char c : p) {
            if (c < '0' || c > '9')
                return std::nullopt;
            v = v * 10 + (c - '0');
        }
        return v;
    };
    auto h = number(t.substr(0, colon));
    auto m = number(t.substr(colon + 1));
    if (!h || !m || *h > 23 || *m > 59)
        return std::nullopt;
    return TimeOfDay{*h, *m};
}

bool in_window(double seconds_of_day, TimeOfDay start, TimeOfDay stop) {
    double a = start.hour * 3600.0 + start.minute * 60.0;
    double b = stop.hour * 3600.0 + stop.minute * 60.0;
    return a < b && seconds_of_day >= a && seconds_of_day < b;
}

bool activate_scheduler(Scheduler& s, TimeOfDay start, TimeOfDay stop, std::string& error) {
    bool spawn = false;
    std::optional<SchedulerWindow> old_window;
    bool was_active = false;
    {
        std::lock_guard lock(s.mutex);
        old_window = s.window;
        was_active = s.scheduler_active.load();
        s.window = SchedulerWindow{start, stop};
        s.scheduler_active.store(true);
        if (!s.checker_running) {
            s.checker_running = true;
            spawn = true;
        }
    }
    if (!spawn)
        return true;
    try {
        Scheduler* sp = &s;
        s.spawn([sp] { scheduler_check(*sp); });
    } catch (const std::exception& ex) {
        // No checker: everything goes back as it was, so a later activation can try again.
        std::lock_guard lock(s.mutex);
        s.window = old_window;
        s.scheduler_active.store(was_active);
        s.checker_running = false;
        error = std::string("cannot start the scheduler's checker: ") + ex.what();
        return false;
    }
    return true;
}

void stop_scheduler(Scheduler& s) {
    s.scheduler_active.store(false);
}

bool scheduler_check_once(Scheduler& s) {
    std::optional<SchedulerWindow> w;
    {
        std::lock_guard lock(s.mutex);
        // Deciding to end and an activation's test for a running checker share the lock.
        if (!s.scheduler_active.load()) {
            s.checker_running = false;
            return false;
        }
        w = s.window;
    }
    if (w && in_window(s.local_seconds(), w->start, w->stop)) {
        if (!s.clicking())
            s.post_start_clicking();
    } else if (s.clicking()) {
        s.stop_clicking();
    }
    return true;
}

void scheduler_check(Scheduler& s) {
    while (scheduler_check_once(s))
        s.sleep_one_second();
}

double local_seconds_of_day() {
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    double frac =
        std::chrono::duration<double>(now.time_since_epoch()).count() - static_cast<double>(t);
    return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + frac;
}

} // namespace varnok
