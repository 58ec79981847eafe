#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <system_error>

#include <vector>

#include "scheduler/scheduler.h"

namespace varnok {
namespace {

TEST(parse_time, strict_format) {
    const std::pair<const char*, std::optional<TimeOfDay>> cases[] = {
        {"9:05", TimeOfDay{9, 5}},    {"09:5", TimeOfDay{9, 5}},     {"0:0", TimeOfDay{0, 0}},
        {"23:59", TimeOfDay{23, 59}}, {"24:00", std::nullopt},       {"12:60", std::nullopt},
        {"12", std::nullopt},         {"012:30", std::nullopt},      {"12:30:00", std::nullopt},
        {"12.30", std::nullopt},      {" 12:30", std::nullopt},      {"12:30 ", std::nullopt},
        {":30", std::nullopt},        {"12:", std::nullopt},         {"+1:30", std::nullopt},
        {"", std::nullopt},           {"\xd9\xa1:30", std::nullopt},
    };
    for (const auto& [text, want] : cases)
        EXPECT_EQ(parse_time(text), want) << "\"" << text << "\"";
}

// Every text of up to five characters over the characters that matter, against the
// format as sscanf reads it: one or two digits, a colon, one or two digits, nothing more.
TEST(parse_time, every_short_text_over_its_alphabet) {
    const std::string alphabet = "01234569: +a";
    std::string text;
    long checked = 0;
    auto visit = [&](auto&& self, std::size_t left) -> void {
        char h[3] = {}, m[3] = {};
        int used = -1;
        std::optional<TimeOfDay> want;
        if (std::sscanf(text.c_str(), "%2[0-9]:%2[0-9]%n", h, m, &used) == 2 &&
            used == static_cast<int>(text.size()) && std::atoi(h) <= 23 && std::atoi(m) <= 59)
            want = TimeOfDay{std::atoi(h), std::atoi(m)};
        ASSERT_EQ(parse_time(text), want) << "\"" << text << "\"";
        ++checked;
        if (left == 0)
            return;
        for (char c : alphabet) {
            text.push_back(c);
            self(self, left - 1);
            text.pop_back();
        }
    };
    visit(visit, 5);
    EXPECT_EQ(checked, 271'453); // 1 + 12 + 12^2 + ... + 12^5
}

TEST(in_window, half_open_and_never_wraps) {
    TimeOfDay nine{9, 0}, five{17, 0};
    EXPECT_TRUE(in_window(16 * 3600 + 59 * 60 + 59.0, nine, five));
    EXPECT_FALSE(in_window(17 * 3600.0, nine, five));
    EXPECT_TRUE(in_window(9 * 3600.0, nine, five));
    EXPECT_FALSE(in_window(9 * 3600.0 - 0.001, nine, five));
    EXPECT_FALSE(in_window(23 * 3600.0, {22, 0}, {6, 0}));
    EXPECT_FALSE(in_window(3 * 3600.0, {22, 0}, {6, 0}));
    EXPECT_FALSE(in_window(8 * 3600.0, {8, 0}, {8, 0}));
}

struct Rig {
    Scheduler s;
    double now = 12 * 3600.0;
    bool clicking = false;
    std::vector<std::string> did;
    std::vector<std::function<void()>> spawned; // checker bodies, run by hand

    Rig() {
        s.local_seconds = [this] { return now; };
        s.sleep_one_second = [] {};
        s.spawn = [this](std::function<void()> body) { spawned.push_back(std::move(body)); };
        s.clicking = [this] { return clicking; };
        s.post_start_clicking = [this] { did.push_back("start"); };
        s.stop_clicking = [this] {
            did.push_back("stop");
            clicking = false;
        };
    }
};

void activate(Rig& r, TimeOfDay start, TimeOfDay stop) {
    std::string error;
    EXPECT_TRUE(activate_scheduler(r.s, start, stop, error)) << error;
}

TEST(scheduler, starts_inside_and_stops_outside) {
    Rig r;
    activate(r, {11, 0}, {13, 0});
    ASSERT_EQ(r.spawned.size(), 1u);
    EXPECT_TRUE(scheduler_check_once(r.s));
    EXPECT_EQ(r.did, (std::vector<std::string>{"start"}));
    r.clicking = true;
    EXPECT_TRUE(scheduler_check_once(r.s)); // inside, running: nothing
    r.now = 13 * 3600.0;
    EXPECT_TRUE(scheduler_check_once(r.s));
    EXPECT_EQ(r.did.back(), "stop");
    // An empty window (start not before stop) stops every run.
    activate(r, {22, 0}, {6, 0});
    r.clicking = true;
    EXPECT_TRUE(scheduler_check_once(r.s));
    EXPECT_EQ(r.did.back(), "stop");
    EXPECT_EQ(r.spawned.size(), 1u); // still one checker
}

TEST(scheduler, stop_then_activation_leaves_exactly_one_checker) {
    Rig r;
    activate(r, {11, 0}, {13, 0});
    stop_scheduler(r.s);
    activate(r, {11, 0}, {14, 0}); // before the old checker tested the flag
    EXPECT_EQ(r.spawned.size(), 1u);
    EXPECT_TRUE(scheduler_check_once(r.s)); // the old checker goes on with the new window

    stop_scheduler(r.s);
    EXPECT_FALSE(scheduler_check_once(r.s)); // the checker ends
    activate(r, {11, 0}, {13, 0});
    EXPECT_EQ(r.spawned.size(), 2u); // and the next activation starts a new one
}

TEST(scheduler, deactivation_leaves_the_run_alone) {
    Rig r;
    activate(r, {11, 0}, {12, 0});
    r.clicking = true;
    stop_scheduler(r.s);
    EXPECT_FALSE(scheduler_check_once(r.s));
    EXPECT_TRUE(r.did.empty());
    EXPECT_TRUE(r.clicking);
}

TEST(scheduler, checker_that_cannot_start_leaves_everything_as_it_was) {
    Rig r;
    auto spawn = r.s.spawn;
    r.s.spawn = [](std::function<void()>) {
        throw std::system_error(EAGAIN, std::generic_category());
    };
    std::string error;
    EXPECT_FALSE(activate_scheduler(r.s, {11, 0}, {13, 0}, error));
    EXPECT_NE(error.find("checker"), std::string::npos);
    EXPECT_FALSE(r.s.scheduler_active);
    EXPECT_FALSE(r.s.window);
    EXPECT_FALSE(r.s.checker_running);
    // Once threads can be started again, "Set Times" works.
    r.s.spawn = spawn;
    activate(r, {11, 0}, {13, 0});
    EXPECT_EQ(r.spawned.size(), 1u);
    EXPECT_TRUE(scheduler_check_once(r.s));
    EXPECT_EQ(r.did, (std::vector<std::string>{"start"}));
}

} // namespace
} // namespace varnok
