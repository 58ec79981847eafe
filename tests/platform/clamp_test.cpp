#include <gtest/gtest.h>

#include "platform/platform.h"

namespace varnok::platform {
namespace {

TEST(clamp_to_screen, points_outside_land_on_the_nearest_edge) {
    const Size screen{1280, 1024};
    struct Case {
        Point in, want;
    };
    const Case cases[] = {
        {{640, 512}, {640, 512}},
        {{0, 0}, {0, 0}},
        {{1279, 1023}, {1279, 1023}},
        {{1280, 1024}, {1279, 1023}},
        {{99999, 10}, {1279, 10}}, // would wrap to the left edge as a 16-bit coordinate
        {{65636, 70000}, {1279, 1023}},
        {{-3, -40000}, {0, 0}},
        {{INT64_MAX, INT64_MIN}, {1279, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(clamp_to_screen(c.in, screen), c.want) << c.in.x << "," << c.in.y;
    EXPECT_EQ(clamp_to_screen({5, 5}, {0, 0}), (Point{0, 0}));
}

} // namespace
} // namespace varnok::platform
