#include "input/pickers.h"

#include <cstdio>

namespace varnok {

std::string color_text(platform::Rgb c) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c.r, c.g, c.b);
    return buf;
}

void FirstPress::on_event(const platform::MouseEvent& ev) {
    if (!ev.pressed || done.load())
        return;
    {
        std::lock_guard lock(mutex);
        at = platform::Point{ev.x, ev.y};
    }
    done.store(true);
}

std::optional<platform::MouseListener>
listen_for_first_press(const platform::StartMouseListener& start, std::shared_ptr<FirstPress> into,
                       std::string& error) {
    if (!start) {
        error = "no mouse listener";
        return std::nullopt;
    }
    return start([into](const platform::MouseEvent& ev) { into->on_event(ev); }, error);
}

} // namespace varnok
