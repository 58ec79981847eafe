#include "core/session.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace varnok {

bool wayland_session(const char* wayland_display, const char* xdg_session_type) {
    return (wayland_display && *wayland_display) ||
           (xdg_session_type && std::strcmp(xdg_session_type, "wayland") == 0);
}

std::optional<std::size_t>
choose_backend(const char* forced, const std::vector<BackendProbe>& order, std::string& error) {
    const std::string want = forced ? forced : "";
    if (order.empty()) {
        error = "no backend is built in";
        return std::nullopt;
    }
    if (!want.empty()) {
        for (std::size_t i = 0; i < order.size(); ++i) {
            if (order[i].name != want)
                continue;
            std::string why;
            if (order[i].serves && !order[i].serves(why)) {
                error = "VARNOK_BACKEND=" + want + ", but " + why;
                return std::nullopt;
            }
            return i;
        }
        // The names, the one that serves everywhere first.
        std::string names = order.back().name;
        for (std::size_t i = 0; i + 1 < order.size(); ++i)
            names += (i + 2 == order.size() ? " or " : ", ") + order[i].name;
        error = "VARNOK_BACKEND must be " + names + ", not \"" + want + "\"";
        return std::nullopt;
    }
    for (std::size_t i = 0; i + 1 < order.size(); ++i) {
        std::string why;
        if (order[i].serves && order[i].serves(why))
            return i;
    }
    return order.size() - 1;
}

std::string wayland_display_missing(const char* wayland_display) {
    return wayland_display && *wayland_display ? "" : "WAYLAND_DISPLAY is not set";
}

bool gnome_desktop(const char* xdg_current_desktop) {
    const std::string list = xdg_current_desktop ? xdg_current_desktop : "";
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t end = std::min(list.find(':', start), list.size());
        if (list.compare(start, end - start, "GNOME") == 0)
            return true;
        start = end + 1;
    }
    return false;
}

} // namespace varnok
