// post_to_ui: the one way other threads get widget work done. Work runs on the UI
// thread in posting order. The queue is our own (a mutex-guarded deque) so that its
// synchronisation is visible to the thread sanitizer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace varnok {

using UiTask = std::function<void()>;

void post_to_ui(UiTask task);

// Called on the UI thread: runs posted work one task at a time, in order, until the
// queue is empty. Safe to re-enter from a nested event loop (a modal box).
void run_posted_ui_work();

// How many posted tasks wait to run (for measurements).
std::size_t posted_ui_work_pending();

// How a post wakes the UI thread; set once by the UI layer before any thread posts.
void set_ui_waker(std::function<void()> wake);

// For long measurements: while switched on, each task's delay from posting to running is
// kept (at most 100,000 between two takes; more are counted but not kept). Switching on
// or off starts an empty record.
void keep_posted_work_delays(bool on = true);
struct PostedWorkDelays {
    std::size_t tasks = 0;                           // run since the last take
    std::int64_t p50_ns = 0, p99_ns = 0, max_ns = 0; // of the kept delays
};
// The delays of the tasks run since the last take.
PostedWorkDelays take_posted_work_delays();

} // namespace varnok
