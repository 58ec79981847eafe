// Picking a point where the desktop's presses and the pointer cannot be observed (a
// Wayland compositor tells a program neither): a full-screen window shows a still image
// of the screen, and what the user does on it gives the point.
#pragma once

#include <QImage>
#include <QPoint>

#include <functional>
#include <optional>

namespace varnok {

// Shows `shot` (the whole screen, in the mouse controller's coordinates) full-screen and
// waits for a press on it: its point. Escape, or the window closed, gives nothing.
std::optional<QPoint> press_on_overlay(const QImage& shot);

// Where the pointer was over the still image when the wait ended.
struct PointerAtEnd {
    bool cancelled = false;     // Escape, or the window closed: the wait ended at once
    std::optional<QPoint> at{}; // nothing when the pointer never came over the image
};

// How a wait over the still image ends: called as the image is shown, with what ends the
// wait (safe to call at any time, also after the wait has ended otherwise).
using OverlayWait = std::function<void(std::function<void()> end)>;
// A wait of `ms` milliseconds from the moment the image is shown.
OverlayWait overlay_wait_ms(int ms);

// Shows `shot` full-screen until `wait` ends it and gives where the pointer was over it
// at the end.
PointerAtEnd pointer_on_overlay_after(const QImage& shot, const OverlayWait& wait);

} // namespace varnok
