// The macro recorder: every mouse press on the desktop, while recording, is appended to
// the current macro with its position, its button and the time since the press before.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include "core/run_view.h"
#include "macro/macro.h"
#include "platform/platform.h"

namespace varnok {

struct Recorder {
    MacroStore& macros;
    std::atomic<bool>& recording;
    platform::StartMouseListener start_mouse_listener = {};
    std::function<double()> wall = {}; // seconds since the epoch
    PostToUi post = {};
    std::function<void()> update_macro_list = {};         // UI thread
    std::optional<platform::MouseListener> listener = {}; // UI thread only
    // The list the last press was added to, its length then and that press's time: the
    // next press's delay needs no decoding of the action before it (under the mutex).
    std::weak_ptr<MacroList> last_list = {};
    std::size_t last_length = 0;
    double last_time = 0;
};

// "left", "right", and "middle" for every other button.
const char* button_name(unsigned button);

// UI thread: "Record", "Stop Rec", "Clear".
void rec_start(Recorder& r);
void rec_stop(Recorder& r);
void rec_clear(Recorder& r);

// Starts the recorder's listener with the press handler. A listener that cannot start is
// reported in one line and lowers `recording`.
void record_mouse(Recorder& r);

// The press handler, on the listener's thread.
void on_click(Recorder& r, const platform::MouseEvent& ev);

// The delay in milliseconds from `last_time` to `now` (seconds), cut toward zero and
// saturated at the 64-bit range.
std::int64_t delay_ms(double now, double last_time);

} // namespace varnok
