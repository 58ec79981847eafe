// Waits on the UI thread that keep the window painting but take no user input.
#pragma once

#include <atomic>

namespace varnok {

// Runs the event loop for `ms` milliseconds.
void wait_without_input(int ms);
// Runs the event loop until `done` is raised (by another thread).
void wait_without_input_until(const std::atomic<bool>& done);

} // namespace varnok
