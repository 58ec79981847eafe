#include "macro/player.h"

#include <cmath>
#include <stdexcept>

#include "core/report.h"
#include "core/text.h"

namespace varnok {
namespace {

const JsonValue& usable(const Members& a, const char* name, JsonValue::Kind kind) {
    const JsonValue* v = member(a, name);
    bool ok = v && (kind == JsonValue::Kind::text ? v->kind == kind : v->is_number());
    if (!ok)
        throw std::runtime_error(std::string("an action without a usable \"") + name + "\"");
    return *v;
}

// A position to the nearest whole pixel; the mouse controller keeps it on the screen.
std::int64_t pixel(const JsonValue& n) {
    if (n.kind == JsonValue::Kind::whole)
        return whole_saturated(n.whole);
    return saturated_int64(std::round(n.real));
}

// Any name but "left" and "right" plays the middle button, as a macro's player does; the
// click worker's own fallback (the left button) is another rule, its own.
platform::Button button_of(const std::string& name) {
    if (name == "left")
        return platform::Button::left;
    if (name == "right")
        return platform::Button::right;
    return platform::Button::middle;
}

// One action: its wait, the cursor, one click.
void play_action(Player& p, const MacroAction& action) {
    const Members a = members_of(action);
    const double delay = number_value(usable(a, "delay", JsonValue::Kind::whole));
    const std::int64_t x = pixel(usable(a, "x", JsonValue::Kind::whole));
    const std::int64_t y = pixel(usable(a, "y", JsonValue::Kind::whole));
    const platform::Button button = button_of(usable(a, "button", JsonValue::Kind::text).text);
    if (delay > 0) {
        const double ns = delay * 1e6;
        if (!(ns < 9.2233720368547758e18))
            throw std::runtime_error("a delay of " + real_text(delay) + " ms is too long to wait");
        p.clock.sleep_ns(static_cast<std::int64_t>(ns));
    }
    p.mouse.set_position({x, y});
    p.mouse.click(button);
}

} // namespace

bool rec_play(Player& p) {
    if (p.run.clicking.load() || p.run.macro_playback.load())
        return false;
    std::shared_ptr<MacroList> played = p.macros.get();
    {
        std::lock_guard lock(p.macros.mutex);
        if (played->empty())
            return false;
    }
    p.run.macro_playback.store(true);
    p.run.clicking.store(true);
    Player* pp = &p;
    try {
        p.spawn([pp, played] { play_macro(*pp, played); });
    } catch (const std::exception& ex) {
        p.run.clicking.store(false);
        p.run.macro_playback.store(false);
        report_error(std::string("cannot play the macro: ") + ex.what());
        return false;
    }
    return true;
}

void play_macro(Player& p, std::shared_ptr<MacroList> played) {
    try {
        post_running_captions(p.post, p.view, "Status: Playing macro");
        for (std::size_t i = 0;; ++i) {
            MacroAction action;
            {
                std::lock_guard lock(p.macros.mutex);
                if (i >= played->size())
                    break;
                action = (*played)[i];
            }
            if (!p.run.clicking.load())
                break;
            play_action(p, action);
        }
    } catch (const std::exception& ex) {
        report_error(std::string("macro playback ended: ") + ex.what());
    }
    p.run.clicking.store(false);
    p.run.macro_playback.store(false);
    post_stopped_captions(p.post, p.view, p.start_key_name);
}

} // namespace varnok
