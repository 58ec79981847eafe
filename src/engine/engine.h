// The click engine: the click worker's loop, the click action and run control.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/clock.h"
#include "core/form.h"
#include "core/run_view.h"
#include "core/state.h"
#include "platform/platform.h"

namespace varnok {

struct Engine {
    RunState& run;
    SettingsStore& settings;
    platform::Mouse mouse = {};
    platform::Keyboard keyboard = {};
    Clock clock = {};
    Random rng = {};
    PostToUi post = {}; // to the UI thread, in order
    RunView view = {};
    // The condition gate: true means click. It does any sleeping a failed condition needs.
    std::function<bool()> gate = {};
    // Lower-case name of the start hotkey, for the start button's caption after a stop.
    std::function<std::string()> start_key_name = {};

    // The click worker's own: monotonic time of the last CPS sample, and of the moment
    // the last click was sent (where the interval after it is counted from).
    std::int64_t last_sample_ns = 0;
    std::int64_t click_sent_ns = 0;
};

inline constexpr std::int64_t kIdleSleepMs = 50;
inline constexpr std::int64_t kBurstGapMs = 20;
// A burst always completes this many single clicks; past them it ends once the run stops.
inline constexpr std::int64_t kBurstAlwaysCompleted = 10;
inline constexpr std::int64_t kSampleSpacingNs = 1'000'000'000;
// Intervals up to this long are slept to the nanosecond, less the time the pass spent
// after its click; longer ones (days) are slept whole.
inline constexpr std::int64_t kExactIntervalMaxMs = 1'000'000'000;

platform::Button button_for(const std::string& mouse_button);

// The click worker: the first call of clicker_loop sets the sample time and never returns.
void clicker_loop(Engine& e);
// One pass of the loop (exposed for tests).
void clicker_pass(Engine& e);
// The CPS sample taken at the head of a pass when one is due.
void take_cps_sample_if_due(Engine& e);

void do_click(Engine& e);
void do_click(Engine& e, const ClickerSettings& s);
void anti_afk_step(Engine& e);

// UI thread. Returns whether a run began.
bool start_clicking(Engine& e, const Form& form);
// Any thread: flags fall at once, widget work is posted.
void stop_clicking(Engine& e);
// UI thread.
void toggle_pause(Engine& e);

} // namespace varnok
