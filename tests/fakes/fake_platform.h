// A recording fake of the input facility, a clock that moves only when slept on, and
// scripted randomness: tests compare the recorded text instead of mocking calls.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/clock.h"
#include "platform/platform.h"

namespace varnok::fake {

inline const char* name(platform::Button b) {
    switch (b) {
    case platform::Button::left:
        return "left";
    case platform::Button::right:
        return "right";
    case platform::Button::middle:
        return "middle";
    }
    return "?";
}

struct CallLog {
    std::mutex mutex;
    std::vector<std::string> calls;
    platform::Point cursor{500, 400};

    void add(std::string s) {
        std::lock_guard lock(mutex);
        calls.push_back(std::move(s));
    }
    std::vector<std::string> take() {
        std::lock_guard lock(mutex);
        auto out = std::move(calls);
        calls.clear();
        return out;
    }
};

inline platform::Mouse mouse(CallLog& r) {
    platform::Mouse m;
    m.position = [&r] {
        std::lock_guard lock(r.mutex);
        return r.cursor;
    };
    m.set_position = [&r](platform::Point p) {
        {
            std::lock_guard lock(r.mutex);
            r.cursor = p;
        }
        r.add("move " + std::to_string(p.x) + " " + std::to_string(p.y));
    };
    m.move_by = [&r](std::int64_t dx, std::int64_t dy) {
        {
            std::lock_guard lock(r.mutex);
            r.cursor = {r.cursor.x + dx, r.cursor.y + dy};
        }
        r.add("move_by " + std::to_string(dx) + " " + std::to_string(dy));
    };
    m.click = [&r](platform::Button b) { r.add(std::string("click ") + name(b)); };
    m.double_click = [&r](platform::Button b) { r.add(std::string("double ") + name(b)); };
    return m;
}

// A screen for the gate, the pickers and the whole window: each capture is a fresh image
// of `width` x `height` (black, then `paint`), an area is that part of it, and pixel reads
// answer the scripted `pixels` first, then `pixel`. With a log, every capture and read is
// recorded ("capture", "read X Y"). The screen must outlive its capture functions.
struct FakeScreen {
    CallLog* log = nullptr;
    bool capture_ok = true;
    int width = 100, height = 50;
    std::function<void(platform::ScreenImage&)> paint = {};
    std::deque<std::optional<platform::Rgb>> pixels = {}; // the next reads
    std::optional<platform::Rgb> pixel = {};              // every read after them

    platform::ScreenCapture capture() {
        FakeScreen* s = this;
        return {
            .capture =
                [s](platform::ScreenImage& into) {
                    if (s->log)
                        s->log->add("capture");
                    if (!s->capture_ok)
                        return false;
                    into.width = s->width;
                    into.height = s->height;
                    into.stride = static_cast<std::size_t>(s->width) * 4;
                    into.bgrx.assign(into.stride * static_cast<std::size_t>(s->height), 0);
                    if (s->paint)
                        s->paint(into);
                    return true;
                },
            .capture_area =
                [s](platform::ScreenImage& into, platform::ScreenArea a) {
                    platform::ScreenImage whole;
                    if (a.x < 0 || a.y < 0 || a.width <= 0 || a.height <= 0 ||
                        a.x + a.width > s->width || a.y + a.height > s->height ||
                        !s->capture().capture(whole))
                        return false;
                    into.width = a.width;
                    into.height = a.height;
                    into.stride = static_cast<std::size_t>(a.width) * 4;
                    into.bgrx.resize(into.stride * static_cast<std::size_t>(a.height));
                    for (int y = 0; y < a.height; ++y)
                        std::copy_n(whole.bgrx.data() +
                                        static_cast<std::size_t>(a.y + y) * whole.stride +
                                        static_cast<std::size_t>(a.x) * 4,
                                    into.stride,
                                    into.bgrx.data() + static_cast<std::size_t>(y) * into.stride);
                    return true;
                },
            .pixel = [s](std::int64_t x, std::int64_t y) -> std::optional<platform::Rgb> {
                if (s->log)
                    s->log->add("read " + std::to_string(x) + " " + std::to_string(y));
                if (s->pixels.empty())
                    return s->pixel;
                auto v = s->pixels.front();
                s->pixels.pop_front();
                return v;
            },
        };
    }
};

inline platform::Keyboard keyboard(CallLog& r) {
    platform::Keyboard k;
    auto key = [](platform::Key k2) { return k2 == platform::Key::shift ? "shift" : "alt"; };
    k.press = [&r, key](platform::Key k2) { r.add(std::string("press ") + key(k2)); };
    k.release = [&r, key](platform::Key k2) { r.add(std::string("release ") + key(k2)); };
    return k;
}

// Time moves only when a sleep is asked for; each sleep is also recorded.
struct FakeTime {
    std::int64_t mono_ns = 1'000'000'000'000;
    double wall = 1'700'000'000.0;
    CallLog* recorder = nullptr; // where sleeps are recorded, if anywhere

