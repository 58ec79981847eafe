#include "core/session.h"

#include <cstring>

namespace varnok {

bool wayland_session(const char* wayland_display, const char* xdg_session_type) {
    return (wayland_display && *wayland_display) ||
           (xdg_session_type && std::strcmp(xdg_session_type, "wayland") == 0);
}

std::optional<Backend> choose_backend(const char* forced, const char* wayland_display,
                                      const std::function<bool(std::string&)>& wayland_offers,
                                      std::string& error) {
    const std::string want = forced ? forced : "";
    if (want == "x11")
        return Backend::x11;
    if (want == "wayland") {
        if (!wayland_display || !*wayland_display) {
            error = "VARNOK_BACKEND=wayland, but WAYLAND_DISPLAY is not set";
            return std::nullopt;
        }
        std::string why;
        if (!wayland_offers(why)) {
            error = "VARNOK_BACKEND=wayland, but " + why;
            return std::nullopt;
        }
        return Backend::wayland;
    }
    if (!want.empty()) {
        error = "VARNOK_BACKEND must be x11 or wayland, not \"" + want + "\"";
        return std::nullopt;
    }
    std::string why;
    if (wayland_display && *wayland_display && wayland_offers(why))
        return Backend::wayland;
    return Backend::x11;
}

} // namespace varnok
