// The input facility on Wayland compositors that offer wlroots' virtual pointer and the
// virtual keyboard: clicks, moves and key taps. Every thread that uses these functions
// gets its own connection, opened on first use. No protocol tells a client where the
// pointer is: `position` answers the last point this process moved it to.
#pragma once

#include "platform/platform.h"

namespace varnok::platform {

Mouse wayland_mouse();
Keyboard wayland_keyboard();

} // namespace varnok::platform
