#include "core/session.h"

#include <cstring>

namespace varnok {

bool wayland_session(const char* wayland_display, const char* xdg_session_type) {
    return (wayland_display && *wayland_display) ||
           (xdg_session_type && std::strcmp(xdg_session_type, "wayland") == 0);
}

} // namespace varnok
