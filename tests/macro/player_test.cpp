#include <gtest/gtest.h>

#include <stdexcept>

#include "fakes/fake_platform.h"
#include "macro/player.h"

namespace varnok {
namespace {

using Calls = std::vector<std::string>;

struct Rig {
    RunState run;
    MacroStore macros;
    RunView view;
    fake::CallLog rec;
    fake::FakeTime time;
    std::vector<std::function<void()>> spawned;
    Calls ui;
    Player p{.run = run, .macros = macros, .view = view};

    Rig() {
        time.recorder = &rec;
        p.mouse = fake::mouse(rec);
        p.clock = time.clock();
        p.post = [this](std::function<void()> f) { f(); };
        p.start_key_name = [] { return std::string("f6"); };
        p.spawn = [this](std::function<void()> body) { spawned.push_back(std::move(body)); };
        view.set_start_caption = [this](const std::string& t) { ui.push_back("caption " + t); };
        view.set_status = [this](const std::string& t) { ui.push_back("status " + t); };
    }
    void load(const char* json) {
        std::string error;
        auto m = read_macro(json, error);
        ASSERT_TRUE(m) << error;
        macros.replace(std::make_shared<MacroList>(std::move(*m)));
    }
    // "Play", then the player thread's body run here.
    bool play() {
        if (!rec_play(p))
            return false;
        EXPECT_TRUE(run.macro_playback);
        EXPECT_TRUE(run.clicking);
        auto body = std::move(spawned.back());
        spawned.clear();
        body();
        return true;
    }
};

TEST(player, plays_each_action_with_its_wait_and_button) {
    Rig g;
    g.load("[{\"x\": 10, \"y\": 20, \"button\": \"left\", \"delay\": 0},"
           " {\"x\": 30.4, \"y\": 40.6, \"button\": \"right\", \"delay\": 12.5},"
           " {\"x\": 1, \"y\": 2, \"button\": \"Left\", \"delay\": -4},"
           " {\"x\": 65636, \"y\": -1e30, \"button\": \"middle\", \"delay\": 1000}]");
    g.run.clicks_made = 7;
    g.run.paused = true;
    ASSERT_TRUE(g.play());
    EXPECT_EQ(g.rec.take(), (Calls{"move 10 20", "click left", "sleep_ns 12500000", "move 30 41",
                                   "click right", "move 1 2", "click middle", "sleep_ns 1000000000",
                                   "move 65636 -9223372036854775808", "click middle"}));
    EXPECT_FALSE(g.run.clicking);
    EXPECT_FALSE(g.run.macro_playback);
    EXPECT_EQ(g.run.clicks_made, 7); // a playback counts no clicks
    EXPECT_TRUE(g.run.paused);       // and takes no notice of the pause flag
    EXPECT_EQ(g.ui, (Calls{"caption Running...", "status Status: Playing macro",
                           "caption Start (f6)", "status Status: Stopped"}));
}

TEST(player, stop_during_a_wait_gives_one_more_click) {
    Rig g;
    g.load("[{\"x\": 1, \"y\": 1, \"button\": \"left\", \"delay\": 3000},"
           " {\"x\": 2, \"y\": 2, \"button\": \"left\", \"delay\": 10}]");
    g.p.clock.sleep_ns = [&g](std::int64_t ns) {
        g.rec.add("sleep_ns " + std::to_string(ns));
        g.run.clicking = false; // F7 during the wait
    };
    ASSERT_TRUE(g.play());
    EXPECT_EQ(g.rec.take(), (Calls{"sleep_ns 3000000000", "move 1 1", "click left"}));
    EXPECT_FALSE(g.run.macro_playback);
}

TEST(player, nothing_starts_when_empty_running_or_playing) {
    Rig g;
    EXPECT_FALSE(g.play()); // empty
    g.load("[{\"x\": 1, \"y\": 1, \"button\": \"left\", \"delay\": 0}]");
    g.run.clicking = true;
    EXPECT_FALSE(g.play());
    g.run.clicking = false;
    g.run.macro_playback = true; // winding down after a stop
    EXPECT_FALSE(g.play());
    EXPECT_TRUE(g.spawned.empty());
    EXPECT_TRUE(g.rec.take().empty());
}

TEST(player, keeps_its_list_and_plays_presses_appended_to_it) {
    Rig g;
    g.load("[{\"x\": 1, \"y\": 1, \"button\": \"left\", \"delay\": 5}]");
    std::shared_ptr<MacroList> played = g.macros.get();
    g.p.clock.sleep_ns = [&](std::int64_t) {
        // While it plays: a recording appends to the played list, then "Clear".
        {
            std::lock_guard lock(g.macros.mutex);
            if (played->size() == 1)
                played->push_back((*played)[0]);
        }
        g.macros.replace(std::make_shared<MacroList>());
    };
    ASSERT_TRUE(g.play());
    EXPECT_EQ(g.rec.take(), (Calls{"move 1 1", "click left", "move 1 1", "click left"}));
}

TEST(player, failures_end_the_playback_with_both_flags_down) {
    struct Case {
        const char* json;
        bool mouse_fails;
        Calls want;
    };
    const Case cases[] = {
        {"[{\"x\": 1, \"y\": 1, \"button\": \"left\", \"delay\": 0}]", true, {}},
        // beyond 64-bit nanoseconds (about 292 years): no wait, the playback ends
        {"[{\"x\": 1, \"y\": 1, \"button\": \"left\", \"delay\": 9300000000000}]", false, {}},
        {"[{\"x\": 1, \"y\": 1, \"button\": \"left\", \"delay\": 0},"
         " {\"x\": 2, \"y\": 2, \"button\": \"left\", \"delay\": 1e300}]",
         false,
         {"move 1 1", "click left"}},
    };
    for (const auto& c : cases) {
        Rig g;
        g.load(c.json);
        if (c.mouse_fails)
            g.p.mouse.set_position = [](platform::Point) {
                throw std::runtime_error("the mouse refused");
            };
        testing::internal::CaptureStderr();
        ASSERT_TRUE(g.play());
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(g.rec.take(), c.want) << c.json;
        EXPECT_NE(err.find("macro playback ended"), std::string::npos) << c.json;
        EXPECT_FALSE(g.run.clicking);
        EXPECT_FALSE(g.run.macro_playback);
        EXPECT_EQ(g.ui.back(), "status Status: Stopped");
    }
    // The longest wait that can be represented is really waited.
    Rig g;
    g.load("[{\"x\": 1, \"y\": 1, \"button\": \"left\", \"delay\": 9000000000000}]");
    ASSERT_TRUE(g.play());
    EXPECT_EQ(g.rec.take(), (Calls{"sleep_ns 9000000000000000000", "move 1 1", "click left"}));
}

} // namespace
} // namespace varnok
