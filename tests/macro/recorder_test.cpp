#include <gtest/gtest.h>

#include "fakes/fake_platform.h"
#include "macro/recorder.h"

namespace varnok {
namespace {

struct Rig {
    MacroStore macros;
    std::atomic<bool> recording{false};
    fake::FakeMouseListeners mice;
    double now = 1702000000.0;
    int refreshes = 0; // posted refreshes, run at once here
    int direct_refreshes = 0;
    Recorder r{.macros = macros, .recording = recording};

    Rig() {
        r.start_mouse_listener = mice.starter();
        r.wall = [this] { return now; };
        r.post = [this](std::function<void()> f) {
            ++refreshes;
            f();
            --direct_refreshes;
        };
        r.update_macro_list = [this] { ++direct_refreshes; };
    }
    std::vector<std::string> lines() {
        MacroList m = macros.copy();
        std::vector<std::string> out;
        for (std::size_t i = 0; i < m.size(); ++i)
            out.push_back(macro_line(i, m[i]));
        return out;
    }
};

using Lines = std::vector<std::string>;

TEST(recorder, presses_with_delays_cut_toward_zero) {
    Rig g;
    rec_start(g.r);
    EXPECT_TRUE(g.recording);
    g.mice.press(640, 360);
    g.now += 0.9999;
    g.mice.press(700, 410, 3);
    g.now += 0.2509;
    g.mice.press(1, 2, 8); // a side button
    g.now -= 5;            // the clock went back
    g.mice.press(3, 4, 2);
    EXPECT_EQ(g.lines(), (Lines{"1: left at (640,360) +0ms", "2: right at (700,410) +999ms",
                                "3: middle at (1,2) +250ms", "4: middle at (3,4) +-5000ms"}));
    MacroList m = g.macros.copy();
    EXPECT_EQ(write_macro({m[0]}), "[{\"type\": \"click\", \"x\": 640, \"y\": 360, \"button\": "
                                   "\"left\", \"delay\": 0, \"time\": 1702000000.0}]");
    EXPECT_EQ(g.refreshes, 5); // the start, then one per press
}

TEST(recorder, releases_and_presses_while_not_recording_store_nothing) {
    Rig g;
    g.mice.press(1, 1); // no listener yet
    rec_start(g.r);
    g.mice.event({5, 5, 1, false});
    EXPECT_TRUE(g.macros.copy().empty());
    g.recording = false; // as if lowered: the handler tests the flag first
    g.mice.press(1, 1);
    EXPECT_TRUE(g.macros.copy().empty());
}

TEST(recorder, stop_drains_the_press_on_stop_rec_and_then_stores_nothing) {
    Rig g;
    rec_start(g.r);
    g.mice.press(10, 10);
    // The press on "Stop Rec" reaches the listener only as it is being stopped.
    g.mice.on_stop = [&g] { g.mice.press(50, 520); };
    rec_stop(g.r);
    g.mice.on_stop = nullptr;
    EXPECT_FALSE(g.recording);
    EXPECT_EQ(g.mice.running(), 0);
    g.mice.press(99, 99);
    EXPECT_EQ(g.lines(), (Lines{"1: left at (10,10) +0ms", "2: left at (50,520) +0ms"}));
    rec_stop(g.r); // while not recording: nothing changes
    EXPECT_EQ(g.lines().size(), 2u);
}

TEST(recorder, record_twice_leaves_one_listener_and_stores_each_press_once) {
    Rig g;
    rec_start(g.r);
    g.mice.press(1, 1);
    std::shared_ptr<MacroList> first = g.macros.get();
    rec_start(g.r);
    EXPECT_EQ(g.mice.running(), 1);
    EXPECT_TRUE(g.macros.copy().empty());
    EXPECT_EQ(first->size(), 1u); // the old list is left alone
    g.mice.press(2, 2);
    g.mice.press(3, 3);
    EXPECT_EQ(g.lines(), (Lines{"1: left at (2,2) +0ms", "2: left at (3,3) +0ms"}));
}

TEST(recorder, clear_while_recording_goes_on_with_delay_zero) {
    Rig g;
    rec_start(g.r);
    g.mice.press(1, 1);
    g.now += 3;
    int direct = g.direct_refreshes;
    rec_clear(g.r);
    EXPECT_EQ(g.direct_refreshes, direct + 1); // refreshed at once, not posted
    EXPECT_TRUE(g.recording);
    g.mice.press(2, 2);
    EXPECT_EQ(g.lines(), (Lines{"1: left at (2,2) +0ms"}));
}

TEST(recorder, after_an_action_without_a_numeric_time_the_delay_is_zero) {
    Rig g;
    rec_start(g.r);
    std::string error;
    auto imported = read_macro("[{\"x\": 1, \"y\": 2, \"delay\": 7, \"button\": \"left\"}]", error);
    ASSERT_TRUE(imported);
    g.macros.replace(std::make_shared<MacroList>(*imported));
    g.mice.press(5, 5);
    EXPECT_EQ(g.lines(), (Lines{"1: left at (1,2) +7ms", "2: left at (5,5) +0ms"}));
}

TEST(recorder, listener_that_cannot_start_lowers_the_flag) {
    Rig g;
    g.mice.fail = true;
    testing::internal::CaptureStderr();
    rec_start(g.r);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(g.recording);
    EXPECT_NE(err.find("cannot record"), std::string::npos);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
}

TEST(delay_ms, saturates_and_cuts_toward_zero) {
    EXPECT_EQ(delay_ms(10.9999, 10.0), 999);
    EXPECT_EQ(delay_ms(10.0, 10.9999), -999);
    EXPECT_EQ(delay_ms(1e300, 0), INT64_MAX);
    EXPECT_EQ(delay_ms(-1e300, 0), INT64_MIN);
}

} // namespace
} // namespace varnok
