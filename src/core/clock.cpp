#include "core/clock.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <random>

#include <sys/prctl.h>
#include <time.h>

namespace varnok {
namespace {

constexpr std::int64_t kNsPerMs = 1'000'000;
constexpr std::int64_t kSpinNs = 250'000;    // the last part of a sleep is spun
constexpr std::int64_t kPieceMs = 3'600'000; // longest single sleep: one hour
constexpr std::int64_t kPieceNs = kPieceMs * kNsPerMs;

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

void precise_sleep_ns(std::int64_t ns) {
    // A thread that sleeps on time wants no timer slack.
    static thread_local bool slack_set = [] {
        prctl(PR_SET_TIMERSLACK, 1);
        return true;
    }();
    (void)slack_set;
    while (ns > 0) {
        std::int64_t piece = ns < kPieceNs ? ns : kPieceNs;
        sleep_until_ns(mono_now_ns() + piece);
        ns -= piece;
    }
}

void precise_sleep_ms(std::int64_t ms) {
    while (ms > 0) {
        std::int64_t piece = ms < kPieceMs ? ms : kPieceMs;
        precise_sleep_ns(piece * kNsPerMs);
        ms -= piece;
    }
}

void plain_sleep_ms(std::int64_t ms) {
    while (ms > 0) {
        std::int64_t piece = ms < kPieceMs ? ms : kPieceMs;
        nap_until_ns(mono_now_ns() + piece * kNsPerMs, 0);
        ms -= piece;
    }
}

Clock system_clock() {
    Clock c;
    c.wall = [] {
        auto now = std::chrono::system_clock::now().time_since_epoch();
        return std::chrono::duration<double>(now).count();
    };
    c.mono_ns = mono_now_ns;
    c.sleep_ms = precise_sleep_ms;
    c.sleep_ns = precise_sleep_ns;
    c.nap_ms = plain_sleep_ms;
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