    Clock clock() {
        Clock c;
        c.wall = [this] { return wall; };
        c.mono_ns = [this] { return mono_ns; };
        c.sleep_ms = [this](std::int64_t ms) {
            if (recorder)
                recorder->add("sleep " + std::to_string(ms));
            if (ms > 0) {
                std::int64_t add = ms > INT64_MAX / 1'000'000 ? INT64_MAX / 4 : ms * 1'000'000;
                mono_ns += add;
                wall += static_cast<double>(ms) / 1000.0;
            }
        };
        c.nap_ms = [this](std::int64_t ms) {
            if (recorder)
                recorder->add("nap " + std::to_string(ms));
            if (ms > 0) {
                mono_ns += ms * 1'000'000;
                wall += static_cast<double>(ms) / 1000.0;
            }
        };
        c.wake = [this] {
            if (recorder)
                recorder->add("wake");
        };
        c.sleep_ns = [this](std::int64_t ns) {
            if (recorder)
                recorder->add("sleep_ns " + std::to_string(ns));
            if (ns > 0) {
                mono_ns += ns;
                wall += static_cast<double>(ns) / 1e9;
            }
        };
        return c;
    }
};

// Randomness from scripts: the next whole number and the next draw in [0, 1) are taken
// from the front of each queue; an empty queue answers the low end of the range / 0.99.
struct ScriptedRandom {
    std::deque<std::int64_t> ints;
    std::deque<double> draws;
    std::vector<std::pair<std::int64_t, std::int64_t>> ranges; // every range asked for

    Random random() {
        Random r;
        r.uniform_int = [this](std::int64_t lo, std::int64_t hi) {
            ranges.emplace_back(lo, hi);
            if (ints.empty())
                return lo;
            auto v = ints.front();
            ints.pop_front();
            return v;
        };
        r.uniform01 = [this] {
            if (draws.empty())
                return 0.99;
            auto v = draws.front();
            draws.pop_front();
            return v;
        };
        return r;
    }
};

// Global listeners that tests drive by hand: `fire` hands an event to every listener that
// has not been stopped, as X would.
template <class Event, class Listener> struct FakeListenerSet {
    struct One {
        std::function<void(const Event&)> on_event;
        std::shared_ptr<std::atomic<bool>> stopped = std::make_shared<std::atomic<bool>>(false);
    };
    std::vector<One> listeners;
    bool fail = false;
    // Run when a listener is stopped, before it counts as stopped (a late event).
    std::function<void()> on_stop;

    std::function<std::optional<Listener>(std::function<void(const Event&)>, std::string&)>
    starter() {
        return [this](std::function<void(const Event&)> on_event,
                      std::string& error) -> std::optional<Listener> {
            if (fail) {
                error = "no X server in this test";
                return std::nullopt;
            }
            listeners.push_back({std::move(on_event)});
            auto stopped = listeners.back().stopped;
            return Listener{[this, stopped] {
                if (on_stop)
                    on_stop();
                *stopped = true;
            }};
        };
    }
    int running() const {
        int n = 0;
        for (const auto& l : listeners)
            n += !*l.stopped;
        return n;
    }
    void fire(const Event& e) {
        for (auto& l : listeners)
            if (!*l.stopped)
                l.on_event(e);
    }
};

struct FakeListeners : FakeListenerSet<platform::PressedKey, platform::KeyboardListener> {
    void press(platform::KeyId key) { fire({key}); }
};

struct FakeMouseListeners : FakeListenerSet<platform::MouseEvent, platform::MouseListener> {
    void event(platform::MouseEvent e) { fire(e); }
    void press(std::int64_t x, std::int64_t y, unsigned button = 1) { fire({x, y, button, true}); }
};

} // namespace varnok::fake
