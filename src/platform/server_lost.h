// The display server (the X server or the Wayland compositor) gone: every connection of
// every thread is dead, and the process ends at once with one line and status 1. Before
// it ends, what was asked for at start-up runs once (the settings save, which needs no
// display), however many threads notice together.
#pragma once

#include <functional>

namespace varnok::platform {

// What runs before the end; set once at start-up, before other threads run. Every thread
// that notices runs it: `first` for the one that ends the process (after it returns),
// not for the others, which then wait for that end (one of them may be the thread the
// first one waits for).
void before_ending_for_lost_server(std::function<void(bool first)> last_wish);

// Says `line` on the error output, runs the last wish, ends with status 1. A second
// thread that notices runs the wish too, then waits for that end.
[[noreturn]] void end_for_lost_server(const char* line);

} // namespace varnok::platform
