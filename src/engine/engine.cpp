#include "engine/engine.h"

#include <cmath>

#include "core/convert.h"

namespace varnok {

// Any other name clicks the left button, as the click worker does; a macro's player has
// its own rule (the middle button).
platform::Button button_for(const std::string& mouse_button) {
    if (mouse_button == "right")
        return platform::Button::right;
    if (mouse_button == "middle")
        return platform::Button::middle;
    return platform::Button::left;
}

void take_cps_sample_if_due(Engine& e) {
    std::int64_t now = e.clock.mono_ns();
    if (now - e.last_sample_ns < kSampleSpacingNs)
        return;
    {
        std::lock_guard lock(e.run.cps_mutex);
        CpsValues& cps = e.run.cps;
        std::int64_t sample = e.run.last_second_clicks.exchange(0);
        cps.history.push_back(sample);
        if (cps.history.size() > kCpsHistoryLength)
            cps.history.pop_front();
        cps.current = sample;
        double sum = 0;
        for (auto v : cps.history)
            sum += static_cast<double>(v);
        cps.avg = sum / static_cast<double>(cps.history.size());
        e.last_sample_ns = now;
    }
    e.post(e.view.update_cps_graph);
}

namespace {

// The interval runs from the moment the click was sent: the pass's bookkeeping after it
// (waking the UI thread for the labels and graph, which on a busy core can run first,
// anti-AFK's occasional nudge, a stop) falls inside the interval instead of lengthening it.
void sleep_interval_after_click(Engine& e, std::int64_t interval_ms) {
    if (interval_ms > kExactIntervalMaxMs) {
        e.clock.sleep_ms(interval_ms);
        return;
    }
    std::int64_t left = interval_ms * 1'000'000 - (e.clock.mono_ns() - e.click_sent_ns);
    if (left > 0)
        e.clock.sleep_ns(left);
}

} // namespace

void clicker_pass(Engine& e) {
    take_cps_sample_if_due(e);
    bool running = e.run.clicking.load() && !e.run.paused.load() && !e.run.macro_playback.load();
    if (!running) {
        e.clock.nap_ms(kIdleSleepMs);
        return;
    }
    if (e.gate && !e.gate())
        return;
    const ClickerSettings s = e.settings.get(); // one copy serves the whole pass
    do_click(e, s);
    if (s.anti_afk_enabled)
        anti_afk_step(e);
    if (s.repeat_count > 0 && e.run.clicks_made.load() >= s.repeat_count)
        stop_clicking(e);
    sleep_interval_after_click(e, s.interval_ms);
}

void clicker_loop(Engine& e) {
    e.last_sample_ns = e.clock.mono_ns();
    for (;;)
        clicker_pass(e);
}

void do_click(Engine& e) {
    do_click(e, e.settings.get());
}

void do_click(Engine& e, const ClickerSettings& s) {
    platform::Button button = button_for(s.mouse_button);
    std::int64_t jx = 0, jy = 0;
    if (s.jitter_enabled) {
        jx = e.rng.uniform_int(-3, 3);
        jy = e.rng.uniform_int(-3, 3);
    }
    // At the cursor, the cursor is set to where it is plus the offsets (zero offsets
    // included) by one relative move: the X server adds it to the position it holds.
    if (s.use_fixed_pos)
        e.mouse.set_position({s.pos_x + jx, s.pos_y + jy});
    else
        e.mouse.move_by(jx, jy);
    if (s.burst_count > 1) {
        for (std::int64_t i = 0; i < s.burst_count; ++i) {
            // A typed burst can be far longer than the spin box offers: past its first
            // clicks it ends when the run is stopped, so "Stopped" means stopped.
            if (i >= kBurstAlwaysCompleted && !e.run.clicking.load())
                break;
            e.mouse.click(button);
            e.clock.sleep_ms(kBurstGapMs);
        }
    } else if (s.click_type == "double") {
        e.mouse.double_click(button);
    } else {
        e.mouse.click(button);
    }
    e.click_sent_ns = e.clock.mono_ns();
    e.run.clicks_made.fetch_add(1);
    e.run.last_second_clicks.fetch_add(1);
    // One post for both: each post wakes the UI thread, and this is the worker's path.
    e.post([&view = e.view] {
        view.update_status();
        view.update_cps_graph();
    });
}

void anti_afk_step(Engine& e) {
    if (e.rng.uniform01() >= 0.1)
        return;
    std::int64_t dx = e.rng.uniform_int(-10, 10);
    std::int64_t dy = e.rng.uniform_int(-10, 10);
    e.mouse.move_by(dx, dy);
    if (e.rng.uniform01() >= 0.5)
        return;
    platform::Key key = e.rng.uniform_int(0, 1) == 0 ? platform::Key::shift : platform::Key::alt;
    e.keyboard.press(key);
    e.keyboard.release(key);
}

bool start_clicking(Engine& e, const Form& form) {
    if (e.run.clicking.load() || e.run.macro_playback.load())
        return false;
    if (!read_gui_settings(form, e.settings))
        return false;
    e.run.paused.store(false);
    e.run.clicks_made.store(0);
    e.run.start_mono_ns.store(e.clock.mono_ns());
    e.run.start_time.store(e.clock.wall());
    e.run.runs_started.fetch_add(1);
    e.run.clicking.store(true);
    post_running_captions(e.post, e.view, "Status: Running");
    e.post(e.view.update_timer);
    if (e.clock.wake)
        e.clock.wake(); // the idle worker clicks now, not after its nap
    return true;
}

void stop_clicking(Engine& e) {
    e.run.clicking.store(false);
    e.run.paused.store(false);
    e.run.start_time.store(std::nan(""));
    post_stopped_captions(e.post, e.view, e.start_key_name);
    e.post(e.view.update_status);
    e.post(e.view.update_timer);
}

void toggle_pause(Engine& e) {
    e.run.paused.store(!e.run.paused.load());
    RunState& run = e.run;
    RunView& v = e.view;
    e.post([&run, &v] { v.set_status(run.paused.load() ? "Status: Paused" : "Status: Running"); });
}

} // namespace varnok
