// The pickers' logic: the colour text, and taking the first press from a mouse listener.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace varnok {

// "#" and two lower-case hexadecimal digits per channel: "#ffd0d0".
std::string color_text(platform::Rgb c);

// The first press of any button that a listener reports; releases are ignored.
struct FirstPress {
    std::mutex mutex;
    std::optional<platform::Point> at; // guarded by mutex
    std::atomic<bool> done{false};

    void on_event(const platform::MouseEvent& ev);
};

// Starts a listener that fills `into`; nothing (with the reason) when it cannot.
std::optional<platform::MouseListener>
listen_for_first_press(const platform::StartMouseListener& start, std::shared_ptr<FirstPress> into,
                       std::string& error);

} // namespace varnok
