#include "core/clock.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <random>

#include <sys/prctl.h>
#include <time.h>

namespace varnok {
namespace {

constexpr std::int64_t kNsPerMs = 1'000'000;
constexpr std::int64_t kSpinNs = 250'000; // the last part of a sleep is spun

std::int64_t mono_now_ns() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t{ts.tv_sec} * 1'000'000'000 + ts.tv_nsec;
}

// Relative kernel sleeps (an absolute one is mistranslated by clock-shifting tools such
// as faketime) until `spin_ns` before the deadline.
void nap_until_ns(std::int64_t deadline, std::int64_t spin_ns) {
    for (std::int64_t left = deadline - mono_now_ns(); left > spin_ns;
         left = deadline - mono_now_ns()) {
        std::int64_t nap = left - spin_ns;
        timespec ts{};
        ts.tv_sec = static_cast<time_t>(nap / 1'000'000'000);
        ts.tv_nsec = static_cast<long>(nap % 1'000'000'000);
        clock_nanosleep(CLOCK_MONOTONIC, 0, &ts, nullptr);
    }
}

// Kernel sleeps, then a spin for the last moment.
void sleep_until_ns(std::int64_t deadline) {
    nap_until_ns(deadline, kSpinNs);
    while (mono_now_ns() < deadline) {
    }
}

} // namespace

void sleep_in_pieces(std::int64_t length, std::int64_t longest,
                     const std::function<void(std::int64_t)>& sleep) {
    while (length > 0) {
        const std::int64_t piece = length < longest ? length : longest;
        sleep(piece);
        length -= piece;
    }
}

void precise_sleep_ns(std::int64_t ns) {
    // A thread that sleeps on time wants no timer slack.
    static thread_local bool slack_set = [] {
        prctl(PR_SET_TIMERSLACK, 1);
        return true;
    }();
    (void)slack_set;
    sleep_in_pieces(ns, kLongestSleepMs * kNsPerMs,
                    [](std::int64_t piece) { sleep_until_ns(mono_now_ns() + piece); });
}

void precise_sleep_ms(std::int64_t ms) {
    sleep_in_pieces(ms, kLongestSleepMs,
                    [](std::int64_t piece) { precise_sleep_ns(piece * kNsPerMs); });
}

namespace {

// What a wake tells the naps of one clock: `pending` until a nap has seen it.
struct Alarm {
    std::mutex mutex;
    std::condition_variable rung;
    bool pending = false;
};

void nap_unless_woken(Alarm& a, std::int64_t ms) {
    std::unique_lock lock(a.mutex);
    for (std::int64_t left = ms; left > 0 && !a.pending;) {
        const std::int64_t piece = std::min(left, kLongestSleepMs);
        a.rung.wait_for(lock, std::chrono::milliseconds(piece), [&a] { return a.pending; });
        left -= piece;
    }
    a.pending = false;
}

} // namespace

Clock system_clock() {
    Clock c;
    c.wall = [] {
        auto now = std::chrono::system_clock::now().time_since_epoch();
        return std::chrono::duration<double>(now).count();
    };
    c.mono_ns = mono_now_ns;
    c.sleep_ms = precise_sleep_ms;
    c.sleep_ns = precise_sleep_ns;
    auto alarm = std::make_shared<Alarm>();
    c.nap_ms = [alarm](std::int64_t ms) { nap_unless_woken(*alarm, ms); };
    c.wake = [alarm] {
        {
            std::lock_guard lock(alarm->mutex);
            alarm->pending = true;
        }
        alarm->rung.notify_all();
    };
    return c;
}

Random system_random() {
    struct Shared {
        std::mutex mutex;
        std::mt19937_64 gen{std::random_device{}()};
    };
    auto shared = std::make_shared<Shared>();
    Random r;
    r.uniform_int = [shared](std::int64_t lo, std::int64_t hi) {
        std::lock_guard lock(shared->mutex);
        return std::uniform_int_distribution<std::int64_t>(lo, hi)(shared->gen);
    };
    r.uniform01 = [shared] {
        std::lock_guard lock(shared->mutex);
        return std::uniform_real_distribution<double>(0.0, 1.0)(shared->gen);
    };
    return r;
}

} // namespace varnok
