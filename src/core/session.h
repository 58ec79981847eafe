// The kind of desktop session the program runs in, and the choice of backend.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace varnok {

// A Wayland session: WAYLAND_DISPLAY is set, or XDG_SESSION_TYPE is "wayland". There the
// program runs under Xwayland, and what it clicks, hears and sees is X11 applications only.
bool wayland_session(const char* wayland_display, const char* xdg_session_type);

// Whether $XDG_CURRENT_DESKTOP (a colon-separated list) names GNOME.
bool gnome_desktop(const char* xdg_current_desktop);

// A backend as the choice sees it: its name and whether it can serve this session.
struct BackendProbe {
    std::string name;
    // Whether it can serve, with the reason when not (it may connect to find out).
    std::function<bool(std::string& why)> serves;
};

// The backend for clicks, keys and the screen, as an index into `order`, the order in
// which backends are tried: the first that serves, the last one (which is not asked)
// when none before it does. `forced` (VARNOK_BACKEND; empty or unset: chosen) names one,
// which is asked and must serve. Nothing, with the reason in `error`, when the forced
// backend cannot serve or no backend has that name. A probe is asked only when its
// answer matters.
std::optional<std::size_t>
choose_backend(const char* forced, const std::vector<BackendProbe>& order, std::string& error);

// The probe's reason when WAYLAND_DISPLAY names no compositor; empty when it does.
std::string wayland_display_missing(const char* wayland_display);

} // namespace varnok
