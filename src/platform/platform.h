// The platform seam: small structs of functions for the input facility. One X11
// implementation lives in platform/x11; tests use a fake that records every call.
#pragma once

#include <cstdint>
#include <functional>

namespace varnok::platform {

enum class Button { left, right, middle };
enum class Key { shift, alt };

struct Point {
    std::int64_t x = 0;
    std::int64_t y = 0;
    bool operator==(const Point&) const = default;
};

struct Mouse {
    std::function<Point()> position;
    std::function<void(Point)> set_position;
    std::function<void(std::int64_t dx, std::int64_t dy)> move_by;
    std::function<void(Button)> click;
    std::function<void(Button)> double_click; // two clicks as one double click
};

struct Keyboard {
    std::function<void(Key)> press;
    std::function<void(Key)> release;
};

} // namespace varnok::platform
