#include "platform/portal/portal_streams.h"

#include <gtest/gtest.h>

namespace varnok::platform {
namespace {

// Two monitors side by side, the right one lower and smaller.
const std::vector<PortalStream> two = {
    {.node = 40, .x = 0, .y = 0, .width = 1280, .height = 720},
    {.node = 41, .x = 1280, .y = 100, .width = 800, .height = 600},
};

TEST(portal_streams, a_point_goes_to_the_monitor_that_holds_it_or_the_nearest_edge) {
    struct Case {
        Point p;
        StreamPoint expected;
    };
    const Case cases[] = {
        {{0, 0}, {40, 0, 0}},
        {{1279, 719}, {40, 1279, 719}},
        {{1280, 100}, {41, 0, 0}},
        {{1500, 300}, {41, 220, 200}},
        {{2079, 699}, {41, 799, 599}},
        {{1500, 50}, {41, 220, 0}},    // above the lower monitor: its top edge
        {{1500, 710}, {41, 220, 599}}, // below it, nearer to it than to the left one
        {{-50, -50}, {40, 0, 0}},      // off the layout: the nearest corner
        {{5000, 400}, {41, 799, 300}}, // far right
        {{INT64_MAX, INT64_MIN}, {41, 799, 0}},
    };
    for (const Case& c : cases) {
        const std::optional<StreamPoint> got = stream_point(two, c.p);
        ASSERT_TRUE(got) << c.p.x << "," << c.p.y;
        EXPECT_EQ(*got, c.expected)
            << c.p.x << "," << c.p.y << " went to " << got->node << " " << got->x << "," << got->y;
    }
}

TEST(portal_streams, no_stream_or_one_of_no_size_carries_no_move) {
    EXPECT_FALSE(stream_point({}, {10, 10}));
    EXPECT_EQ(streams_problem({}), "the desktop shared no screen");
    const std::vector<PortalStream> empty_one = {two[0], {.node = 42, .width = 0, .height = 720}};
    EXPECT_FALSE(stream_point(empty_one, {10, 10}));
    EXPECT_EQ(streams_problem(empty_one), "the desktop shared a screen of no size");
    EXPECT_EQ(streams_problem(two), "");
}

TEST(portal_streams, the_layout_reaches_the_furthest_edges) {
    const Size s = streams_layout(two);
    EXPECT_EQ(s.width, 2080);
    EXPECT_EQ(s.height, 720);
}

TEST(portal_streams, request_paths_name_the_sender_as_the_portal_does) {
    EXPECT_EQ(portal_request_path(":1.42", "varnok3"),
              "/org/freedesktop/portal/desktop/request/1_42/varnok3");
    EXPECT_EQ(portal_request_path(":1.2.3", "t"),
              "/org/freedesktop/portal/desktop/request/1_2_3/t");
}

} // namespace
} // namespace varnok::platform
