// The kind of desktop session the program runs in.
#pragma once

namespace varnok {

// A Wayland session: WAYLAND_DISPLAY is set, or XDG_SESSION_TYPE is "wayland". There the
// program runs under Xwayland, and what it clicks, hears and sees is X11 applications only.
bool wayland_session(const char* wayland_display, const char* xdg_session_type);

} // namespace varnok
