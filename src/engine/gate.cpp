#include "engine/gate.h"

#include <cstring>
#include <stdexcept>

namespace varnok {
namespace {

bool waiting_may_go_on(const Gate& g) {
    return g.run.clicking.load() && !g.run.paused.load();
}

bool same_image(const platform::ScreenImage& a, const platform::ScreenImage& b) {
    return a.width == b.width && a.height == b.height && a.stride == b.stride &&
           a.bgrx.size() == b.bgrx.size() &&
           std::memcmp(a.bgrx.data(), b.bgrx.data(), a.bgrx.size()) == 0;
}

// A failed check: without waiting, one interval and no click; with waiting, a poll every
// 0.1 s until `holds` says so, ended early (no click) by a stop or a pause.
template <class Holds> bool after_failure(Gate& g, const ClickerSettings& s, Holds holds) {
    if (!s.wait_indefinitely) {
        g.clock.sleep_ms(s.interval_ms);
        return false;
    }
    while (waiting_may_go_on(g)) {
        g.clock.nap_ms(kPollSleepMs);
        if (holds())
            break;
    }
    return waiting_may_go_on(g);
}

void capture(Gate& g) {
    if (!g.seams.capture(g.screen))
        throw std::runtime_error("capture failed");
}

bool image_check(Gate& g, const ClickerSettings& s) {
    if (!s.image_condition_enabled || s.template_path.empty() || !g.seams.exists(s.template_path))
        return true;
    try {
        capture(g);
        auto tmpl = g.seams.load_template(s.template_path, g.screen.width, g.screen.height);
        if (!tmpl)
            return true;
        double score = g.seams.score(*tmpl, g.screen);
        if (score >= kMatchThreshold)
            return true;
        return after_failure(g, s, [&] {
            std::swap(g.previous, g.screen);
            capture(g);
            // The same screen and the same template give the same score.
            if (!same_image(g.screen, g.previous))
                score = g.seams.score(*tmpl, g.screen);
            return score >= kMatchThreshold;
        });
    } catch (...) {
        return true; // any failure lets the check pass, quietly
    }
}

bool color_matches(Gate& g, const ClickerSettings& s) {
    platform::Rgb c = g.seams.pixel(s.color_x, s.color_y).value_or(platform::Rgb{0, 0, 0});
    return c.r == s.expected_color[0] && c.g == s.expected_color[1] && c.b == s.expected_color[2];
}

bool color_check(Gate& g, const ClickerSettings& s) {
    if (!s.color_condition_enabled || color_matches(g, s))
        return true;
    return after_failure(g, s, [&] { return color_matches(g, s); });
}

} // namespace

bool condition_gate(Gate& g) {
    const ClickerSettings s = g.settings.get(); // one copy, template_path included
    return image_check(g, s) && color_check(g, s);
}

} // namespace varnok
