// Waits on the UI thread that keep the window painting but take no user input.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>

class QWidget;

namespace varnok {

// Runs the event loop for `ms` milliseconds.
void wait_without_input(int ms);
// Runs the event loop until `done` is raised (by another thread).
void wait_without_input_until(const std::atomic<bool>& done);

// How far a long piece of work on another thread has come.
struct Progress {
    std::atomic<std::size_t> done{0};
    std::atomic<std::size_t> total{0}; // 0 while not known
};

// The same, and once `show_after_ms` have passed, a window titled `title` over `parent`
// shows `label` and how much of `progress` is done, until `done` is raised. It has no
// cancel button: the work cannot be left half done.
void wait_showing_progress_until(const std::atomic<bool>& done, const Progress& progress,
                                 QWidget* parent, const std::string& title,
                                 const std::string& label, int show_after_ms);

} // namespace varnok
