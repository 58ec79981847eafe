#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/gate.h"
#include "fakes/fake_platform.h"

namespace varnok {
namespace {

using Calls = std::vector<std::string>;

// The gate on scripted seams; every capture, read, template load and sleep is recorded.
struct Rig {
    RunState run;
    SettingsStore settings;
    fake::CallLog rec;
    fake::FakeTime time;
    Gate g{.run = run, .settings = settings};
    bool file_exists = true;
    fake::FakeScreen screen{.log = &rec}; // 100x50, black; reads: `screen.pixels`, then nothing
    bool template_ok = true;
    std::deque<double> scores;         // next scores; empty: 0.5
    std::function<void()> after_sleep; // run after each sleep (a stop, a pause)

    Rig() {
        time.recorder = &rec;
        g.clock = time.clock();
        auto sleep_ms = g.clock.sleep_ms, nap_ms = g.clock.nap_ms;
        g.clock.sleep_ms = [this, sleep_ms](std::int64_t ms) {
            sleep_ms(ms);
            if (after_sleep)
                after_sleep();
        };
        g.clock.nap_ms = [this, nap_ms](std::int64_t ms) {
            nap_ms(ms);
            if (after_sleep)
                after_sleep();
        };
        g.seams.exists = [this](const std::string& p) {
            rec.add("exists " + p);
            return file_exists;
        };
        g.seams.screen = screen.capture();
        g.seams.screen.capture_area = {}; // no area capture unless a case gives one
        g.seams.load_template = [this](const std::string& p, int w,
                                       int h) -> std::shared_ptr<const Template> {
            rec.add("load " + p + " " + std::to_string(w) + "x" + std::to_string(h));
            // The score seam never looks inside: any non-null template will do.
            static int some_template;
            return template_ok ? std::shared_ptr<const Template>(
                                     reinterpret_cast<const Template*>(&some_template),
                                     [](const Template*) {})
                               : nullptr;
        };
        g.seams.score = [this](const Template&, const platform::ScreenImage&, double enough) {
            rec.add(enough == 0.8 ? "match" : "match at " + std::to_string(enough));
            if (scores.empty())
                return 0.5;
            double v = scores.front();
            scores.pop_front();
            if (v < 0)
                throw std::runtime_error("the match failed");
            return v;
        };
        run.clicking = true;
    }
    void with(const std::function<void(ClickerSettings&)>& change) {
        ClickerSettings s;
        s.interval_ms = 250;
        change(s);
        settings.replace(s);
    }
};

void image_on(ClickerSettings& s) {
    s.image_condition_enabled = true;
    s.template_path = "/t.png";
}

TEST(condition_gate, image_check_rows) {
    struct Case {
        const char* name;
        std::function<void(Rig&)> setup;
        bool click;
        Calls want;
    };
    const Case cases[] = {
        {"image off: no capture", [](Rig& r) { r.with([](ClickerSettings&) {}); }, true, {}},
        {"empty path: no capture",
         [](Rig& r) { r.with([](ClickerSettings& s) { s.image_condition_enabled = true; }); },
         true,
         {}},
        {"nothing at the path: no capture",
         [](Rig& r) {
             r.file_exists = false;
             r.with(image_on);
         },
         true,
         {"exists /t.png"}},
        {"not an image (or a folder, or larger than the screen): passes after one capture",
         [](Rig& r) {
             r.template_ok = false;
             r.with(image_on);
         },
         true,
         {"exists /t.png", "capture", "load /t.png 100x50"}},
        {"0.8 passes",
         [](Rig& r) {
             r.scores = {0.8};
             r.with(image_on);
         },
         true,
         {"exists /t.png", "capture", "load /t.png 100x50", "match"}},
        {"below 0.8 without waiting: one interval, no click",
         [](Rig& r) {
             r.scores = {0.7999};
             r.with(image_on);
         },
         false,
         {"exists /t.png", "capture", "load /t.png 100x50", "match", "sleep 250"}},
        {"a failed capture passes",
         [](Rig& r) {
             r.screen.capture_ok = false;
             r.with(image_on);
         },
         true,
         {"exists /t.png", "capture"}},
        {"a failed match passes",
         [](Rig& r) {
             r.scores = {-1};
             r.with(image_on);
         },
         true,
         {"exists /t.png", "capture", "load /t.png 100x50", "match"}},
        {"waiting: polls every 0.1 s with the same template until it matches",
         [](Rig& r) {
             r.scores = {0.3, 0.4, 0.9};
             r.with([](ClickerSettings& s) {
                 image_on(s);
                 s.wait_indefinitely = true;
             });
         },
         true,
         {"exists /t.png", "capture", "load /t.png 100x50", "match", "nap 100", "capture", "match",
          "nap 100", "capture", "match"}},
        {"waiting: a failure during the wait passes",
         [](Rig& r) {
             r.scores = {0.3, -1};
             r.with([](ClickerSettings& s) {
                 image_on(s);
                 s.wait_indefinitely = true;
             });
         },
         true,
         {"exists /t.png", "capture", "load /t.png 100x50", "match", "nap 100", "capture",
          "match"}},
    };
    for (const auto& c : cases) {
        Rig r;
        c.setup(r);
        EXPECT_EQ(condition_gate(r.g), c.click) << c.name;
        EXPECT_EQ(r.rec.take(), c.want) << c.name;
    }
}

// Where the template was found last, a capture of that area alone answers a check that
// finds it there; anything else (not found there, no such area, a failed capture of it,
// another screen size) goes to the whole screen as before.
TEST(condition_gate, image_check_looks_where_it_found_the_template_first) {
    struct Case {
        const char* name;
        std::optional<platform::ScreenArea> found;
        bool area_capture_ok;
        std::deque<double> area_scores, scores;
        int screen_width;
        bool click;
        Calls want;
    };
    const platform::ScreenArea area{.x = 10, .y = 20, .width = 40, .height = 30};
    const Case cases[] = {
        {"found there again: that area alone",
         area,
         true,
         {0.8},
         {},
         100,
         true,
         {"exists /t.png", "load /t.png 100x50", "capture area 10 20 40x30", "area match"}},
        {"gone from there: the whole screen decides",
         area,
         true,
         {0.7999},
         {0.9},
         100,
         true,
         {"exists /t.png", "load /t.png 100x50", "capture area 10 20 40x30", "area match",
          "capture", "match"}},
        {"gone from there and absent: no click",
         area,
         true,
         {0.5},
         {0.5},
         100,
         false,
         {"exists /t.png", "load /t.png 100x50", "capture area 10 20 40x30", "area match",
          "capture", "match", "sleep 250"}},
        {"not found last time: the whole screen",
         std::nullopt,
         true,
         {},
         {0.9},
         100,
         true,
         {"exists /t.png", "load /t.png 100x50", "capture", "match"}},
        {"the area cannot be captured: the whole screen",
         area,
         false,
         {},
         {0.9},
         100,
         true,
         {"exists /t.png", "load /t.png 100x50", "capture area 10 20 40x30", "capture", "match"}},
        {"the screen changed size: the template is read for the new size",
         area,
         true,
         {0.1},
         {0.9},
         120,
         true,
         {"exists /t.png", "load /t.png 120x50", "capture area 10 20 40x30", "area match",
          "capture", "load /t.png 100x50", "match"}},
    };
    for (const auto& c : cases) {
        Rig r;
        r.g.screen.width = c.screen_width;
        r.g.screen.height = 50;
        r.scores = c.scores;
        std::deque<double> area_scores = c.area_scores;
        r.g.seams.found_area = [&] { return c.found; };
        r.g.seams.screen.capture_area = [&](platform::ScreenImage&, platform::ScreenArea a) {
            r.rec.add("capture area " + std::to_string(a.x) + " " + std::to_string(a.y) + " " +
                      std::to_string(a.width) + "x" + std::to_string(a.height));
            return c.area_capture_ok;
        };
        r.g.seams.area_score = [&](const Template&, const platform::ScreenImage&) {
            r.rec.add("area match");
            const double v = area_scores.front();
            area_scores.pop_front();
            return v;
        };
        r.with(image_on);
        EXPECT_EQ(condition_gate(r.g), c.click) << c.name;
        EXPECT_EQ(r.rec.take(), c.want) << c.name;
    }
}

// A template larger than the last screen is not at that size; after the screen grew (a
// monitor added), the check must look at the screen as it is now, not pass for good.
TEST(condition_gate, a_template_too_large_for_the_last_screen_is_tried_on_the_screen_now) {
    for (const bool present : {false, true}) {
        Rig r;
        r.g.screen.width = 60; // the last capture, before the screen grew to 100x50
        r.g.screen.height = 50;
        r.scores = {present ? 0.9 : 0.5};
        r.g.seams.found_area = [] { return std::optional<platform::ScreenArea>(); };
        r.g.seams.screen.capture_area = [](platform::ScreenImage&, platform::ScreenArea) {
            return false;
        };
        r.g.seams.area_score = [](const Template&, const platform::ScreenImage&) { return 0.0; };
        auto fits = r.g.seams.load_template;
        r.g.seams.load_template = [&r, fits](const std::string& p, int w, int h) {
            auto t = fits(p, w, h);
            return w >= 80 ? t : nullptr; // the template is 80 wide
        };
        r.with(image_on);
        EXPECT_EQ(condition_gate(r.g), present);
        Calls want = {"exists /t.png", "load /t.png 60x50", "capture", "load /t.png 100x50",
                      "match"};
        if (!present)
            want.push_back("sleep 250");
        EXPECT_EQ(r.rec.take(), want);
        // The next check starts from the screen as it is now.
        EXPECT_EQ(r.g.screen.width, 100);
    }
}

TEST(condition_gate, colour_check_rows) {
    struct Case {
        const char* name;
        std::array<std::int64_t, 3> expected;
        std::deque<std::optional<platform::Rgb>> pixels;
        bool wait;
        bool click;
        Calls want;
    };
    const platform::Rgb red{255, 0, 0};
    const Case cases[] = {
        {"equal", {255, 0, 0}, {red}, false, true, {"read 7 9"}},
        {"one channel off by one", {255, 0, 1}, {red}, false, false, {"read 7 9", "sleep 250"}},
        {"a failed read is black", {0, 0, 0}, {std::nullopt}, false, true, {"read 7 9"}},
        {"a failed read is not red",
         {255, 0, 0},
         {std::nullopt},
         false,
         false,
         {"read 7 9", "sleep 250"}},
        {"waiting until it shows",
         {255, 0, 0},
         {std::nullopt, platform::Rgb{254, 0, 0}, red},
         true,
         true,
         {"read 7 9", "nap 100", "read 7 9", "nap 100", "read 7 9"}},
    };
    for (const auto& c : cases) {
        Rig r;
        r.screen.pixels = c.pixels;
        r.with([&](ClickerSettings& s) {
            s.color_condition_enabled = true;
            s.color_x = 7;
            s.color_y = 9;
            s.expected_color = c.expected;
            s.wait_indefinitely = c.wait;
        });
        EXPECT_EQ(condition_gate(r.g), c.click) << c.name;
        EXPECT_EQ(r.rec.take(), c.want) << c.name;
    }
}

TEST(condition_gate, waits_end_without_a_click_on_stop_or_pause) {
    // What happens during the third poll sleep; the last: a stop and a new start both
    // before the wait looks again (its screen read was slow): the new run does not go on
    // waiting with the old run's settings.
    const std::vector<std::pair<const char*, std::function<void(RunState&)>>> cases = {
        {"stop", [](RunState& run) { run.clicking = false; }},
        {"pause", [](RunState& run) { run.paused = true; }},
        {"stop, then a new start", [](RunState& run) { run.runs_started.fetch_add(1); }},
    };
    for (const auto& [what, change] : cases) {
        Rig r;
        r.with([](ClickerSettings& s) {
            s.color_condition_enabled = true;
            s.expected_color = {1, 2, 3};
            s.wait_indefinitely = true;
        });
        int naps = 0;
        r.after_sleep = [&, change = change] {
            if (++naps == 3)
                change(r.run);
        };
        EXPECT_FALSE(condition_gate(r.g)) << what;
        // The read after the poll sleep under way still happens; then no more sleep.
        EXPECT_EQ(r.rec.take(), (Calls{"read 0 0", "nap 100", "read 0 0", "nap 100", "read 0 0",
                                       "nap 100", "read 0 0"}))
            << what;
    }
}

TEST(condition_gate, both_conditions_wait_in_turn_and_a_passed_check_is_not_redone) {
    Rig r;
    r.scores = {0.1, 0.95};
    r.screen.pixels = {std::nullopt, platform::Rgb{9, 9, 9}};
    r.with([](ClickerSettings& s) {
        image_on(s);
        s.color_condition_enabled = true;
        s.expected_color = {9, 9, 9};
        s.wait_indefinitely = true;
    });
    EXPECT_TRUE(condition_gate(r.g));
    EXPECT_EQ(r.rec.take(),
              (Calls{"exists /t.png", "capture", "load /t.png 100x50", "match", "nap 100",
                     "capture", "match", "read 0 0", "nap 100", "read 0 0"}));
}

TEST(condition_gate, nothing_reaches_the_error_output) {
    testing::internal::CaptureStderr();
    Rig r;
    r.scores = {-1};
    r.screen.capture_ok = true;
    r.with([](ClickerSettings& s) {
        image_on(s);
        s.color_condition_enabled = true;
    });
    condition_gate(r.g);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

} // namespace
} // namespace varnok
