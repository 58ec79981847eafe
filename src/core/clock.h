// Time and randomness, replaceable so that the engine is tested deterministically.
#pragma once

#include <cstdint>
#include <functional>

namespace varnok {

struct Clock {
    std::function<double()> wall;               // seconds since the epoch, with a fraction
    std::function<std::int64_t()> mono_ns;      // monotonic nanoseconds
    std::function<void(std::int64_t)> sleep_ms; // a plain sleep that ends on time
    std::function<void(std::int64_t)> sleep_ns; // the same, to the nanosecond
    // A plain kernel sleep, for waits where a little lateness does no harm (idling): no
    // spin at its end.
    std::function<void(std::int64_t)> nap_ms;
    // Ends the nap under way at once, or the next one when none is (a start wakes the
    // idle click worker with it). Empty: naps run their length.
    std::function<void()> wake;
};

struct Random {
    std::function<std::int64_t(std::int64_t, std::int64_t)> uniform_int; // closed range
    std::function<double()> uniform01;                                   // in [0, 1)
};

Clock system_clock();
Random system_random();

// Sleeps until the monotonic deadline: a kernel sleep to just before it and a short
// spin for the rest, so the sleep neither ends early nor overshoots by the scheduler's
// slack. Any length is taken, in pieces if needed.
void precise_sleep_ms(std::int64_t ms);
void precise_sleep_ns(std::int64_t ns);

// The longest single sleep the sleeps above make (one hour): longer ones are made of
// such pieces, so that no length overflows a kernel or nanosecond count.
inline constexpr std::int64_t kLongestSleepMs = 3'600'000;
// Calls `sleep` with pieces of at most `longest` that add up to `length`.
void sleep_in_pieces(std::int64_t length, std::int64_t longest,
                     const std::function<void(std::int64_t)>& sleep);

} // namespace varnok
