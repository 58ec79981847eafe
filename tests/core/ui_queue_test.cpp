#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "core/ui_queue.h"

namespace varnok {
namespace {

TEST(post_to_ui, runs_in_posting_order_across_threads) {
    std::vector<int> seen; // touched only by the draining thread
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&seen, t] {
            for (int i = 0; i < 500; ++i)
                post_to_ui([&seen, t, i] { seen.push_back(t * 1000 + i); });
        });
    for (auto& th : threads)
        th.join();
    run_posted_ui_work();
    ASSERT_EQ(seen.size(), 2000u);
    std::vector<int> last(4, -1);
    for (int v : seen) {
        EXPECT_GT(v % 1000, last[v / 1000]);
        last[v / 1000] = v % 1000;
    }
}

TEST(post_to_ui, nested_drain_keeps_order) {
    std::vector<std::string> seen;
    post_to_ui([&] {
        seen.push_back("a-begin");
        run_posted_ui_work(); // a modal box's nested loop
        seen.push_back("a-end");
    });
    post_to_ui([&] { seen.push_back("b"); });
    post_to_ui([&] { seen.push_back("c"); });
    run_posted_ui_work();
    EXPECT_EQ(seen, (std::vector<std::string>{"a-begin", "b", "c", "a-end"}));
}

TEST(post_to_ui, waker_called_per_post) {
    int wakes = 0;
    set_ui_waker([&wakes] { ++wakes; });
    post_to_ui([] {});
    post_to_ui([] {});
    set_ui_waker(nullptr);
    run_posted_ui_work();
    EXPECT_EQ(wakes, 2);
}

// Keeping delays is switched on for one test at a time; off again, nothing is kept.
struct KeptDelays {
    KeptDelays() { keep_posted_work_delays(true); }
    ~KeptDelays() { keep_posted_work_delays(false); }
};

TEST(post_to_ui, delays_kept_while_switched_on) {
    run_posted_ui_work();
    KeptDelays kept;
    for (int i = 0; i < 100; ++i)
        post_to_ui([] {});
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    post_to_ui([] {});
    run_posted_ui_work();
    PostedWorkDelays d = take_posted_work_delays();
    EXPECT_EQ(d.tasks, 101u);
    EXPECT_GE(d.max_ns, 20'000'000); // the first tasks waited the sleep
    EXPECT_LE(d.p50_ns, d.p99_ns);
    EXPECT_LE(d.p99_ns, d.max_ns);
    EXPECT_EQ(take_posted_work_delays().tasks, 0u); // a take empties the record
}

TEST(post_to_ui, no_delays_kept_while_switched_off) {
    {
        KeptDelays kept;
        post_to_ui([] {});
    } // switched off before the task runs
    post_to_ui([] {});
    run_posted_ui_work();
    EXPECT_EQ(take_posted_work_delays().tasks, 0u);
}

} // namespace
} // namespace varnok
