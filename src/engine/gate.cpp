#include "engine/gate.h"

#include <stdexcept>

namespace varnok {
namespace {

// While the run the check began in goes on: not stopped, not paused, and no other run
// started since.
bool waiting_may_go_on(const Gate& g, std::int64_t run) {
    return g.run.clicking.load() && !g.run.paused.load() && g.run.runs_started.load() == run;
}

// A failed check: without waiting, one interval and no click; with waiting, a poll every
// 0.1 s until `holds` says so, ended early (no click) by a stop or a pause.
template <class Holds>
bool after_failure(Gate& g, const ClickerSettings& s, std::int64_t run, Holds holds) {
    if (!s.wait_indefinitely) {
        g.clock.sleep_ms(s.interval_ms);
        return false;
    }
    while (waiting_may_go_on(g, run)) {
        g.clock.nap_ms(kPollSleepMs);
        if (holds())
            break;
    }
    return waiting_may_go_on(g, run);
}

void capture(Gate& g) {
    if (!g.seams.screen.capture(g.screen))
        throw std::runtime_error("capture failed");
}

// The template found again where it was found last, from a capture of that area alone:
// a position that reaches `enough` there reaches it on the whole screen.
bool found_where_it_was(Gate& g, const Template& t, double enough) {
    const auto area = g.seams.found_area();
    return area && g.seams.screen.capture_area(g.area, *area) &&
           g.seams.area_score(t, g.area) >= enough;
}

bool image_check(Gate& g, const ClickerSettings& s, std::int64_t run) {
    if (!s.image_condition_enabled || s.template_path.empty() || !g.seams.exists(s.template_path))
        return true;
    try {
        const double enough = s.image_match_threshold;
        std::shared_ptr<const Template> tmpl;
        const int width = g.screen.width, height = g.screen.height;
        if (width > 0 && g.seams.found_area && g.seams.screen.capture_area && g.seams.area_score) {
            tmpl = g.seams.load_template(s.template_path, width, height);
            if (tmpl && found_where_it_was(g, *tmpl, enough))
                return true;
            // No template at the last screen's size: the screen may have grown since;
            // the capture below tells, and the template is read again for its size.
        }
        capture(g);
        if (!tmpl || g.screen.width != width || g.screen.height != height)
            tmpl = g.seams.load_template(s.template_path, g.screen.width, g.screen.height);
        if (!tmpl)
            return true;
        if (g.seams.score(*tmpl, g.screen, enough) >= enough)
            return true;
        return after_failure(g, s, run, [&] {
            capture(g);
            return g.seams.score(*tmpl, g.screen, enough) >= enough;
        });
    } catch (...) {
        return true; // any failure lets the check pass, quietly
    }
}

bool color_matches(Gate& g, const ClickerSettings& s) {
    platform::Rgb c = g.seams.screen.pixel(s.color_x, s.color_y).value_or(platform::Rgb{0, 0, 0});
    return c.r == s.expected_color[0] && c.g == s.expected_color[1] && c.b == s.expected_color[2];
}

bool color_check(Gate& g, const ClickerSettings& s, std::int64_t run) {
    if (!s.color_condition_enabled || color_matches(g, s))
        return true;
    return after_failure(g, s, run, [&] { return color_matches(g, s); });
}

} // namespace

bool condition_gate(Gate& g) {
    const std::int64_t run = g.run.runs_started.load(); // before the settings it started with
    const ClickerSettings s = g.settings.get();         // one copy, template_path included
    return image_check(g, s, run) && color_check(g, s, run);
}

} // namespace varnok
