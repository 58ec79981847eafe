// The input facility on X11: XTest clicks, moves and key taps. Every thread that uses
// these functions gets its own X connection, opened on first use.
#pragma once

#include <string>

#include "platform/platform.h"

namespace varnok::platform {

// Call once, before any other thread starts: makes Xlib thread-aware and installs our
// X error handler (a protocol error is reported on the error output, never fatal).
// Returns false with a reason when the display cannot be opened.
bool x11_init(std::string& error);

// The X server is gone: one line on the error output and the process ends at once with
// status 1 (no static destructors under threads still at work). Every way of noticing a
// dead server ends here.
[[noreturn]] void x11_connection_lost();

Mouse x11_mouse();
Keyboard x11_keyboard();

} // namespace varnok::platform
