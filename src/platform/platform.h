// The platform seam: small structs of functions for input, the screen and hotkeys. Each
// backend (platform/x11, platform/wayland) fills them; tests use fakes that record calls.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/keys.h"

namespace varnok::platform {

enum class Button { left, right, middle };
enum class Key { shift, alt };

struct Point {
    std::int64_t x = 0;
    std::int64_t y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    std::int64_t width = 0;
    std::int64_t height = 0;
};

// The nearest point inside a screen of that size (every monitor: the root window). X11
// coordinates are 16-bit, so a point outside would wrap around instead.
inline Point clamp_to_screen(Point p, Size screen) {
    auto clamp = [](std::int64_t v, std::int64_t extent) {
        if (v < 0 || extent <= 0)
            return std::int64_t{0};
        return v >= extent ? extent - 1 : v;
    };
    return {clamp(p.x, screen.width), clamp(p.y, screen.height)};
}

// Positions given to `set_position` (and reached by `move_by`) are clamped to the screen.
struct Mouse {
    // Where the pointer is; nothing where it cannot be known (no Wayland protocol tells a
    // program where the pointer is outside its own windows).
    std::function<std::optional<Point>()> position;
    std::function<void(Point)> set_position;
    std::function<void(std::int64_t dx, std::int64_t dy)> move_by;
    std::function<void(Button)> click;
    std::function<void(Button)> double_click; // two clicks as one double click
};

struct Keyboard {
    std::function<void(Key)> press;
    std::function<void(Key)> release;
};

struct PressedKey {
    KeyId key = 0;
};

// A global keyboard listener: reports every key press on the desktop on a thread of its
// own, without consuming it.
struct KeyboardListener {
    // Asks the listener to stop and returns at once; no press is handed over after that.
    std::function<void()> stop;
};

// Starts a listener; nothing (with the reason in the string) when it cannot.
using StartKeyboardListener = std::function<std::optional<KeyboardListener>(
    std::function<void(const PressedKey&)> on_press, std::string& error)>;

// The hotkeys the user chose.
struct HotkeyKeys {
    KeyId start = 0;   // starts a run, or stops it when it is also the stop key
    KeyId stop = 0;    // stops a run
    KeyId stealth = 0; // hides the window or shows it again
    bool operator==(const HotkeyKeys&) const = default;
};

// Where global hotkeys come from: a listener that hears every key, the compositor's own
// key bindings, or nothing (the user binds keys to the command line). What a key does is
// the hotkey dispatch's rule wherever it comes from.
struct HotkeySource {
    // Makes `keys` the hotkeys, replacing those bound before; false when it cannot.
    // `error` gets a line for the user for each thing that went wrong (on success too:
    // an old binding that could not be removed).
    std::function<bool(const HotkeyKeys& keys, std::string& error)> bind;
    // Releases what was bound; `error` gets one line when something is left behind.
    std::function<void(std::string& error)> unbind;
    // Empty where "Hotkey Settings" assigns the keys; else where the user sets them.
    std::string keys_set_elsewhere;
};

// Makes a source that hands every hotkey press it hears to `on_key` (on a thread of its
// own); a source that runs commands itself never calls it.
using MakeHotkeySource = std::function<HotkeySource(std::function<void(KeyId)> on_key)>;

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

// A screen image in the X server's own layout: 4 bytes a pixel, blue, green, red, unused;
// rows `stride` bytes apart.
struct ScreenImage {
    int width = 0;
    int height = 0;
    std::size_t stride = 0;
    std::vector<std::uint8_t> bgrx;
    Rgb at(int x, int y) const {
        const std::uint8_t* p =
            bgrx.data() + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * 4;
        return {p[2], p[1], p[0]};
    }
};

// A rectangle of the screen, in the mouse controller's coordinates.
struct ScreenArea {
    std::int64_t x = 0, y = 0;
    int width = 0, height = 0;
};

// The screen-capture facility, in the mouse controller's coordinates. Failures are quiet.
struct ScreenCapture {
    // The whole screen (every monitor) into `into`, reusing its buffer; false on failure.
    std::function<bool(ScreenImage& into)> capture;
    // One rectangle of it into `into` (its pixel (0, 0) is the area's corner); false on
    // failure, an area not wholly on the screen included.
    std::function<bool(ScreenImage& into, ScreenArea area)> capture_area;
    // One pixel; nothing when it cannot be read (a point off the screen included).
    std::function<std::optional<Rgb>(std::int64_t x, std::int64_t y)> pixel;
};

// One event of a global mouse listener: a press or a release of `button` (the logical
// button applications see: 1 left, 2 middle, 3 right, 8 and 9 side buttons), at the
// pointer's root position when it happened. Wheel turns are not reported.
struct MouseEvent {
    std::int64_t x = 0;
    std::int64_t y = 0;
    unsigned button = 0;
    bool pressed = false;
};

// A global mouse listener: reports presses and releases on the desktop on a thread of its
// own, without consuming them.
struct MouseListener {
    // Hands over every event the server saw before the call, then stops; returns once that
    // is done (or after a bounded wait). Nothing is handed over after it returns.
    std::function<void()> stop;
};

// Starts a listener and returns once it is listening; nothing (with the reason) when it
// cannot.
using StartMouseListener = std::function<std::optional<MouseListener>(
    std::function<void(const MouseEvent&)> on_event, std::string& error)>;

} // namespace varnok::platform
