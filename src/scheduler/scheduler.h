// The daily time window: while active, a run is started inside the window whenever none
// is active, and the active run is stopped outside it. One checker thread decides once a
// second.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace varnok {

struct TimeOfDay {
    int hour = 0;
    int minute = 0;
    bool operator==(const TimeOfDay&) const = default;
};

// "H:MM", "HH:M" ...: one or two ASCII digits for hours 0-23, a colon, one or two digits
// for minutes 0-59, nothing before or after.
std::optional<TimeOfDay> parse_time(std::string_view text);

// Half-open [start, stop); a window whose start is not before its stop holds no time.
bool in_window(double seconds_of_day, TimeOfDay start, TimeOfDay stop);

struct SchedulerWindow {
    TimeOfDay start, stop;
};

struct Scheduler {
    std::atomic<bool> scheduler_active{false};
    std::mutex mutex;                      // guards the two below
    std::optional<SchedulerWindow> window; // both times, replaced together
    bool checker_running = false;

    // Local time of day in seconds (with the fraction), and the checker's sleep.
    std::function<double()> local_seconds;
    std::function<void()> sleep_one_second;
    std::function<void(std::function<void()>)> spawn; // starts a background thread

    // Run control used by the checker.
    std::function<bool()> clicking;
    std::function<void()> post_start_clicking;
    std::function<void()> stop_clicking;
};

// Stores the window, raises the flag and makes sure exactly one checker runs. When the
// checker cannot be started, everything stays as it was and the reason is in `error`.
bool activate_scheduler(Scheduler& s, TimeOfDay start, TimeOfDay stop, std::string& error);
// Lowers the flag; the checker ends at its next test.
void stop_scheduler(Scheduler& s);
// One check: false when the checker must end (the flag is down).
bool scheduler_check_once(Scheduler& s);
// The checker's body.
void scheduler_check(Scheduler& s);

double local_seconds_of_day();

} // namespace varnok
