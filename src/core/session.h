// The kind of desktop session the program runs in.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace varnok {

// A Wayland session: WAYLAND_DISPLAY is set, or XDG_SESSION_TYPE is "wayland". There the
// program runs under Xwayland, and what it clicks, hears and sees is X11 applications only.
bool wayland_session(const char* wayland_display, const char* xdg_session_type);

enum class Backend { x11, wayland };

// The backend for clicks, keys and the screen, from VARNOK_BACKEND (empty or unset:
// chosen by the session) and WAYLAND_DISPLAY. `wayland_offers` connects to the compositor
// and tells whether it offers what the Wayland backend needs, with the reason when not;
// it is asked only when the answer matters. Nothing, with the reason in `error`, when the
// forced backend cannot start or VARNOK_BACKEND names no backend.
std::optional<Backend> choose_backend(const char* forced, const char* wayland_display,
                                      const std::function<bool(std::string&)>& wayland_offers,
                                      std::string& error);

} // namespace varnok
