#include "macro/recorder.h"

#include "core/report.h"
#include "core/text.h"

namespace varnok {

const char* button_name(unsigned button) {
    if (button == 1)
        return "left";
    if (button == 3)
        return "right";
    return "middle";
}

std::int64_t delay_ms(double now, double last_time) {
    return saturated_int64((now - last_time) * 1000.0);
}

namespace {

// Stops the listener after it has handed over every press the server saw before.
void drain_listener(Recorder& r) {
    if (r.listener) {
        r.listener->stop();
        r.listener.reset();
    }
}

} // namespace

void on_click(Recorder& r, const platform::MouseEvent& ev) {
    if (!r.recording.load() || !ev.pressed)
        return;
    {
        std::lock_guard lock(r.macros.mutex);
        MacroList& list = *r.macros.current;
        std::int64_t delay = 0;
        if (r.last_list.lock() == r.macros.current && r.last_length == list.size()) {
            delay = delay_ms(r.wall(), r.last_time);
        } else if (!list.empty()) {
            // After an action with no numeric "time" (an imported one may lack it) the
            // delay is 0, as after no action.
            const Members before = members_of(list.back());
            const JsonValue* last = member(before, "time");
            if (last && last->is_number())
                delay = delay_ms(r.wall(), number_value(*last));
        }
        double time = r.wall();
        list.push_back(action_of({{"type", JsonValue::of_text("click")},
                                  {"x", JsonValue::of_whole(ev.x)},
                                  {"y", JsonValue::of_whole(ev.y)},
                                  {"button", JsonValue::of_text(button_name(ev.button))},
                                  {"delay", JsonValue::of_whole(delay)},
                                  {"time", JsonValue::of_real(time)}}));
        r.last_list = r.macros.current;
        r.last_length = list.size();
        r.last_time = time;
    }
    r.post(r.update_macro_list);
}

void record_mouse(Recorder& r) {
    std::string error;
    Recorder* rp = &r;
    r.listener =
        r.start_mouse_listener([rp](const platform::MouseEvent& ev) { on_click(*rp, ev); }, error);
    if (!r.listener) {
        r.recording.store(false);
        report_error("cannot record: " + error);
    }
}

void rec_start(Recorder& r) {
    drain_listener(r);
    r.macros.replace(std::make_shared<MacroList>());
    r.recording.store(true);
    r.post(r.update_macro_list);
    record_mouse(r);
}

void rec_stop(Recorder& r) {
    // The press on "Stop Rec" is handed over before the listener stops, so it is stored.
    drain_listener(r);
    r.recording.store(false);
}

void rec_clear(Recorder& r) {
    r.macros.replace(std::make_shared<MacroList>());
    r.update_macro_list();
}

} // namespace varnok
