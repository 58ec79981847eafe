#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>
#include <thread>

#include "engine/engine.h"
#include "fakes/fake_platform.h"

namespace varnok {
namespace {

using Calls = std::vector<std::string>;

// An engine on fakes. Posted work is queued and run by `drain`, as the UI thread would.
struct Rig {
    RunState run;
    SettingsStore settings;
    fake::CallLog rec;
    fake::FakeTime time;
    fake::ScriptedRandom rnd;
    std::vector<std::function<void()>> posted;
    Calls ui; // what the posted work did to widgets
    Form form;
    Engine e{.run = run,
             .settings = settings,
             .mouse = fake::mouse(rec),
             .keyboard = fake::keyboard(rec)};

    Rig() {
        time.recorder = &rec;
        e.clock = time.clock();
        e.rng = rnd.random();
        e.post = [this](std::function<void()> f) { posted.push_back(std::move(f)); };
        e.view.set_start_caption = [this](const std::string& t) { ui.push_back("caption " + t); };
        e.view.set_status = [this](const std::string& t) { ui.push_back("status " + t); };
        e.view.update_status = [this] { ui.push_back("update_status"); };
        e.view.update_timer = [this] { ui.push_back("update_timer"); };
        e.view.update_cps_graph = [this] { ui.push_back("update_cps_graph"); };
        e.gate = [] { return true; };
        e.start_key_name = [] { return std::string("f6"); };
        e.last_sample_ns = time.mono_ns;
    }
    Calls drain() {
        auto work = std::move(posted);
        posted.clear();
        for (auto& f : work)
            f();
        auto out = std::move(ui);
        ui.clear();
        return out;
    }
    void settings_with(const std::function<void(ClickerSettings&)>& change) {
        ClickerSettings s;
        change(s);
        settings.replace(s);
    }
};

TEST(do_click, default_single_left_at_cursor_with_jitter) {
    Rig r;
    r.rnd.ints = {3, -2};
    do_click(r.e);
    EXPECT_EQ(r.rec.take(), (Calls{"move_by 3 -2", "click left"}));
    EXPECT_EQ(r.rnd.ranges, (std::vector<std::pair<std::int64_t, std::int64_t>>{{-3, 3}, {-3, 3}}));
    EXPECT_EQ(r.run.clicks_made, 1);
    EXPECT_EQ(r.run.last_second_clicks, 1);
    EXPECT_EQ(r.drain(), (Calls{"update_status", "update_cps_graph"}));
}

TEST(do_click, cursor_is_set_even_without_offsets) {
    Rig r;
    r.settings_with([](ClickerSettings& s) { s.jitter_enabled = false; });
    do_click(r.e);
    EXPECT_EQ(r.rec.take(), (Calls{"move_by 0 0", "click left"}));
    EXPECT_TRUE(r.rnd.ranges.empty());
}

TEST(do_click, fixed_point_ignores_the_cursor) {
    Rig r;
    r.settings_with([](ClickerSettings& s) {
        s.jitter_enabled = false;
        s.use_fixed_pos = true;
        s.pos_x = 100;
        s.pos_y = 200;
    });
    do_click(r.e);
    r.rec.cursor = {9, 9};
    do_click(r.e);
    EXPECT_EQ(r.rec.take(), (Calls{"move 100 200", "click left", "move 100 200", "click left"}));
}

TEST(do_click, long_burst_ends_at_a_stop_after_its_tenth_click) {
    struct Case {
        std::int64_t burst;
        int stop_after; // the run stops during the gap after this click (0: never)
        int want_clicks;
    };
    const Case cases[] = {
        {5, 2, 5},     // up to 10 clicks a burst always completes
        {10, 1, 10},   //
        {300, 3, 10},  // past the 10th click it tests the run first
        {300, 12, 12}, //
        {300, 0, 300}, // no stop: all of it
    };
    for (const auto& c : cases) {
        Rig r;
        r.settings_with([&](ClickerSettings& s) {
            s.jitter_enabled = false;
            s.burst_count = c.burst;
        });
        r.run.clicking = true;
        int clicks = 0;
        r.e.mouse.click = [&](platform::Button) {
            if (++clicks == c.stop_after)
                r.run.clicking = false;
        };
        do_click(r.e);
        EXPECT_EQ(clicks, c.want_clicks) << c.burst << " stopped after " << c.stop_after;
        EXPECT_EQ(r.run.clicks_made, 1);
    }
}

TEST(do_click, button_and_click_type_table) {
    struct Case {
        const char *button, *type;
        std::int64_t burst;
        Calls want;
    };
    const Case cases[] = {
        {"left", "single", 1, {"click left"}},
        {"right", "single", 1, {"click right"}},
        {"middle", "double", 1, {"double middle"}},
        {"sideways", "single", 1, {"click left"}},
        {"left", "triple", 1, {"click left"}},
        {"right", "double", 0, {"double right"}},
        {"left",
         "double",
         3,
         {"click left", "sleep 20", "click left", "sleep 20", "click left", "sleep 20"}},
    };
    for (const auto& c : cases) {
        Rig r;
        r.settings_with([&](ClickerSettings& s) {
            s.jitter_enabled = false;
            s.mouse_button = c.button;
            s.click_type = c.type;
            s.burst_count = c.burst;
        });
        do_click(r.e);
        Calls got = r.rec.take();
        got.erase(got.begin()); // the cursor move
        EXPECT_EQ(got, c.want) << c.button << " " << c.type << " " << c.burst;
        EXPECT_EQ(r.run.clicks_made, 1);
    }
}

TEST(anti_afk, move_then_maybe_a_key) {
    Rig r;
    r.rnd.draws = {0.05, 0.4};
    r.rnd.ints = {-10, 10, 1};
    anti_afk_step(r.e);
    EXPECT_EQ(r.rec.take(), (Calls{"move_by -10 10", "press alt", "release alt"}));

    r.rnd.draws = {0.09, 0.5};
    r.rnd.ints = {4, -4};
    anti_afk_step(r.e);
    EXPECT_EQ(r.rec.take(), (Calls{"move_by 4 -4"}));

    r.rnd.draws = {0.1};
    anti_afk_step(r.e);
    EXPECT_TRUE(r.rec.take().empty());
}

TEST(run_control, start_publishes_and_posts_in_order) {
    Rig r;
    r.run.paused = true;
    r.run.clicks_made = 50;
    r.form.ms_var.set("250");
    ASSERT_TRUE(start_clicking(r.e, r.form));
    EXPECT_TRUE(r.run.clicking);
    EXPECT_FALSE(r.run.paused);
    EXPECT_EQ(r.run.clicks_made, 0);
    EXPECT_DOUBLE_EQ(r.run.start_time, r.time.wall);
    EXPECT_EQ(r.settings.interval_ms(), 250);
    // No refresh of the clicks label at a start.
    EXPECT_EQ(r.drain(), (Calls{"caption Running...", "status Status: Running", "update_timer"}));
    EXPECT_EQ(r.rec.take(), (Calls{"wake"})); // the idle worker's nap ends: it clicks now
}

TEST(run_control, start_ignored_while_running_or_playing) {
    Rig r;
    ASSERT_TRUE(start_clicking(r.e, r.form));
    r.drain();
    r.run.clicks_made = 7;
    r.form.ms_var.set("999");
    r.rec.take();
    EXPECT_FALSE(start_clicking(r.e, r.form));
    EXPECT_TRUE(r.rec.take().empty()); // nothing woken either
    EXPECT_EQ(r.run.clicks_made, 7);
    EXPECT_EQ(r.settings.interval_ms(), 100);
    EXPECT_TRUE(r.drain().empty());

    Rig p;
    p.run.macro_playback = true;
    EXPECT_FALSE(start_clicking(p.e, p.form));
    EXPECT_FALSE(p.run.clicking);
}

TEST(run_control, failed_conversion_starts_nothing) {
    Rig r;
    r.form.burst_var.set("many");
    EXPECT_FALSE(start_clicking(r.e, r.form));
    EXPECT_FALSE(r.run.clicking);
    EXPECT_TRUE(r.drain().empty());
}

TEST(run_control, stop_lowers_flags_at_once_and_posts_widget_work) {
    Rig r;
    ASSERT_TRUE(start_clicking(r.e, r.form));
    r.drain();
    r.run.paused = true;
    r.e.start_key_name = [] { return std::string("f9"); };
    stop_clicking(r.e);
    EXPECT_FALSE(r.run.clicking);
    EXPECT_FALSE(r.run.paused);
    EXPECT_TRUE(std::isnan(r.run.start_time.load()));
    EXPECT_EQ(r.drain(), (Calls{"caption Start (f9)", "status Status: Stopped", "update_status",
                                "update_timer"}));
    stop_clicking(r.e); // while idle: the same widget work again
    EXPECT_EQ(r.drain().size(), 4u);
}

TEST(run_control, pause_and_resume) {
    Rig r;
    ASSERT_TRUE(start_clicking(r.e, r.form));
    r.drain();
    r.run.clicks_made = 3;
    toggle_pause(r.e);
    EXPECT_TRUE(r.run.paused);
    EXPECT_EQ(r.drain(), (Calls{"status Status: Paused"}));
    r.rec.take();
    clicker_pass(r.e);
    EXPECT_EQ(r.rec.take(), (Calls{"nap 50"})); // idles, no click: a plain sleep
    toggle_pause(r.e);
    EXPECT_EQ(r.drain(), (Calls{"status Status: Running"}));
    clicker_pass(r.e);
    EXPECT_EQ(r.run.clicks_made, 4);
    EXPECT_TRUE(r.run.clicking);
}

TEST(clicker_pass, running_pass_clicks_then_sleeps_the_interval) {
    Rig r;
    r.form.jitter_var.set(false);
    r.form.ms_var.set("10");
    ASSERT_TRUE(start_clicking(r.e, r.form));
    clicker_pass(r.e);
    EXPECT_EQ(r.rec.take(), (Calls{"wake", "move_by 0 0", "click left", "sleep_ns 10000000"}));
}

// The interval is counted from the moment the click was sent: what the pass does after it
// (the UI post, anti-AFK, a stop) comes off the sleep; what it does before (a burst's gaps)
// does not.
TEST(clicker_pass, interval_counts_from_the_click) {
    struct Case {
        const char* what;
        std::int64_t ms, burst, post_costs_ns;
        const char* want_last;
    };
    const Case cases[] = {
        {"nothing after the click", 10, 1, 0, "sleep_ns 10000000"},
        {"a slow post", 10, 1, 300'000, "sleep_ns 9700000"},
        {"a burst's gaps are before the click is counted", 10, 3, 0, "sleep_ns 10000000"},
        {"a post as long as the interval", 10, 1, 10'000'000, "click left"},
        {"a post slower than the interval", 10, 1, 12'000'000, "click left"},
    };
    for (const auto& c : cases) {
        Rig r;
        r.form.jitter_var.set(false);
        r.form.ms_var.set(std::to_string(c.ms));
        r.form.burst_var.set(std::to_string(c.burst));
        ASSERT_TRUE(start_clicking(r.e, r.form));
        r.e.post = [&r, cost = c.post_costs_ns](std::function<void()> f) {
            r.time.mono_ns += cost;
            r.posted.push_back(std::move(f));
        };
        r.rec.take();
        std::int64_t before = r.time.mono_ns;
        clicker_pass(r.e);
        Calls got = r.rec.take();
        EXPECT_EQ(got.back(), c.want_last) << c.what;
        if (c.post_costs_ns < c.ms * 1'000'000) { // the pass lasts its gaps and the interval
            EXPECT_EQ(r.time.mono_ns - before,
                      (c.burst > 1 ? c.burst * kBurstGapMs : 0) * 1'000'000 + c.ms * 1'000'000)
                << c.what;
        }
    }
}

TEST(clicker_pass, gate_refusal_ends_the_pass_without_sleep) {
    Rig r;
    ASSERT_TRUE(start_clicking(r.e, r.form));
    r.e.gate = [] { return false; };
    clicker_pass(r.e);
    EXPECT_EQ(r.rec.take(), (Calls{"wake"})); // the start's; the pass itself sleeps nothing
    EXPECT_EQ(r.run.clicks_made, 0);
}

TEST(clicker_pass, idle_while_macro_plays) {
    Rig r;
    r.run.clicking = true;
    r.run.macro_playback = true;
    clicker_pass(r.e);
    EXPECT_EQ(r.rec.take(), (Calls{"nap 50"}));
}

TEST(clicker_pass, repeat_limit_stops_after_exactly_n_actions) {
    Rig r;
    r.form.rep_infinite_var.set(false);
    r.form.rep_count_var.set("5");
    r.form.burst_var.set("3");
    ASSERT_TRUE(start_clicking(r.e, r.form));
    for (int i = 0; i < 20; ++i)
        clicker_pass(r.e);
    EXPECT_EQ(r.run.clicks_made, 5);
    EXPECT_FALSE(r.run.clicking);
    int clicks = 0;
    for (const auto& c : r.rec.take())
        clicks += c == "click left";
    EXPECT_EQ(clicks, 15);
    Calls ui = r.drain();
    auto stop = std::find(ui.begin(), ui.end(), "caption Start (f6)");
    ASSERT_LE(stop + 4, ui.end());
    EXPECT_EQ(Calls(stop, stop + 4), (Calls{"caption Start (f6)", "status Status: Stopped",
                                            "update_status", "update_timer"}));
    EXPECT_EQ(std::count(ui.begin(), ui.end(), "caption Start (f6)"), 1);
}

TEST(clicker_pass, limit_stop_still_sleeps_the_interval) {
    Rig r;
    r.form.rep_infinite_var.set(false);
    r.form.ms_var.set("300");
    ASSERT_TRUE(start_clicking(r.e, r.form));
    r.rec.take();
    clicker_pass(r.e);
    Calls got = r.rec.take();
    EXPECT_EQ(got.back(), "sleep_ns 300000000");
    EXPECT_FALSE(r.run.clicking);
}

TEST(clicker_pass, huge_interval_is_slept_whole) {
    Rig r;
    r.form.hrs_var.set("99999999999999");
    ASSERT_TRUE(start_clicking(r.e, r.form));
    r.rec.take();
    clicker_pass(r.e);
    EXPECT_EQ(r.rec.take().back(),
              "sleep " + std::to_string(std::numeric_limits<std::int64_t>::max()));
}

// Any length is slept in pieces that add up to it, none longer than an hour, so that the
// longest interval neither overflows nor ends at once.
TEST(sleep_in_pieces, pieces_add_up_and_stay_short) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    struct Row {
        std::int64_t length;
        std::vector<std::int64_t> first_pieces; // at most 4 are taken
    };
    const Row rows[] = {
        {0, {}},
        {-5, {}},
        {1, {1}},
        {kLongestSleepMs, {kLongestSleepMs}},
        {2 * kLongestSleepMs + 7, {kLongestSleepMs, kLongestSleepMs, 7}},
        {kMax, {kLongestSleepMs, kLongestSleepMs, kLongestSleepMs, kLongestSleepMs}},
    };
    struct Enough {};
    for (const Row& row : rows) {
        std::vector<std::int64_t> pieces;
        try {
            sleep_in_pieces(row.length, kLongestSleepMs, [&](std::int64_t piece) {
                pieces.push_back(piece);
                if (pieces.size() == 4)
                    throw Enough{};
            });
        } catch (Enough) {
        }
        EXPECT_EQ(pieces, row.first_pieces) << row.length;
    }
    // The longest piece in nanoseconds still fits.
    EXPECT_LT(kLongestSleepMs, kMax / 1'000'000);
}

TEST(precise_sleep, never_ends_early) {
    using namespace std::chrono;
    for (int i = 0; i < 5; ++i) {
        auto t0 = steady_clock::now();
        precise_sleep_ms(15);
        EXPECT_GE(steady_clock::now() - t0, milliseconds(15));
    }
}

// A wake ends the nap under way, or the next one when it comes first; naps without a
// wake run their length. (The naps are a minute long: only a wake ends them in time.)
TEST(system_clock, a_wake_ends_a_nap) {
    using namespace std::chrono;
    Clock c = system_clock();
    std::atomic<bool> napped{false};
    std::thread sleeper([&] {
        c.nap_ms(60'000);
        napped = true;
    });
    // Woken until it ends: a wake before the nap began ends it at once too.
    const auto t0 = steady_clock::now();
    while (!napped && steady_clock::now() - t0 < seconds(30)) {
        c.wake();
        std::this_thread::sleep_for(milliseconds(10));
    }
    sleeper.join();
    EXPECT_LT(steady_clock::now() - t0, seconds(30));
    // One wake, seen by the next nap only: the one after sleeps its length.
    c.wake();
    const auto t1 = steady_clock::now();
    c.nap_ms(60'000);
    EXPECT_LT(steady_clock::now() - t1, seconds(30));
    const auto t2 = steady_clock::now();
    c.nap_ms(30);
    EXPECT_GE(steady_clock::now() - t2, milliseconds(30));
}

TEST(cps, samples_are_raw_counts_capped_at_60_with_mean) {
    Rig r;
    for (int i = 1; i <= 70; ++i) {
        r.run.last_second_clicks = i;
        r.time.mono_ns += 1'000'000'000;
        take_cps_sample_if_due(r.e);
    }
    CpsValues cps = r.run.cps_copy();
    ASSERT_EQ(cps.history.size(), 60u);
    EXPECT_EQ(cps.history.front(), 11);
    EXPECT_EQ(cps.history.back(), 70);
    EXPECT_EQ(cps.current, 70);
    EXPECT_DOUBLE_EQ(cps.avg, 40.5);
    EXPECT_EQ(r.run.last_second_clicks, 0);
}

TEST(cps, sample_only_after_a_full_second) {
    Rig r;
    r.run.last_second_clicks = 4;
    r.time.mono_ns += 999'999'999;
    take_cps_sample_if_due(r.e);
    EXPECT_TRUE(r.run.cps_copy().history.empty());
    r.time.mono_ns += 1;
    take_cps_sample_if_due(r.e);
    EXPECT_EQ(r.run.cps_copy().history, (std::deque<std::int64_t>{4}));
    EXPECT_EQ(r.drain(), (Calls{"update_cps_graph"}));
}

TEST(cps, five_second_interval_gives_samples_of_one) {
    Rig r;
    r.form.sec_var.set("5");
    r.form.ms_var.set("0");
    ASSERT_TRUE(start_clicking(r.e, r.form));
    for (int i = 0; i < 4; ++i)
        clicker_pass(r.e);
    CpsValues cps = r.run.cps_copy();
    EXPECT_EQ(cps.history, (std::deque<std::int64_t>{1, 1, 1}));
    EXPECT_EQ(cps.current, 1);
}

TEST(cps, idle_worker_samples_zero_about_every_second) {
    Rig r;
    for (int i = 0; i < 100; ++i) // 100 passes of 50 ms: 5 s
        clicker_pass(r.e);
    CpsValues cps = r.run.cps_copy();
    EXPECT_GE(cps.history.size(), 4u);
    EXPECT_LE(cps.history.size(), 5u);
    for (auto v : cps.history)
        EXPECT_EQ(v, 0);
}

} // namespace
} // namespace varnok
